// fld2txt: prints a field file as a scene text.
//
//   fld2txt FIELDFILE [TEXTFILE]
//
// The text goes to standard output, or to TEXTFILE; "-" as FIELDFILE reads
// standard input. Every whole record is printed, however many, so that
// txt2fld makes the very same bytes of the text again; a part of a record
// at the end is left out, with a warning. A file that is a scene text
// already is refused. Exit status 0 when the text was written, 1 when it
// was not, 2 for a command line that is not understood; SIGINT, SIGTERM,
// SIGHUP and SIGQUIT end it by that signal, with no temporary file left.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/ending_signals.h"
#include "cli/scene_conversion.h"
#include "files/output_file.h"
#include "scene_text/scene_file.h"
#include "scene_text/scene_text.h"

namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_USAGE = 2;

const char USAGE[] = "Usage: fld2txt FIELDFILE [TEXTFILE]\n";
const char HELP[] =
    "Prints a field file of iskal as a scene text, on standard output or into\n"
    "TEXTFILE (\"-\": standard output); \"-\" as FIELDFILE reads standard input.\n"
    "txt2fld makes the same field file of the text again. See iskal-scene(5).\n";

void complain(const std::string& message, int error) {
    std::fprintf(stderr, "fld2txt: %s", message.c_str());
    if (error != 0) std::fprintf(stderr, ": %s", std::strerror(error));
    std::fprintf(stderr, "\n");
}

// The text of the field file's bytes, written to output and committed.
int print_text(const std::string& field, const std::string& bytes, OutputFile& output) {
    // An empty file is an empty field as well as an empty text.
    if (!bytes.empty() && is_scene_text(bytes)) {
        complain(field + " is a scene text, not a field file (txt2fld makes a field file of it)",
                 0);
        return EXIT_NOT_WRITTEN;
    }
    std::size_t part = 0;
    const std::vector<FieldObject> objects = records_from_bytes(bytes, &part);
    std::string text = print_scene_text(objects.data(), objects.size());
    if (part != 0) {
        // Said in the text too, where a reader of it meets the gap.
        const std::string note = field + " ends in " + std::to_string(part) +
                                 " bytes that are no whole record; they are left out, as R "
                                 "leaves them out of the field";
        std::fprintf(stderr, "fld2txt: warning: %s\n", note.c_str());
        text += "# " + std::to_string(part) +
                " more bytes of the field file, no whole record, are left out.\n";
    }
    output_file_write(output, text.data(), text.size());
    return output_file_commit(output) == OUTPUT_FILE_OK ? EXIT_WRITTEN : EXIT_NOT_WRITTEN;
}

int convert(const char* field_name, const char* text_name) {
    const std::string field = std::strcmp(field_name, "-") == 0 ? "standard input" : field_name;
    return convert_scene_file(field_name, text_name, "field file", complain,
                              [&](const std::string& bytes, OutputFile& output) {
                                  return print_text(field, bytes, output);
                              });
}

}  // namespace

int main(int argc, char** argv) {
    // No options but -h, --help and --version.
    const CommandLine line =
        command_line_parse(std::vector<std::string>(argv + 1, argv + argc), {});
    const int replied = command_line_reply(line, {"fld2txt", USAGE, HELP, ISKAL_VERSION});
    if (replied >= 0) return replied;
    if (line.names.empty() || line.names.size() > 2) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    ending_signals_catch(SIGNAL_ENDS_NOW);
    return convert(line.names[0].c_str(), line.names.size() == 2 ? line.names[1].c_str() : "-");
}
