// The image data file: a 256-byte header (magic 348, width, height, all
// little-endian 16-bit) and then red, green and blue bytes for every pixel,
// row after row. The operations print nothing; callers report the status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "field/values.h"

inline constexpr int16_t IMAGE_MAGIC = 348;
inline constexpr int IMAGE_HEADER_SIZE = 256;

// The size of the picture that the Draw command makes, and so of the
// image its data file holds. A file read may give any other.
inline constexpr int16_t IMAGE_WIDTH = 320;   // image pixels per row
inline constexpr int16_t IMAGE_HEIGHT = 175;  // image rows

enum ImageFileStatus {
    IMAGE_FILE_OK,
    IMAGE_FILE_CANNOT_OPEN,   // the file could not be opened (or created, or is no regular file)
    IMAGE_FILE_NO_SPACE,      // the new file could not be given its full length; it is gone
    IMAGE_FILE_BAD_MAGIC,     // the header is not an image header; the file is closed
    IMAGE_FILE_WRITE_FAILED,  // closing: a pixel, the flush to the disk or the close failed
};

// One open image data file, owned by its creator or opener until
// image_file_close.
struct ImageFile;

// One pixel as read back: each sample 0 to 255, or -1 past the end of the file.
struct ImageSample {
    int16_t red;
    int16_t green;
    int16_t blue;
};

// Writer: makes name a file of its full length of 256 + 3 x width x height
// bytes, zero pixels, with the header written (its 250 reserved bytes zero),
// replacing any file of that name. The space is reserved on the disk here,
// so lack of room is found now and never later. The new file is made and
// reserved beside the old one and takes its name only once complete: on
// IMAGE_FILE_NO_SPACE an old file of that name is as it was, and no new one
// is left. (A folder that takes no new file gets an existing file written in
// place, cut to length zero.) A name that is no regular file (a device, a
// pipe, a link to either) gives IMAGE_FILE_CANNOT_OPEN and is left alone; a
// link to a regular file is written through. *file is set only on
// IMAGE_FILE_OK.
ImageFileStatus image_file_create(const char* name, int16_t width, int16_t height,
                                  ImageFile** file);
// Whether image_file_create maps the files it creates; on by default. A file
// not mapped (as where no mapping can be made) takes every pixel with a
// write of its own; for tests of that road.
void image_file_use_mapping(bool on);

// Stores the low eight bits of each channel at pixel (x, y), 0 <= x <
// width, 0 <= y < height. The pixel is in the file when this returns, so it
// stays there however the program ends. A place outside the pixel data is
// not written.
void image_file_put_pixel(ImageFile* file, int16_t x, int16_t y, Rgb colour);

// Reader: opens name and checks its magic; the header's width and height
// are then available and the next read takes the first sample. Neither the
// sizes nor the file's length are checked. Header bytes beyond the end of a
// file shorter than the header count as zero: a file of fewer than two
// bytes is no image file, and in one of two to five bytes the missing bytes
// of width and height are zero.
// A directory cannot be opened. *file is set only on IMAGE_FILE_OK.
ImageFileStatus image_file_open(const char* name, ImageFile** file);
// The same over a descriptor open for reading (standard input), which is
// the file's from then on and closed with it, also on a failure.
ImageFileStatus image_file_open_descriptor(int fd, ImageFile** file);
// A reader's descriptor, -1 for one over bytes in memory: for telling the
// file from an output.
int image_file_descriptor(const ImageFile* file);
int16_t image_file_width(const ImageFile* file);
int16_t image_file_height(const ImageFile* file);
// The next three samples in file order, read ahead in large blocks.
ImageSample image_file_read_pixel(ImageFile* file);

// The writer in memory, for a program that keeps the image until it is
// done: the bytes of a new file of width x height, exactly as
// image_file_create gives them to the disk (empty for a size that no file
// can have), and a pixel stored into them as image_file_put_pixel stores
// it into the file.
std::vector<uint8_t> image_file_new_bytes(int16_t width, int16_t height);
void image_file_put_pixel_bytes(std::vector<uint8_t>& bytes, int16_t x, int16_t y, Rgb colour);

// The reader over bytes in memory, which stay the caller's and must last
// until image_file_close: everything as image_file_open of a file of these
// bytes. *file is set only on IMAGE_FILE_OK.
ImageFileStatus image_file_open_bytes(const uint8_t* bytes, std::size_t length, ImageFile** file);

// Closes a file from either side and frees it. A writer's pixels are flushed
// to the disk first: IMAGE_FILE_WRITE_FAILED when the write of any of them,
// the flush or the close failed; otherwise, and always for a reader,
// IMAGE_FILE_OK.
ImageFileStatus image_file_close(ImageFile* file);
