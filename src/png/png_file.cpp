/*
 * Writes a picture as a PNG through an output file that is opened first, filled by libpng and then
 * committed. Opening translates the output file's status into a PNG status; writing encodes
 * through a stdio stream and commits once the stream has closed without error. Failures are
 * reported through errno, so the code saves it around cleanup calls that could overwrite it.
 * save_png runs the three steps in order.
 */
#include "png/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

PngFileStatus png_file_open(const char* name, const OutputOptions& options, PngFile* file) {
    switch (output_file_open(name, options, &file->output)) {
        case OUTPUT_FILE_OK:
            return PNG_FILE_OK;
        case OUTPUT_FILE_CANNOT_OPEN:
            // A folder of that name cannot be replaced by a file.
            if (errno == EISDIR) return PNG_FILE_WRITE_FAILED;
            // The kind tells what was being attempted: making a new copy beside the target, or
            // opening something that is written in place.
            return file->output.kind == OUTPUT_NEW_COPY ? PNG_FILE_CANNOT_CREATE
                                                        : PNG_FILE_CANNOT_OPEN;
        case OUTPUT_FILE_NOT_REGULAR:
            return PNG_FILE_CANNOT_OPEN;
        case OUTPUT_FILE_IS_INPUT:
            return PNG_FILE_IS_INPUT;
        case OUTPUT_FILE_WRITE_FAILED:
            break;
    }
    return PNG_FILE_WRITE_FAILED;
}

PngFileStatus png_file_write(PngFile& file, const Picture& picture) {
    // libpng writes to a stream of its own, on a second descriptor of the
    // file; the file's descriptor stays for the commit.
    const int fd = dup(file.output.fd);
    std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (stream == nullptr) {
        // close and output_file_close may change errno, so the reason dup or fdopen failed is kept
        // across them.
        const int error = errno;
        if (fd >= 0) close(fd);
        output_file_close(file.output);
        errno = error;
        return PNG_FILE_WRITE_FAILED;
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // Cleared so that a libpng failure without a system error reports 0, not a stale value.
    errno = 0;
    bool written =
        png_image_write_to_stdio(&image, stream, 0, picture.rgb.data(),
                                 static_cast<png_int_32>(picture.width * 3), nullptr) != 0;
    int error = errno;
    png_image_free(&image);
    // Buffered bytes that do not fit on the disk show up here at the latest.
    if (std::fflush(stream) != 0 && written) {
        error = errno;
        written = false;
    }
    // This closes the duplicate descriptor; output.fd stays open for the commit. The stream is
    // closed even after a failure, but the first error is the one kept.
    if (std::fclose(stream) != 0 && written) {
        error = errno;
        written = false;
    }
    // The commit is reached only when encoding, flush and close all succeeded, so a partial PNG is
    // never committed.
    if (written && output_file_commit(file.output) != OUTPUT_FILE_OK) {
        error = file.output.error;
        written = false;
    }
    if (!written) {
        output_file_close(file.output);  // an uncommitted new copy goes with it
        errno = error;
        return PNG_FILE_WRITE_FAILED;
    }
    return PNG_FILE_OK;
}

PngFileStatus png_file_close(PngFile& file) {
    if (output_file_close(file.output) == OUTPUT_FILE_OK) return PNG_FILE_OK;
    errno = file.output.error;
    return PNG_FILE_WRITE_FAILED;
}

PngFileStatus save_png(const char* name, const Picture& picture) {
    PngFile file;
    PngFileStatus status = png_file_open(name, {}, &file);
    if (status != PNG_FILE_OK) return status;
    status = png_file_write(file, picture);
    // The close runs whatever the write returned; a write failure takes precedence over the
    // close's result, and its errno is put back.
    const int error = errno;
    const PngFileStatus closed = png_file_close(file);
    if (status != PNG_FILE_OK) {
        errno = error;
        return status;
    }
    return closed;
}
