/*
 * Moves whole files between disk and memory for the tests, byte for byte. The readers give an
 * empty result for a file that cannot be opened, while the writers throw, so a test does not go on
 * with input that was never stored.
 */
#include "testing/byte_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Appends the file's bytes to out; nothing when it cannot be opened.
template <typename Container>
void read_into(const std::string& path, Container& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
}

void write_all(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::system_error(errno, std::generic_category(), "open " + path);
    // An empty container may have a null data pointer, so fwrite is skipped for it.
    bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Saved before fclose, which may change errno.
    int error = errno;
    // Buffered bytes may reach the disk only now, so a full disk can first show here; an earlier
    // error keeps precedence.
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) throw std::system_error(error, std::generic_category(), "write " + path);
}

}  // namespace

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    read_into(path, bytes);
    return bytes;
}

std::string read_text(const std::string& path) {
    std::string text;
    read_into(path, text);
    return text;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_all(path, bytes.data(), bytes.size());
}

void write_text(const std::string& path, const std::string& text) {
    write_all(path, text.data(), text.size());
}

std::string copy_for_every_user(const std::string& folder, const std::string& file) {
    const std::filesystem::path copy =
        std::filesystem::path(folder) / std::filesystem::path(file).filename();
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
    // Other users need the execute bit on the folder to reach the copy inside.
    chmod(folder.c_str(), 0755);
    return copy;
}
