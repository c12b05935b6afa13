/*
 * Encodes a PNG row by row into a caller's sink, so the whole picture need not be in memory at
 * once. Start allocates the stream and writes the header, rows are then added from the top in
 * batches of any size, and finish writes the end and frees the stream. Errors from libpng or the
 * sink jump back to the setjmp of the function in progress, which turns them into a null or false
 * result.
 */
#include "png/png_stream.h"

#include <png.h>

#include <csetjmp>

// libpng ends a failed call by longjmp to the stream's jump buffer; no
// object with a destructor lives between the setjmp and the call.
struct PngStream {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSink sink;
    int width = 0;
    int height = 0;
    // Kept in the stream, not in a local, so the count is still defined after a longjmp.
    int rows_written = 0;
    // Once set it stays set: later rows are refused and finish returns false.
    bool failed = false;
};

namespace {

void sink_write(png_structp png, png_bytep bytes, png_size_t length) {
    PngStream* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    // png_error does not return; it goes through on_error to the current setjmp.
    if (!stream->sink.write(stream->sink.data, bytes, length)) png_error(png, "write failed");
}

void sink_flush(png_structp) {}

// libpng requires that an error handler never return, hence the jump.
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void on_warning(png_structp, png_const_charp) {}

}  // namespace

PngStream* png_stream_start(int width, int height, PngSink sink) {
    if (width < 1 || height < 1) return nullptr;
    PngStream* stream = new PngStream;
    stream->sink = sink;
    stream->width = width;
    stream->height = height;
    stream->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (stream->png != nullptr) stream->info = png_create_info_struct(stream->png);
    // A null info covers both failures, since info is not created when png is null.
    if (stream->info == nullptr) {
        png_destroy_write_struct(&stream->png, nullptr);
        delete stream;
        return nullptr;
    }
    if (setjmp(png_jmpbuf(stream->png)) != 0) {
        png_destroy_write_struct(&stream->png, &stream->info);
        delete stream;
        return nullptr;
    }
    // What libpng's own whole-picture writer sets for 8-bit RGB from
    // 8-bit sRGB rows, so that the bytes are the same as png_bytes's.
    png_set_benign_errors(stream->png, 0);
    png_set_write_fn(stream->png, stream, sink_write, sink_flush);
    png_set_IHDR(stream->png, stream->info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(stream->png, stream->info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Larger pictures go unfiltered; this must be settled before the first row is written.
    if (static_cast<long>(width) * height > PNG_STREAM_FILTERED_PIXELS) {
        png_set_filter(stream->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    // This already sends bytes to the sink, so a sink that fails here makes the start return null.
    png_write_info(stream->png, stream->info);
    return stream;
}

bool png_stream_rows(PngStream* stream, const uint8_t* rgb, int rows) {
    // Subtracting avoids the overflow that rows_written + rows could have. With height 175 and 170
    // rows written, 5 more are accepted and 6 fail the stream.
    if (stream->failed || rows < 0 || rows > stream->height - stream->rows_written) {
        stream->failed = true;
        return false;
    }
    // Set again in each function that calls libpng, because a jump into one that has returned is
    // undefined.
    if (setjmp(png_jmpbuf(stream->png)) != 0) {
        stream->failed = true;
        return false;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(stream->width) * 3;
    for (int row = 0; row < rows; ++row) {
        png_write_row(stream->png, rgb + row_bytes * static_cast<std::size_t>(row));
        ++stream->rows_written;
    }
    return true;
}

namespace {

bool write_end(PngStream* stream) {
    if (setjmp(png_jmpbuf(stream->png)) != 0) return false;
    png_write_end(stream->png, stream->info);
    return true;
}

}  // namespace

bool png_stream_finish(PngStream* stream) {
    // The end is written only after exactly height rows; a short or failed stream skips it but is
    // still freed, so the pointer is dead after this call.
    const bool written =
        !stream->failed && stream->rows_written == stream->height && write_end(stream);
    png_destroy_write_struct(&stream->png, &stream->info);
    delete stream;
    return written;
}
