// Whole files as bytes or as text: the inputs a test writes and what the
// programs wrote, read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Everything in the file; empty when it cannot be read (it may not be
// there yet). Files of /proc read as well as any other.
std::vector<uint8_t> read_bytes(const std::string& path);
std::string read_text(const std::string& path);

// Makes the file hold exactly these bytes, creating it or cutting it to
// length zero first. Throws std::system_error when the file cannot be
// written in full, so that the test fails there.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);

// A copy of file (a program, a scene) in folder that every user may read
// and run, for a test that runs a program as another user: the checkout
// may lie in a folder that only its owner can enter (root's home). folder
// is opened to every user too; the copy's path is returned.
std::string copy_for_every_user(const std::string& folder, const std::string& file);
