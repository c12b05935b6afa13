// Stores a picture as an 8-bit RGB PNG, all or nothing: the PNG is written
// under a temporary name in the same folder and renamed to its own name only
// once it is complete, so a failure never leaves a half-written PNG (nor the
// temporary file) behind, and an older file of that name stays as it was.
#pragma once

#include "png/picture.h"

enum PngFileStatus {
    PNG_FILE_OK,
    PNG_FILE_CANNOT_CREATE,  // no file can be made in that folder
    PNG_FILE_WRITE_FAILED,   // writing, closing or renaming failed; nothing was left
};

// On a failure errno says why (0 when there is nothing to say).
PngFileStatus save_png(const char* name, const Picture& picture);
