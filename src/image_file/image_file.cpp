#include "image_file/image_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "files/byte_order.h"
#include "files/output_file.h"

namespace {

constexpr std::size_t READ_BUFFER_SIZE = 64 * 1024;

std::atomic<bool> mapping_used{true};

// The mapping of the file being written, for the handler of SIGBUS: another
// program may cut the file short under it, and a store into a page past
// the new end then faults. One writer maps a file at a time.
std::atomic<uint8_t*> guarded_map{nullptr};
std::atomic<std::size_t> guarded_length{0};
std::atomic<bool> guarded_map_lost{false};
struct sigaction bus_before {};

// A fault in the guarded mapping puts memory of the process in its place,
// so the drawing goes on and the close reports that the file did not get
// its pixels. Any other fault goes to the handler that was there before:
// it is put back, and the faulting store faults again.
extern "C" void on_bus_error(int sig, siginfo_t* info, void*) {
    uint8_t* map = guarded_map.load();
    const std::size_t length = guarded_length.load();
    const uint8_t* at = static_cast<const uint8_t*>(info->si_addr);
    if (map != nullptr && at >= map && at < map + length &&
        mmap(map, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
        guarded_map_lost.store(true);
        return;
    }
    sigaction(sig, &bus_before, nullptr);
}

void guard_mapping(uint8_t* map, std::size_t length) {
    guarded_length.store(length);
    guarded_map_lost.store(false);
    struct sigaction sa {};
    sa.sa_sigaction = on_bus_error;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &bus_before);
    guarded_map.store(map);
}

// Whether the mapping was lost to a file cut short.
bool unguard_mapping() {
    guarded_map.store(nullptr);
    sigaction(SIGBUS, &bus_before, nullptr);
    return guarded_map_lost.exchange(false);
}

}  // namespace

struct ImageFile {
    int fd = -1;
    // Writer: the file as files/output_file.h writes it (its fd is fd), and
    // whether the write of a pixel has failed.
    OutputFile output;
    bool writing = false;
    bool write_failed = false;
    int16_t width = 0;   // writer: as written into the header; reader: the header's
    int16_t height = 0;  // likewise
    // Writer: the file's exact length, and the whole file mapped shared, so
    // that a stored pixel is in the file at once and survives any end of
    // the program. nullptr when the file could not be mapped: pixels then
    // go with one positioned write each.
    int64_t length = 0;
    uint8_t* map = nullptr;
    // Reader over bytes in memory (fd is then -1): they stand for the file.
    const uint8_t* memory = nullptr;
    std::size_t memory_length = 0;
    // Reader: bytes read ahead of the samples taken so far.
    std::size_t filled = 0;
    std::size_t next = 0;
    bool ended = false;  // the end of the file (or a read error) was met; final
    uint8_t buffer[READ_BUFFER_SIZE];
};

namespace {

// Offsets and the length are 64-bit: 3 x 32767 x 32767 does not fit in 32.
int64_t file_length(int16_t width, int16_t height) {
    return IMAGE_HEADER_SIZE + int64_t{3} * width * height;
}

// False when not every byte could be written.
bool write_at(int fd, const uint8_t* bytes, std::size_t count, int64_t offset) {
    while (count > 0) {
        ssize_t w = pwrite(fd, bytes, count, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        count -= static_cast<std::size_t>(w);
        offset += w;
    }
    return true;
}

// Writes zero bytes over the whole length of the file.
bool write_zeros(int fd, int64_t length) {
    static const uint8_t zeros[64 * 1024] = {};
    for (int64_t offset = 0; offset < length;) {
        std::size_t count = static_cast<std::size_t>(
            std::min<int64_t>(length - offset, static_cast<int64_t>(sizeof zeros)));
        ssize_t w = pwrite(fd, zeros, count, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        offset += w;
    }
    return true;
}

// One pixel's samples with one positioned write, where the file is not
// mapped; a failure is kept for the close to report. Kept out of line: its
// bytes on the stack would otherwise slow the mapped path of every put.
[[gnu::noinline]] void write_pixel_at(ImageFile* file, uint8_t red, uint8_t green, uint8_t blue,
                                      int64_t offset) {
    const uint8_t bytes[3] = {red, green, blue};
    if (!write_at(file->fd, bytes, sizeof bytes, offset)) file->write_failed = true;
}

// The header of a new file, its 250 reserved bytes zero.
void encode_header(uint8_t* header, int16_t width, int16_t height) {
    std::memset(header, 0, IMAGE_HEADER_SIZE);
    put_le_int16(header + 0, IMAGE_MAGIC);
    put_le_int16(header + 2, width);
    put_le_int16(header + 4, height);
}

// The next byte of the file, 0 to 255, or -1 from its end on.
int16_t read_byte(ImageFile* file) {
    if (file->fd < 0) return file->next < file->memory_length ? file->memory[file->next++] : -1;
    if (file->next == file->filled) {
        if (file->ended) return -1;
        ssize_t n;
        do {
            n = read(file->fd, file->buffer, sizeof file->buffer);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            file->ended = true;  // a read error ends the samples like the end of the file
            return -1;
        }
        file->filled = static_cast<std::size_t>(n);
        file->next = 0;
    }
    return file->buffer[file->next++];
}

// Reads the header of a file just opened; on a wrong magic the file is
// closed.
ImageFileStatus read_header(ImageFile* f, ImageFile** file) {
    // Header bytes that lie beyond the end of a short file count as zero:
    // a file shorter than two bytes has no magic, and one that holds the
    // magic but not the sizes is an image of 0 x 0 pixels.
    uint8_t header[IMAGE_HEADER_SIZE];
    for (uint8_t& byte : header) {
        int16_t b = read_byte(f);
        byte = static_cast<uint8_t>(b < 0 ? 0 : b);
    }
    if (get_le_int16(header) != IMAGE_MAGIC) {
        image_file_close(f);
        return IMAGE_FILE_BAD_MAGIC;
    }
    f->width = get_le_int16(header + 2);
    f->height = get_le_int16(header + 4);
    *file = f;
    return IMAGE_FILE_OK;
}

}  // namespace

ImageFileStatus image_file_create(const char* name, int16_t width, int16_t height,
                                  ImageFile** file) {
    // Only a regular file can be given its length and mapped: a device or a
    // pipe is refused, and left as it is. The file is made as a new copy
    // (files/output_file.h) that takes the name only once it has its full
    // length, so an old picture of that name survives a full disk. Read
    // access too, for the mapping. A folder that takes no new file gets the
    // file written in place, cut to length zero, as before.
    OutputOptions options;
    options.regular_only = true;
    options.readable = true;
    options.in_place_allowed = true;
    OutputFile output;
    if (output_file_open(name, options, &output) != OUTPUT_FILE_OK) return IMAGE_FILE_CANNOT_OPEN;

    // The whole length is reserved now, not merely declared (which would
    // leave a sparse file): a full disk is found here, and no pixel can be
    // lost for lack of room later. posix_fallocate writes the zeros itself
    // where the filesystem cannot reserve. A length below the header's
    // (a negative width x height) cannot be given at all.
    //
    // The zeros are then written too: a reserved range is still unwritten
    // to the filesystem, and the first store into each of its pages through
    // the mapping below would cost a slow conversion in the middle of the
    // drawing (about 20 ns a pixel, more than a cell on the screen).
    //
    // The header (its 250 reserved bytes zero) goes in before the commit,
    // so that the file is complete under its name before the first pixel.
    const int64_t length = file_length(width, height);
    uint8_t header[IMAGE_HEADER_SIZE];
    encode_header(header, width, height);
    const bool made = length >= IMAGE_HEADER_SIZE &&
                      posix_fallocate(output.fd, 0, static_cast<off_t>(length)) == 0 &&
                      write_zeros(output.fd, length) &&
                      write_at(output.fd, header, sizeof header, 0) &&
                      output_file_commit(output) == OUTPUT_FILE_OK;
    if (!made) {
        output_file_close(output);  // the new copy is removed, the old file kept
        return IMAGE_FILE_NO_SPACE;
    }

    ImageFile* f = new ImageFile;
    f->output = output;
    f->fd = output.fd;
    f->writing = true;
    f->width = width;
    f->height = height;
    f->length = length;
    if (mapping_used.load(std::memory_order_relaxed) && guarded_map.load() == nullptr) {
        void* map = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ | PROT_WRITE,
                         MAP_SHARED, f->fd, 0);
        if (map != MAP_FAILED) {
            f->map = static_cast<uint8_t*>(map);
            guard_mapping(f->map, static_cast<std::size_t>(length));
        }
    }
    *file = f;
    return IMAGE_FILE_OK;
}

void image_file_use_mapping(bool on) { mapping_used.store(on, std::memory_order_relaxed); }

void image_file_put_pixel(ImageFile* file, int16_t x, int16_t y, Rgb colour) {
    int64_t offset = IMAGE_HEADER_SIZE + 3 * (int64_t{y} * file->width + x);
    // A place outside the pixel data would change the file's length or its
    // header; it is not written.
    if (offset < IMAGE_HEADER_SIZE || offset + 3 > file->length) return;
    const uint8_t red = static_cast<uint8_t>(colour.red);
    const uint8_t green = static_cast<uint8_t>(colour.green);
    const uint8_t blue = static_cast<uint8_t>(colour.blue);
    if (file->map == nullptr) {
        write_pixel_at(file, red, green, blue, offset);
        return;
    }
    // Three plain stores, straight from the registers: a drawing makes one
    // such put for every pixel.
    uint8_t* pixel = file->map + offset;
    pixel[0] = red;
    pixel[1] = green;
    pixel[2] = blue;
}

std::vector<uint8_t> image_file_new_bytes(int16_t width, int16_t height) {
    const int64_t length = file_length(width, height);
    if (length < IMAGE_HEADER_SIZE) return {};
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length), 0);
    encode_header(bytes.data(), width, height);
    return bytes;
}

void image_file_put_pixel_bytes(std::vector<uint8_t>& bytes, int16_t x, int16_t y, Rgb colour) {
    if (bytes.size() < static_cast<std::size_t>(IMAGE_HEADER_SIZE)) return;
    const int16_t width = get_le_int16(bytes.data() + 2);
    const int64_t offset = IMAGE_HEADER_SIZE + 3 * (int64_t{y} * width + x);
    if (offset < IMAGE_HEADER_SIZE || offset + 3 > static_cast<int64_t>(bytes.size())) return;
    uint8_t* pixel = bytes.data() + offset;
    pixel[0] = static_cast<uint8_t>(colour.red);
    pixel[1] = static_cast<uint8_t>(colour.green);
    pixel[2] = static_cast<uint8_t>(colour.blue);
}

ImageFileStatus image_file_open(const char* name, ImageFile** file) {
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return IMAGE_FILE_CANNOT_OPEN;
    return image_file_open_descriptor(fd, file);
}

int image_file_descriptor(const ImageFile* file) { return file->fd; }

ImageFileStatus image_file_open_descriptor(int fd, ImageFile** file) {
    // A directory opens for reading here, but holds no bytes to read.
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return IMAGE_FILE_CANNOT_OPEN;
    }

    ImageFile* f = new ImageFile;
    f->fd = fd;
    return read_header(f, file);
}

ImageFileStatus image_file_open_bytes(const uint8_t* bytes, std::size_t length, ImageFile** file) {
    ImageFile* f = new ImageFile;
    f->memory = bytes;
    f->memory_length = length;
    return read_header(f, file);
}

int16_t image_file_width(const ImageFile* file) { return file->width; }

int16_t image_file_height(const ImageFile* file) { return file->height; }

ImageSample image_file_read_pixel(ImageFile* file) {
    ImageSample sample;
    sample.red = read_byte(file);
    sample.green = read_byte(file);
    sample.blue = read_byte(file);
    return sample;
}

ImageFileStatus image_file_close(ImageFile* file) {
    bool written = !file->write_failed;
    if (file->map != nullptr) {
        // The pixels stored through the mapping reach the disk, and a
        // failure to write them back shows, only with this flush.
        written = msync(file->map, static_cast<std::size_t>(file->length), MS_SYNC) == 0 && written;
        written = !unguard_mapping() && written;
        munmap(file->map, static_cast<std::size_t>(file->length));
    }
    if (file->writing) {
        // A file cut short by another program lost pixels, whether or not
        // a store faulted for it.
        struct stat st {};
        written = fstat(file->fd, &st) == 0 && st.st_size == file->length && written;
        written = fsync(file->fd) == 0 && written;
        written = output_file_close(file->output) == OUTPUT_FILE_OK && written;
    } else if (file->fd >= 0) {  // a reader of a file, not of bytes in memory
        close(file->fd);
    }
    delete file;
    return written ? IMAGE_FILE_OK : IMAGE_FILE_WRITE_FAILED;
}
