/*
 * Recovers the pixels of the last complete image in captured terminal output. kitty_frame_rgb
 * walks the escape sequences and joins the base64 payload of an image's chunks, then decodes and
 * inflates it once the whole text has been scanned. The size given in the first chunk's keys fixes
 * how many bytes must come out.
 */
#include "testing/kitty_frames.h"

#include <zlib.h>

std::vector<uint8_t> base64_decode(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) continue;
        // Six bits enter at the bottom and eight leave from the top of those pending. For "TQ==",
        // 19 and 16 make 1232 with 12 bits held; shifted right by 4 that is 77, "M", and the four
        // bits left over are never output.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

namespace {

// A number after key= among the keys of a chunk, or -1.
long key_value(const std::string& keys, const std::string& key) {
    std::size_t at = 0;
    while (at < keys.size()) {
        std::size_t end = keys.find(',', at);
        if (end == std::string::npos) end = keys.size();
        // Compared only where an item begins and with the "=" included, so a key is not found
        // inside a longer name or a value.
        if (keys.compare(at, key.size() + 1, key + "=") == 0) {
            return std::stol(keys.substr(at + key.size() + 1, end - at - key.size() - 1));
        }
        at = end + 1;
    }
    return -1;
}

}  // namespace

std::vector<uint8_t> kitty_frame_rgb(const std::string& text) {
    // The last image that starts (a=T) and ends (m=0) in the text.
    std::string payload, found;
    long width = 0, height = 0, found_width = 0, found_height = 0;
    bool inside = false;
    for (std::size_t at = text.find("\x1b_G"); at != std::string::npos;
         at = text.find("\x1b_G", at + 3)) {
        const std::size_t semi = text.find(';', at);
        const std::size_t end = text.find("\x1b\\", at);
        if (semi == std::string::npos || end == std::string::npos || semi > end) continue;
        const std::string keys = text.substr(at + 3, semi - at - 3);
        // A new start drops the chunks of an image that was still unfinished.
        if (keys.find("a=T") != std::string::npos) {
            inside = true;
            payload.clear();
            width = key_value(keys, "s");
            height = key_value(keys, "v");
        }
        if (!inside) continue;
        payload += text.substr(semi + 1, end - semi - 1);
        // A missing m gives -1 and ends the image like m=0, so an image sent in a single chunk
        // needs no m key.
        if (key_value(keys, "m") != 1) {
            inside = false;
            found = payload;
            found_width = width;
            found_height = height;
        }
    }
    if (found.empty() || found_width <= 0 || found_height <= 0) return {};
    const std::vector<uint8_t> packed = base64_decode(found);
    std::vector<uint8_t> rgb(static_cast<std::size_t>(found_width * found_height * 3));
    // In: the room in rgb; out: the bytes unpacked. A 2 by 1 image must give exactly 6: more fails
    // in uncompress, fewer fails the length check.
    uLongf length = rgb.size();
    if (uncompress(rgb.data(), &length, packed.data(), packed.size()) != Z_OK ||
        length != rgb.size()) {
        return {};
    }
    return rgb;
}
