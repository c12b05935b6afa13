/*
 * Loads a scene in two separate steps: read_scene_bytes brings a whole file into memory, then
 * scene_from_bytes decides from the bytes alone whether they are text or records and decodes them.
 * Opening and reading can also be called one by one, with the descriptor then the caller's to
 * close. System failures come back as an errno in *error, faults in the content as a status. On
 * the way out, field_file_bytes builds the records and write_whole_output hands bytes to the
 * output file functions.
 */
#include "scene_text/scene_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "field/record.h"

namespace {

// Lets tab, the line ends, vertical tab and form feed (0x09 to 0x0D) pass. Bytes from 0x80 up are
// not binary here; is_utf8_text judges those.
bool is_binary(unsigned char byte) {
    return (byte < 0x20 && (byte < 0x09 || byte > 0x0D)) || byte == 0x7F;
}

}  // namespace

std::size_t first_binary_byte(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Without the cast, a signed char from 0x80 up would be negative and count as a control
        // character.
        if (is_binary(static_cast<unsigned char>(bytes[i]))) return i;
    }
    return bytes.size();
}

bool is_utf8_text(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        unsigned least = 0;  // the least code point of that length: no overlong forms
        unsigned code = lead;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            least = 0x80;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            least = 0x800;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            least = 0x10000;
            code = lead & 0x07;
        } else {
            // A stray continuation byte (0x80 to 0xBF), 0xC0 and 0xC1, which could only start
            // overlong forms, or a lead above 0xF4, past the last code point.
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap; a sequence cut off by the end
        // is refused before its bytes are read.
        if (bytes.size() - i - 1 < static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each further byte adds six bits: E2 88 92 goes from 0x2 to 0x88 to 0x2212.
            code = (code << 6) | (next & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 gives 0, below 0x800, ED A0 80 gives
        // the surrogate 0xD800, and F4 90 80 80 gives 0x110000.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += 1 + static_cast<std::size_t>(more);
    }
    return true;
}

bool is_scene_text(std::string_view bytes) {
    if (first_binary_byte(bytes) != bytes.size()) return false;
    // Whole records that no text could be: R reads them as a field file.
    const bool whole_records = !bytes.empty() && bytes.size() % FIELD_RECORD_SIZE == 0;
    // UTF-8 matters only at a whole number of records: 68 bytes of FF are a field file, 69 of them
    // still count as text.
    return !whole_records || is_utf8_text(bytes);
}

std::vector<FieldObject> records_from_bytes(std::string_view bytes, std::size_t* part_bytes) {
    std::vector<FieldObject> objects;
    // The division drops an unfinished record: 150 bytes give 2 records and leave 14 for
    // part_bytes.
    const std::size_t count = bytes.size() / FIELD_RECORD_SIZE;
    for (std::size_t i = 0; i < count; ++i) {
        objects.push_back(
            decode_record(reinterpret_cast<const uint8_t*>(bytes.data()) + i * FIELD_RECORD_SIZE));
    }
    *part_bytes = bytes.size() % FIELD_RECORD_SIZE;
    return objects;
}

SceneContents scene_from_bytes(std::string_view bytes) {
    SceneContents scene;
    if (is_scene_text(bytes)) {
        scene.kind = SCENE_FILE_TEXT;
        scene.text = parse_scene_text(bytes);
        // On a fault scene.objects stays empty, and scene.text goes back with the details for a
        // message.
        if (scene.text.status != SCENE_TEXT_OK) {
            scene.status = SCENE_FILE_BAD_TEXT;
            return scene;
        }
        // Moved so that both kinds of file deliver their objects in the same place. The clear
        // gives the moved-from vector a definite empty state.
        scene.objects = std::move(scene.text.objects);
        scene.text.objects.clear();
        return scene;
    }
    scene.kind = SCENE_FILE_FIELD;
    scene.objects = records_from_bytes(bytes, &scene.part_bytes);
    if (scene.part_bytes != 0) scene.status = SCENE_FILE_PART_RECORD;
    return scene;
}

std::vector<uint8_t> field_file_bytes(const std::vector<FieldObject>& objects) {
    std::vector<uint8_t> bytes(objects.size() * FIELD_RECORD_SIZE);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        encode_record(objects[i], bytes.data() + i * FIELD_RECORD_SIZE);
    }
    return bytes;
}

int scene_file_open(const char* path, int* error) {
    // Duplicates standard input so that closing the result leaves descriptor 0 open. The two share
    // one read position.
    const int fd = std::strcmp(path, "-") == 0 ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                               : open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    // A folder opens for reading, but is no file to read.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        *error = EISDIR;
        return -1;
    }
    return fd;
}

SceneFileStatus scene_file_read(int fd, std::string* bytes, int* error) {
    bytes->clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal arrived before any data did, so the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno;
            return SCENE_FILE_CANNOT_READ;
        }
        // Only a read of 0 bytes means the end; a pipe or terminal may return less than a full
        // buffer earlier.
        if (n == 0) return SCENE_FILE_OK;
        // Tested before the append, so bytes never grows past the limit; a file of exactly that
        // size is still accepted. *error is not set here.
        if (bytes->size() + static_cast<std::size_t>(n) > SCENE_FILE_MOST_BYTES) {
            return SCENE_FILE_TOO_LARGE;
        }
        bytes->append(buffer, static_cast<std::size_t>(n));
    }
}

SceneFileStatus read_scene_bytes(const char* path, std::string* bytes, int* error, int* kept_fd) {
    const int fd = scene_file_open(path, error);
    if (fd < 0) return SCENE_FILE_CANNOT_READ;
    const SceneFileStatus status = scene_file_read(fd, bytes, error);
    // The descriptor is handed over even when reading failed or the file was too large, so the
    // caller closes it in those cases too. If opening failed, *kept_fd is not written.
    if (kept_fd != nullptr) {
        *kept_fd = fd;
    } else {
        close(fd);
    }
    return status;
}

OutputFileStatus write_whole_output(const char* name, const void* bytes, std::size_t length,
                                    int* error, int input_fd) {
    OutputOptions options;
    options.dash_is_standard_output = true;
    options.input_fd = input_fd;
    OutputFile file;
    OutputFileStatus status = output_file_open(name, options, &file);
    if (status != OUTPUT_FILE_OK) {
        *error = file.error;
        return status;
    }
    output_file_write(file, bytes, length);
    status = output_file_commit(file);
    // Closes whatever the commit returned. An earlier failure keeps its status, and a failed close
    // counts only after a good commit. *error is taken last, and is written on success as well.
    const OutputFileStatus closed = output_file_close(file);
    if (status == OUTPUT_FILE_OK) status = closed;
    *error = file.error;
    return status;
}
