/*
 * Turns RGB pixels into kitty graphics commands: the pixels are compressed with zlib, the result
 * is written as base64, and that text is cut into chunks, each in an escape sequence of its own.
 * The first chunk carries the keys that describe the image. Every image and the delete command use
 * the same id, so the latter removes whatever was sent last.
 */
#include "screen/kitty_image.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

// Payload bytes (base64) per command: the protocol's limit for one chunk.
constexpr std::size_t CHUNK = 4096;

// zlib's fastest level: the frames are mostly runs of a few colours, which
// every level compresses about equally well.
constexpr int COMPRESSION_LEVEL = 1;

}  // namespace

void base64_append(std::string& out, const uint8_t* bytes, std::size_t length) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Each started group of three bytes takes four digits: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve(out.size() + (length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += DIGITS[(v >> 18) & 63];
        out += DIGITS[(v >> 12) & 63];
        out += DIGITS[(v >> 6) & 63];
        out += DIGITS[v & 63];
    }
    if (i < length) {
        // One byte left gives two digits and two signs, two bytes give three and one.
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (i + 1 < length) v |= uint32_t{bytes[i + 1]} << 8;
        out += DIGITS[(v >> 18) & 63];
        out += DIGITS[(v >> 12) & 63];
        out += i + 1 < length ? DIGITS[(v >> 6) & 63] : '=';
        out += '=';
    }
}

void kitty_image_append(std::string& out, const uint8_t* rgb, int width, int height, int columns,
                        int rows) {
    uLong raw = static_cast<uLong>(width) * static_cast<uLong>(height) * 3;
    std::vector<Bytef> packed(compressBound(raw));
    uLongf packed_length = packed.size();
    // Nothing has been appended yet, so a failure leaves out as it was.
    if (compress2(packed.data(), &packed_length, rgb, raw, COMPRESSION_LEVEL) != Z_OK) return;
    std::string payload;
    base64_append(payload, packed.data(), packed_length);

    char keys[160];
    std::snprintf(keys, sizeof keys, "a=T,f=24,o=z,s=%d,v=%d,c=%d,r=%d,i=%u,p=1,C=1", width, height,
                  columns, rows, static_cast<unsigned>(KITTY_IMAGE_ID));
    std::size_t at = 0;
    do {
        std::size_t n = payload.size() - at < CHUNK ? payload.size() - at : CHUNK;
        // A payload of exactly 4096 bytes is one chunk marked m=0, with no empty one after it.
        bool more = at + n < payload.size();
        out += "\x1b_G";
        if (at == 0) {
            out += keys;
            out += ',';
        }
        // Kitty reads q from every chunk, not only from the first.
        out += more ? "m=1,q=2;" : "m=0,q=2;";
        out.append(payload, at, n);
        out += "\x1b\\";
        at += n;
    } while (at < payload.size());
}

std::string kitty_image_delete() {
    return "\x1b_Ga=d,d=I,i=" + std::to_string(KITTY_IMAGE_ID) + ",q=2\x1b\\";
}
