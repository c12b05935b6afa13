// What the fuzz targets share: inputs as files that live in memory only, the
// programs' messages kept off the screen, and the check that makes a broken
// property a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file in memory that the libraries open by name, through /proc: no input
// of a fuzzer ever touches a disk.
struct MemoryFile {
    int fd = -1;
    std::string path;  // "/proc/self/fd/N"
};

// Made once by a target; aborts when the system has no files in memory.
MemoryFile memory_file_make(const char* name);

// Makes the file hold exactly these bytes.
void memory_file_fill(const MemoryFile& file, const uint8_t* bytes, std::size_t size);

// Standard output goes into a file in memory from now on, emptied by each
// call of standard_output_discard: the programs print their prompts and
// messages, which a fuzzer need not see.
void standard_output_to_memory();
void standard_output_discard();

// A property of the code under test that does not hold: printed, then the
// target aborts, which libFuzzer reports as a finding with its input.
[[noreturn]] void fuzz_fail(const char* what, const char* file, int line);

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : fuzz_fail(#condition, __FILE__, __LINE__))
