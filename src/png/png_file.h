// Stores a picture as an 8-bit RGB PNG, all or nothing.
//
// The PNG goes where its name leads, as files/output_file.h writes a file:
// a regular file or a new name gets the PNG under a temporary name in the
// same folder, renamed to its own name only once it is complete, so a
// failure never leaves a half-written PNG (nor the temporary) behind and an
// older file of that name stays as it was; a symbolic link is written
// through and stays a link; a device or a pipe is written straight to. A
// folder that takes no new file is refused, and nothing changes there.
#pragma once

#include "files/output_file.h"
#include "png/picture.h"

enum PngFileStatus {
    PNG_FILE_OK,
    PNG_FILE_CANNOT_CREATE,  // no new file can be made in that folder
    PNG_FILE_CANNOT_OPEN,    // the device or pipe of that name cannot be opened
    PNG_FILE_WRITE_FAILED,   // writing, closing or renaming failed (or a folder has the
                             // name); nothing was left
    PNG_FILE_IS_INPUT,       // the name leads to the input (OutputOptions::input_fd)
};

// One PNG being written: opened before its picture is made, so that a name
// that cannot be written is known before the work.
struct PngFile {
    OutputFile output;  // output.path: where the PNG goes, a link's target
};

// Opens name for a PNG. On a failure errno says why and nothing changed.
PngFileStatus png_file_open(const char* name, const OutputOptions& options, PngFile* file);

// Writes the whole PNG and makes it the file's. On a failure errno says why
// (0 when there is nothing to say); a new copy is then gone again.
PngFileStatus png_file_write(PngFile& file, const Picture& picture);

// Closes the file; a PNG not written in full is removed.
// PNG_FILE_WRITE_FAILED when a write or the close failed.
PngFileStatus png_file_close(PngFile& file);

// Opens, writes and closes: the picture as the PNG name, with the default
// options.
PngFileStatus save_png(const char* name, const Picture& picture);
