// The one conversion that fld2txt and txt2fld make: a scene's file into
// one output.
#pragma once

#include <functional>
#include <string>

#include "files/output_file.h"

// Converts the file input_name ("-": standard input) into output_name
// ("-": standard output). The input is opened; then the output, told from
// it by the file it is, which takes its name only once it is committed;
// then the input is read, up to the most a scene's file may hold, and
// convert(bytes, output) writes and commits the output and gives the exit
// status. An output not committed is removed and the old file stays.
// Faults go to complain(message, errno or 0), the input named "standard
// input" or by its name and called what_input in "OUTPUT would replace
// the WHAT it is made from". Returns 0 when the output was written, 1 when
// it was not.
int convert_scene_file(
    const char* input_name, const char* output_name, const char* what_input,
    void (*complain)(const std::string& message, int error),
    const std::function<int(const std::string& bytes, OutputFile& output)>& convert);
