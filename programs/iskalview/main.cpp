// iskalview: a scene shown in the terminal as the Draw shows it, drawn
// again whenever its file is saved.
//
//   iskalview SCENE
//
// SCENE is a scene text or a field file, told apart as iskalrender does.
// Keys: q or Escape ends, r draws again, s writes the screen's PNG beside
// the scene, i switches to the image's own colours and back. Exit status 0
// when ended by a key, 1 when the scene cannot be shown, 2 for a command
// line that is not understood or no terminal.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "iskalview/view.h"

namespace {

constexpr int EXIT_USAGE = 2;

const char USAGE[] = "Usage: iskalview SCENE\n";
const char HELP[] =
    "Shows a scene text or a field file of iskal in the terminal as the Draw command\n"
    "shows it, and draws it again whenever the file is saved.\n"
    "\n"
    "Keys: q or Escape ends, r draws again, s writes the screen's PNG beside the\n"
    "scene (SCENE's name with .png), as iskalrender --screen --aspect makes it,\n"
    "and i switches between the screen's cells and the image's own colours.\n"
    "\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "\n"
    "See iskalview(1) and iskal-scene(5).\n";

}  // namespace

int main(int argc, char** argv) {
    // No options but -h, --help and --version.
    const CommandLine line =
        command_line_parse(std::vector<std::string>(argv + 1, argv + argc), {});
    const int replied = command_line_reply(line, {"iskalview", USAGE, HELP, ISKAL_VERSION});
    if (replied >= 0) return replied;
    if (line.names.size() != 1) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    if (line.names[0] == "-") {
        std::fputs("iskalview: standard input is no file to follow; name the scene's file\n",
                   stderr);
        return EXIT_USAGE;
    }
    // The view is a picture on the terminal and keys from it: nothing to
    // do in a pipe or a file.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("iskalview: standard input and output must be a terminal\n", stderr);
        return EXIT_USAGE;
    }
    return view_scene(line.names[0]);
}
