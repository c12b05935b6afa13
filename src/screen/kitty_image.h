// Pictures in the kitty graphics protocol, as zlib-compressed RGB under
// one image id that every frame reuses, so that the terminal holds one
// image however many frames it is sent.
#pragma once

#include <cstdint>
#include <string>

// The image id of the screen's picture.
inline constexpr uint32_t KITTY_IMAGE_ID = 0x1a5c;

// Appends the commands that transmit width x height pixels of RGB (three
// bytes each, rows top first) and show them over columns x rows cells with
// their top-left corner at the cursor. The cursor stays where it is and
// the terminal sends no reply. The image of the same id that was there
// before is replaced.
void kitty_image_append(std::string& out, const uint8_t* rgb, int width, int height, int columns,
                        int rows);

// The command that deletes the picture and frees its data.
std::string kitty_image_delete();

// Standard base64 with padding.
void base64_append(std::string& out, const uint8_t* bytes, std::size_t length);
