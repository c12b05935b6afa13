// Image data files, as the viewer shows them and iskal2png converts them.
//
// The input is an image data file. The viewer shows it into a kit that
// draws in memory; then it is converted into both pictures. What must hold,
// worked out from the input's bytes alone: the viewer refuses exactly the
// files without the magic number; every pixel it shows is the sample at its
// place in the file, as a cell that depends on the sample alone, black for
// samples of level 0 and past the end of the file, with nothing drawn
// outside the shown rows and columns; the picture of the screen is the
// screen the viewer showed; the picture of the samples is the file's samples
// row for row, black past its end, and its PNG, written into memory by the
// converter's own writer, reads back as exactly that picture, as does the
// PNG of its 4:3 stretch.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "display/display.h"
#include "fuzz/fuzz_support.h"
#include "image_file/image_file.h"
#include "kit/kit.h"
#include "png/picture.h"
#include "png/png_file.h"
#include "showiskal/viewer.h"
#include "terminal/keyboard.h"
#include "testing/stand_ins.h"

namespace {

// The picture of the samples is made when it takes at most this many pixels
// (or is refused as too large), to keep each input to milliseconds.
constexpr long SAMPLES_PICTURE_MOST = 1L << 20;
// Its PNGs are written and read back when it takes at most this many.
constexpr long SAMPLES_PNG_MOST = 1L << 16;

MemoryFile input;
MemoryFile png_output;

// The picture as a PNG, written by the converter's writer into memory and
// read back: it must be the same picture, byte for byte.
void check_png_round_trip(const Picture& picture) {
    FUZZ_CHECK(ftruncate(png_output.fd, 0) == 0 && lseek(png_output.fd, 0, SEEK_SET) == 0);
    PngFile file;
    file.output.fd = dup(png_output.fd);  // the writer closes its own descriptor
    file.output.kind = OUTPUT_DIRECT;
    FUZZ_CHECK(file.output.fd >= 0);
    FUZZ_CHECK(png_file_write(file, picture) == PNG_FILE_OK);
    FUZZ_CHECK(png_file_close(file) == PNG_FILE_OK);

    const off_t length = lseek(png_output.fd, 0, SEEK_END);
    FUZZ_CHECK(length > 0);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    FUZZ_CHECK(pread(png_output.fd, bytes.data(), bytes.size(), 0) == length);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    FUZZ_CHECK(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0);
    FUZZ_CHECK(static_cast<int>(image.width) == picture.width &&
               static_cast<int>(image.height) == picture.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    FUZZ_CHECK(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0);
    FUZZ_CHECK(rgb == picture.rgb);
}

// The file as the reader sees it: a byte, or -1 past its end.
struct FileModel {
    const uint8_t* data;
    std::size_t size;

    int byte(std::size_t at) const { return at < size ? data[at] : -1; }
    int16_t header_int16(std::size_t at) const {
        const int low = std::max(byte(at), 0), high = std::max(byte(at + 1), 0);
        return static_cast<int16_t>(low | high << 8);
    }
    // Sample c (0 red, 1 green, 2 blue) of pixel (x, y) of an image width wide.
    int sample(int width, int x, int y, int c) const {
        const long long at = IMAGE_HEADER_SIZE + 3LL * (static_cast<long long>(y) * width + x) + c;
        return byte(static_cast<std::size_t>(at));
    }
};

// The four colour indices of the cell of image pixel (x, y), from kit pixel
// (2x, 2y) on.
uint32_t cell_at(const KitFrame& frame, int x, int y) {
    auto at = [&](int kx, int ky) { return frame.pixels[KIT_SCREEN_HEIGHT - 1 - ky][kx]; };
    return static_cast<uint32_t>(at(2 * x, 2 * y)) << 24 |
           static_cast<uint32_t>(at(2 * x + 1, 2 * y)) << 16 |
           static_cast<uint32_t>(at(2 * x, 2 * y + 1)) << 8 | at(2 * x + 1, 2 * y + 1);
}

void check_screen(const FileModel& file, const KitFrame& frame, int width, int height) {
    const int shown_width = std::min(width, static_cast<int>(IMAGE_WIDTH));
    const int shown_height = std::min(height, static_cast<int>(IMAGE_HEIGHT));
    std::unordered_map<uint32_t, uint32_t> cells;  // a sample's cell
    for (int y = 0; y < IMAGE_HEIGHT; ++y) {
        for (int x = 0; x < IMAGE_WIDTH; ++x) {
            const uint32_t cell = cell_at(frame, x, y);
            FUZZ_CHECK((cell & 0xF0F0F0F0) == 0);  // sixteen colours
            if (x >= shown_width || y >= shown_height) {
                FUZZ_CHECK(cell == 0);
                continue;
            }
            const int r = file.sample(width, x, y, 0), g = file.sample(width, x, y, 1),
                      b = file.sample(width, x, y, 2);
            if (r < 29 && g < 29 && b < 29) FUZZ_CHECK(cell == 0);
            const uint32_t key = static_cast<uint32_t>((r + 1) << 18 | (g + 1) << 9 | (b + 1));
            const auto [known, fresh] = cells.emplace(key, cell);
            FUZZ_CHECK(fresh || known->second == cell);
        }
    }
}

// The picture of the screen: every pixel in the colour of its index.
void check_screen_picture(const Picture& picture, const KitFrame& frame) {
    FUZZ_CHECK(picture.width == KIT_SCREEN_WIDTH && picture.height == KIT_SCREEN_HEIGHT);
    FUZZ_CHECK(picture.rgb.size() == std::size_t{KIT_SCREEN_WIDTH} * KIT_SCREEN_HEIGHT * 3);
    const uint8_t* rgb = picture.rgb.data();
    for (const auto& row : frame.pixels) {
        for (uint8_t index : row) {
            const Rgb8 c = ega_colour(CELL_PALETTE[index]);
            FUZZ_CHECK(rgb[0] == c.red && rgb[1] == c.green && rgb[2] == c.blue);
            rgb += 3;
        }
    }
}

void check_samples_picture(const FileModel& file, int width, int height) {
    ImageFile* opened = nullptr;
    FUZZ_CHECK(image_file_open(input.path.c_str(), &opened) == IMAGE_FILE_OK);
    Picture picture;
    const PictureStatus status = picture_from_samples(opened, &picture);
    image_file_close(opened);
    if (width <= 0 || height <= 0) {
        FUZZ_CHECK(status == PICTURE_NO_PIXELS);
        return;
    }
    if (static_cast<long>(width) * height > PICTURE_MAX_PIXELS) {
        FUZZ_CHECK(status == PICTURE_TOO_LARGE);
        return;
    }
    FUZZ_CHECK(status == PICTURE_OK);
    FUZZ_CHECK(picture.width == width && picture.height == height);
    FUZZ_CHECK(picture.rgb.size() == static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // The image's row 0 is the picture's bottom row.
        const uint8_t* line =
            picture.rgb.data() + static_cast<std::size_t>(height - 1 - y) * width * 3;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                FUZZ_CHECK(line[3 * x + c] == std::max(file.sample(width, x, y, c), 0));
            }
        }
    }
    if (static_cast<long>(width) * height > SAMPLES_PNG_MOST) return;
    check_png_round_trip(picture);
    // Stretched to 4:3: every row is the picture's row 35y/48.
    const Picture tall = picture_at_four_thirds(picture);
    FUZZ_CHECK(tall.width == width && tall.height == (height * 48 + 34) / 35);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    FUZZ_CHECK(tall.rgb.size() == row_bytes * tall.height);
    for (int y = 0; y < tall.height; ++y) {
        FUZZ_CHECK(std::memcmp(tall.rgb.data() + row_bytes * y,
                               picture.rgb.data() + row_bytes * (y * 35 / 48), row_bytes) == 0);
    }
    check_png_round_trip(tall);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input = memory_file_make("image data file");
    png_output = memory_file_make("PNG");
    standard_output_to_memory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    memory_file_fill(input, data, size);
    const FileModel file = {data, size};
    const bool image = file.header_int16(0) == IMAGE_MAGIC;
    const int width = file.header_int16(2);
    const int height = file.header_int16(4);

    // The viewer, on a screen in memory.
    // It answers y to the adapter question; after that no key ever comes.
    auto viewer_screen = std::make_unique<FrameKit>();
    ScriptedKeys keys("y");
    KeySource* previous_keys = key_source_install(&keys);
    const int status = show_image_file(input.path.c_str(), *viewer_screen);
    key_source_install(previous_keys);
    standard_output_discard();
    FUZZ_CHECK(status == (image ? VIEWER_SHOWN : VIEWER_NOT_IMAGE_FILE));
    if (!image) return 0;
    check_screen(file, viewer_screen->frame, width, height);

    // The picture of the screen is what the viewer showed.
    ImageFile* opened = nullptr;
    FUZZ_CHECK(image_file_open(input.path.c_str(), &opened) == IMAGE_FILE_OK);
    const Picture screen = picture_from_screen(opened);
    image_file_close(opened);
    check_screen_picture(screen, viewer_screen->frame);

    const long pixels = static_cast<long>(width) * height;
    if (width <= 0 || height <= 0 || pixels <= SAMPLES_PICTURE_MOST ||
        pixels > PICTURE_MAX_PIXELS) {
        check_samples_picture(file, width, height);
    }
    return 0;
}
