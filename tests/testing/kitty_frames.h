// The pictures in a terminal's input as the screen sends them in the kitty
// graphics protocol: zlib-compressed 24-bit RGB of the whole frame, in
// base64 chunks of "ESC _ G keys ; data ESC \".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of base64 text (standard alphabet); characters outside it,
// padding among them, are skipped.
std::vector<uint8_t> base64_decode(const std::string& text);

// The RGB bytes (three a pixel, rows top first) of the last complete kitty
// image in text; empty when text holds none, or one that does not unpack.
std::vector<uint8_t> kitty_frame_rgb(const std::string& text);
