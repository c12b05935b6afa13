/*
 * Runs one conversion from start to end: the input is opened, the output is opened against it, the
 * input is read into memory, and convert gets the bytes and the open output. Faults in opening,
 * reading and writing are worded here and passed to complain, and both ends are closed before the
 * status is returned.
 */
#include "cli/scene_conversion.h"

#include <unistd.h>

#include <cstring>

#include "scene_text/scene_file.h"

int convert_scene_file(
    const char* input_name, const char* output_name, const char* what_input,
    void (*complain)(const std::string& message, int error),
    const std::function<int(const std::string& bytes, OutputFile& output)>& convert) {
    constexpr int WRITTEN = 0;
    constexpr int NOT_WRITTEN = 1;
    const std::string input_shown =
        std::strcmp(input_name, "-") == 0 ? "standard input" : input_name;
    const std::string written =
        std::strcmp(output_name, "-") == 0 ? "standard output" : output_name;
    int error = 0;
    const int input = scene_file_open(input_name, &error);
    if (input < 0) {
        complain("cannot read " + input_shown, error);
        return NOT_WRITTEN;
    }
    // The output is opened before the input is read, and told from it; it
    // takes its name only once the whole of it is written.
    OutputOptions options;
    options.dash_is_standard_output = true;
    // The descriptor lets the open recognise the input under another name, so a conversion onto
    // itself is refused before a byte is read.
    options.input_fd = input;
    OutputFile output;
    switch (output_file_open(output_name, options, &output)) {
        case OUTPUT_FILE_OK:
            break;
        case OUTPUT_FILE_IS_INPUT:
            complain(
                std::string(output_name) + " would replace the " + what_input + " it is made from",
                0);
            close(input);
            return NOT_WRITTEN;
        default:
            complain("cannot write " + written, output.error);
            close(input);
            return NOT_WRITTEN;
    }
    std::string bytes;
    int status = NOT_WRITTEN;
    switch (scene_file_read(input, &bytes, &error)) {
        case SCENE_FILE_OK:
            status = convert(bytes, output);
            // A failure that leaves output.error at 0 gets no message here, so convert has to
            // report it itself.
            if (status != WRITTEN && output.error != 0) {
                complain("cannot write " + written, output.error);
            }
            break;
        case SCENE_FILE_TOO_LARGE:
            // The shift turns bytes into whole MiB, rounding down: 67108864 would print as 64.
            complain(input_shown + " is larger than " +
                         std::to_string(SCENE_FILE_MOST_BYTES >> 20) +
                         " MiB, the most a scene's file may hold",
                     0);
            break;
        default:
            complain("cannot read " + input_shown, error);
            break;
    }
    // An output not committed is removed; the old file stays.
    if (output_file_close(output) != OUTPUT_FILE_OK && status == WRITTEN) {
        complain("cannot write " + written, output.error);
        status = NOT_WRITTEN;
    }
    close(input);
    return status;
}
