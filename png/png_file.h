// Stores a picture as an 8-bit RGB PNG, all or nothing: the PNG is written
// under a temporary name in the same folder and renamed to its own name only
// once it is complete, so a failure never leaves a half-written PNG (nor the
// temporary file) behind, and an older file of that name stays as it was.
#pragma once

#include "png/picture.h"

enum SaveStatus {
    SAVE_OK,
    SAVE_CANNOT_CREATE,  // no file can be made in that folder
    SAVE_FAILED,         // writing, closing or renaming failed; nothing was left
};

struct SaveResult {
    SaveStatus status;
    int error;  // the errno of the failure, or 0 when there was none to give
};

SaveResult save_png(const char* name, const Picture& picture);
