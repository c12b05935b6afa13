// txt2fld: makes a field file of a scene text.
//
//   txt2fld [-q] TEXTFILE FIELDFILE
//
// "-" as TEXTFILE reads standard input, as FIELDFILE writes standard
// output. The field file is written only when the whole text was read
// without a fault; a fault is reported with its file, line and column, and
// so is what the scene holds in vain (scene_check/scene_warnings.h), as a
// warning that -q silences and that changes nothing else.
// Exit status 0 when the field file was written, 1 when it was not, 2 for
// a command line that is not understood; SIGINT, SIGTERM, SIGHUP and
// SIGQUIT end it by that signal, with no temporary file left.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/ending_signals.h"
#include "cli/scene_conversion.h"
#include "files/output_file.h"
#include "scene_check/scene_warnings.h"
#include "scene_text/scene_file.h"
#include "scene_text/scene_text.h"

namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_USAGE = 2;

constexpr int OPTION_QUIET = 0;

const char USAGE[] = "Usage: txt2fld [-q] TEXTFILE FIELDFILE\n";
const char HELP[] =
    "Makes a field file of iskal of a scene text; \"-\" as TEXTFILE reads standard\n"
    "input, as FIELDFILE writes standard output. See iskal-scene(5).\n"
    "\n"
    "  -q, --quiet  no warnings\n"
    "  -h, --help   this text\n"
    "  --version    the version\n";

void complain(const std::string& message, int error) {
    std::fprintf(stderr, "txt2fld: %s", message.c_str());
    if (error != 0) std::fprintf(stderr, ": %s", std::strerror(error));
    std::fprintf(stderr, "\n");
}

std::string hex_byte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// The field file of the text's bytes, written to output and committed.
int write_field(const std::string& text_file, const char* shown_name, const std::string& bytes,
                bool quiet, OutputFile& output) {
    const std::size_t binary = first_binary_byte(bytes);
    if (binary < bytes.size()) {
        complain(text_file + " is no scene text: it holds the byte " +
                     hex_byte(static_cast<unsigned char>(bytes[binary])) + " at offset " +
                     std::to_string(binary) + " (a field file? fld2txt prints one as text)",
                 0);
        return EXIT_NOT_WRITTEN;
    }

    const SceneText scene = parse_scene_text(bytes);
    if (scene.status != SCENE_TEXT_OK) {
        std::fprintf(stderr, "txt2fld: %s:%d:%d: %s\n", shown_name, scene.line, scene.column,
                     scene.message.c_str());
        return EXIT_NOT_WRITTEN;
    }
    if (!quiet) {
        for (const SceneWarning& warning :
             scene_warnings(scene.objects.data(), scene.objects.size(), scene.places)) {
            complain(scene_warning_line(warning, shown_name, scene.places), 0);
        }
    }
    if (!quiet && scene.objects.size() > static_cast<std::size_t>(FIELD_CAPACITY)) {
        std::fprintf(stderr,
                     "txt2fld: warning: %s holds %zu objects; R reads only as many as the field "
                     "has room for, %d into an empty field\n",
                     text_file.c_str(), scene.objects.size(), FIELD_CAPACITY);
    }
    const std::vector<uint8_t> field = field_file_bytes(scene.objects);
    output_file_write(output, field.data(), field.size());
    return output_file_commit(output) == OUTPUT_FILE_OK ? EXIT_WRITTEN : EXIT_NOT_WRITTEN;
}

int convert(const char* text_name, const char* field_name, bool quiet) {
    const bool from_standard = std::strcmp(text_name, "-") == 0;
    const bool to_standard = std::strcmp(field_name, "-") == 0;
    const std::string text_file = from_standard ? "standard input" : text_name;
    // Bytes that are no text would act on the terminal.
    if (to_standard && isatty(STDOUT_FILENO)) {
        complain("a field file is not written to a terminal; redirect standard output", 0);
        return EXIT_NOT_WRITTEN;
    }
    return convert_scene_file(
        text_name, field_name, "text", complain, [&](const std::string& bytes, OutputFile& output) {
            return write_field(text_file, from_standard ? "<stdin>" : text_name, bytes, quiet,
                               output);
        });
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = command_line_parse(std::vector<std::string>(argv + 1, argv + argc),
                                                {{OPTION_QUIET, "quiet", 'q'}});
    const int replied = command_line_reply(line, {"txt2fld", USAGE, HELP, ISKAL_VERSION});
    if (replied >= 0) return replied;
    if (line.names.size() != 2) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    ending_signals_catch(SIGNAL_ENDS_NOW);
    const bool quiet = !line.options.empty();  // -q is the only option
    return convert(line.names[0].c_str(), line.names[1].c_str(), quiet);
}
