/*
 * Draws small made-up frames and pictures with the frame encoder and checks the bytes that come
 * out. Most tests start from quadrant_frame, pass it through encode, which makes an encoder for
 * that one draw, and take the output apart again. Symbols are replayed by interpret into a map of
 * cells and compared by colour. A kitty image is joined from its chunks, decoded and inflated back
 * to pixels, while for sixels and iTerm2 images the start, the end and some of the content are
 * checked. The scaling, black test, colour names and base64 are tested directly.
 */
#include "screen/frame_encoder.h"

#include <chafa.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screen/kitty_image.h"
#include "testing/kitty_frames.h"

namespace {

// Four quadrants: red and blue on top, green and yellow below.
constexpr uint8_t TOP_LEFT = 12, TOP_RIGHT = 9, BOTTOM_LEFT = 10, BOTTOM_RIGHT = 14;
// Maps a pixel's index to an EGA colour value: 0 to 7 stand for themselves, 8 to 15 for 56 to 63.
// Index 12 (TOP_LEFT) is thus value 60, which shows as 255,85,85.
const uint16_t PALETTE[16] = {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63};

std::unique_ptr<KitFrame> quadrant_frame() {
    auto frame = std::make_unique<KitFrame>();
    std::memcpy(frame->palette, PALETTE, sizeof PALETTE);
    for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) {
            bool top = y < KIT_SCREEN_HEIGHT / 2, left = x < KIT_SCREEN_WIDTH / 2;
            frame->pixels[y][x] =
                top ? (left ? TOP_LEFT : TOP_RIGHT) : (left ? BOTTOM_LEFT : BOTTOM_RIGHT);
        }
    }
    return frame;
}

// 8 x 4 cells of 10 x 20 pixels, with the top-left cell at column 3, row 2
// (1-based): each cell lies in one quadrant.
const Placement PLACEMENT{2, 1, 8, 4, 80, 80};

// Each call has its own encoder and an empty string to append to, so the result is one draw's
// bytes with nothing carried over from an earlier frame. The thread count is chafa's setting for
// the whole process and stays at one afterwards.
std::string encode(Encoding encoding, const KitFrame& frame, const Placement& placement,
                   ColourDepth depth = ColourDepth::DIRECT) {
    chafa_set_n_threads(1);
    FrameEncoder* e = frame_encoder_create(encoding, depth);
    std::string out;
    frame_encoder_draw(e, frame, placement, out);
    frame_encoder_destroy(e);
    return out;
}

TEST(FrameScale, EachPixelTakesTheFramePixelItFallsOn) {
    auto frame = quadrant_frame();
    // One odd pixel tells picking from averaging: output pixel 0 must be pure white, whereas an
    // average over the 160 x 175 pixels it stands for would come out almost the red of the
    // quadrant.
    frame->pixels[0][0] = 15;  // white in the top-left corner
    // 4 x 2 pixels fall on frame columns 0, 160, 320, 480 and rows 0, 175.
    uint8_t rgba[4 * 2 * 4];
    frame_scale_rgba(*frame, 4, 2, rgba);
    const int expected[8][3] = {{255, 255, 255}, {255, 85, 85}, {85, 85, 255},  {85, 85, 255},
                                {85, 255, 85},   {85, 255, 85}, {255, 255, 85}, {255, 255, 85}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rgba[4 * i], expected[i][0]);
        EXPECT_EQ(rgba[4 * i + 1], expected[i][1]);
        EXPECT_EQ(rgba[4 * i + 2], expected[i][2]);
        // The frame has no transparency, so alpha is full whatever the colour.
        EXPECT_EQ(rgba[4 * i + 3], 255);
    }
}

TEST(FrameIsBlack, EveryPixelInABlackColour) {
    auto frame = std::make_unique<KitFrame>();  // all index 0, palette all 0
    EXPECT_TRUE(frame_is_black(*frame));
    std::memcpy(frame->palette, PALETTE, sizeof PALETTE);
    EXPECT_TRUE(frame_is_black(*frame));  // index 0 is black
    // The very last pixel, so that a scan that ends a row or a column early fails here.
    frame->pixels[349][639] = 8;          // dark grey in the last pixel
    EXPECT_FALSE(frame_is_black(*frame));
    // The pixel keeps index 8 and only the palette changes: black is judged by the colour an index
    // shows, not by the index.
    frame->palette[8] = 0;
    EXPECT_TRUE(frame_is_black(*frame));
}

// The cells a stream of symbols leaves on a terminal: for each cell its
// character and the colour it shows, when the character is a space or a
// full block (the only ones a cell of one colour needs).
struct Screen {
    // A cell written twice keeps the later colour, as on a terminal.
    std::map<std::pair<int, int>, std::string> colour;  // (row, column), 1-based
    // Empty while everything was understood; otherwise the last complaint. Tests check it first,
    // since a misread sequence makes the colours meaningless.
    std::string error;
};

// Walks the bytes once. A control sequence changes the cursor or the current colours, and any
// other character fills the cell at the cursor with those colours and moves one column right.
// There is no wrapping at a last column, and a control byte outside such a sequence, a newline for
// example, counts as a character, so stray output shows up as a wrong cell.
Screen interpret(const std::string& s) {
    Screen screen;
    int row = 1, column = 1;
    // The question mark is the terminal's default colour, which is unknown here. It equals no
    // expected colour, so a cell left in the default fails the comparison.
    std::string fg = "?", bg = "?";
    bool inverse = false;
    bool bold = false;
    // Kept apart from fg so that bold counts whether it comes before or after the colour: 1 then
    // 31 and 31 then 1 both end as 16:9.
    int dim = -1;  // the foreground's number when set as one of the first eight
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            // Parameters run up to the first byte from 0x40 to 0x7E, which names the command. If
            // the string ends first, the byte read there is zero and is reported as an unexpected
            // sequence.
            std::size_t end = i + 2;
            while (end < s.size() && !(s[end] >= 0x40 && s[end] <= 0x7E)) ++end;
            std::string params = s.substr(i + 2, end - i - 2);
            char final = s[end];
            std::vector<int> n;
            // The test is <= so that an empty parameter string still yields one 0: a bare ESC [ m
            // then counts as a reset, as it does on a terminal.
            for (std::size_t at = 0; at <= params.size();) {
                std::size_t semi = params.find(';', at);
                if (semi == std::string::npos) semi = params.size();
                n.push_back(std::atoi(params.substr(at, semi - at).c_str()));
                at = semi + 1;
            }
            if (final == 'H') {
                row = n[0];
                column = n[1];
            } else if (final == 'm') {
                for (std::size_t k = 0; k < n.size(); ++k) {
                    // These replace the foreground with one that bold does not brighten, so the
                    // remembered number must go, or a later bold would bring the old colour back.
                    if (n[k] == 0 || n[k] == 38 || n[k] == 39 || (n[k] >= 90 && n[k] <= 97)) {
                        dim = -1;
                    }
                    if (n[k] >= 30 && n[k] <= 37) dim = n[k] - 30;
                    if (n[k] == 0) {
                        fg = bg = "?";
                        inverse = bold = false;
                    } else if (n[k] == 7) {
                        inverse = true;
                    } else if (n[k] == 27) {
                        inverse = false;
                    } else if (n[k] == 39) {
                        fg = "?";
                    } else if (n[k] == 49) {
                        bg = "?";
                    } else if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() && n[k + 1] == 2) {
                        std::string c = std::to_string(n[k + 2]) + "," + std::to_string(n[k + 3]) +
                                        "," + std::to_string(n[k + 4]);
                        (n[k] == 38 ? fg : bg) = c;
                        // Steps over the 2 and the three components. Without this a component such
                        // as 37 would be read as a rendition of its own.
                        k += 4;
                    } else if ((n[k] == 38 || n[k] == 48) && k + 2 < n.size() && n[k + 1] == 5) {
                        (n[k] == 38 ? fg : bg) = "256:" + std::to_string(n[k + 2]);
                        // Likewise for the 5 and the palette number.
                        k += 2;
                    } else if (n[k] == 1) {
                        bold = true;  // the console's bright foreground
                    } else if (n[k] == 22) {
                        bold = false;
                    } else if (n[k] >= 30 && n[k] <= 37) {
                        fg = "16:" + std::to_string(n[k] - 30);
                    } else if (n[k] >= 90 && n[k] <= 97) {
                        // Bright colours follow the first eight: 91 becomes 16:9.
                        fg = "16:" + std::to_string(n[k] - 90 + 8);
                    } else if (n[k] >= 40 && n[k] <= 47) {
                        bg = "16:" + std::to_string(n[k] - 40);
                    } else if (n[k] >= 100 && n[k] <= 107) {
                        bg = "16:" + std::to_string(n[k] - 100 + 8);
                    } else {
                        screen.error = "unexpected rendition " + std::to_string(n[k]);
                    }
                }
            } else {
                screen.error = "unexpected sequence " + params + final;
            }
            i = end + 1;
            continue;
        }
        // Bold shows the first eight foregrounds bright, as the Linux
        // console does.
        if (bold && dim >= 0) fg = "16:" + std::to_string(dim + 8);
        std::string shown;
        if (s[i] == ' ') {
            // A space has no ink and shows the background, or the foreground when inverse; the
            // full block below is the opposite case.
            shown = inverse ? fg : bg;
            i += 1;
        } else if (s.compare(i, 3, "\xe2\x96\x88") == 0) {  // U+2588 full block
            shown = inverse ? bg : fg;
            i += 3;
        } else {
            // A character that mixes two colours has no single one to report, and this word
            // matches no expected colour.
            shown = "symbol";
            unsigned char lead = static_cast<unsigned char>(s[i]);
            // The lead byte gives the length of a UTF-8 character: 0xE2 means three bytes.
            // Stepping by one byte instead would count one cell as several.
            i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        }
        screen.colour[{row, column}] = shown;
        ++column;
    }
    return screen;
}

TEST(FrameEncoder, SymbolsShowEachQuadrantInItsColourAtThePlacement) {
    auto frame = quadrant_frame();
    Screen screen = interpret(encode(Encoding::SYMBOLS, *frame, PLACEMENT));
    EXPECT_EQ(screen.error, "");
    std::map<std::pair<int, int>, std::string> expected;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 8; ++c) {
            expected[{2 + r, 3 + c}] =
                r < 2 ? (c < 4 ? "255,85,85" : "85,85,255") : (c < 4 ? "85,255,85" : "255,255,85");
        }
    }
    // Whole maps are compared, so a missing cell and a cell drawn outside the placement fail as
    // surely as a wrong colour.
    EXPECT_EQ(screen.colour, expected);
}

// The colour of xterm's palette entry 16 to 255: the 6 x 6 x 6 cube, then
// 24 greys.
std::array<int, 3> xterm_colour(int n) {
    // 232 gives grey 8 and 255 gives grey 238.
    if (n >= 232) {
        const int grey = 8 + 10 * (n - 232);
        return {grey, grey, grey};
    }
    const int levels[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    // The cube's digits in base 6 are red, green and blue. Entry 203 is 187 after the subtraction,
    // digits 5, 1, 1, so 255,95,95: ten away from the screen's 255,85,85.
    return {levels[n / 36], levels[n / 6 % 6], levels[n % 6]};
}

TEST(FrameEncoder, SymbolsIn256ColoursAreTheScreensWithinATenth) {
    auto frame = quadrant_frame();
    Screen screen =
        interpret(encode(Encoding::SYMBOLS, *frame, PLACEMENT, ColourDepth::INDEXED_256));
    EXPECT_EQ(screen.error, "");
    // All 8 x 4 cells must be there, since the loop below would pass without checking anything on
    // an empty map.
    ASSERT_EQ(screen.colour.size(), 32u);
    for (const auto& [cell, shown] : screen.colour) {
        SCOPED_TRACE(shown);
        const int r = cell.first - 2, c = cell.second - 3;
        const uint8_t index =
            r < 2 ? (c < 4 ? TOP_LEFT : TOP_RIGHT) : (c < 4 ? BOTTOM_LEFT : BOTTOM_RIGHT);
        const Rgb8 want = ega_colour(PALETTE[index]);
        // Must stop the test before the number is parsed: std::stoi throws on what follows in a
        // word such as "symbol".
        ASSERT_EQ(shown.compare(0, 4, "256:"), 0);
        const std::array<int, 3> got = xterm_colour(std::stoi(shown.substr(4)));
        // 25 of 255 is the tenth, allowed for each channel by itself.
        EXPECT_LE(std::abs(got[0] - want.red), 25);
        EXPECT_LE(std::abs(got[1] - want.green), 25);
        EXPECT_LE(std::abs(got[2] - want.blue), 25);
    }
}

TEST(FrameEncoder, SymbolsIn16ColoursAreTheScreensByName) {
    // Each of the sixteen screen colours in a cell of its own (the last
    // four cells of the 4 x 4 placement black), in both sixteen-colour
    // depths: on the Linux console, as a full block where the background
    // cannot be bright.
    auto frame = std::make_unique<KitFrame>();
    std::memcpy(frame->palette, PALETTE, sizeof PALETTE);
    const Placement square{0, 0, 4, 4, 40, 80};
    for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) {
            // Index is band times 4 plus column quarter, in integer division. Pixel (320, 175) has
            // 2 and 2, so index 10.
            frame->pixels[y][x] =
                static_cast<uint8_t>(y * 4 / KIT_SCREEN_HEIGHT * 4 + x * 4 / KIT_SCREEN_WIDTH);
        }
    }
    // The terminal's name of each screen colour: blue and red swap places.
    const int names[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    // One expectation serves both depths, because interpret reports a bright foreground sent as 94
    // and one sent as bold with 34 alike, as 16:12.
    for (ColourDepth depth : {ColourDepth::INDEXED_16, ColourDepth::CONSOLE}) {
        SCOPED_TRACE(colour_depth_name(depth));
        Screen screen = interpret(encode(Encoding::SYMBOLS, *frame, square, depth));
        EXPECT_EQ(screen.error, "");
        std::map<std::pair<int, int>, std::string> expected;
        for (int i = 0; i < 16; ++i) {
            // Index 9 belongs to row 3, column 2, and must show name 12, bright blue.
            expected[{1 + i / 4, 1 + i % 4}] = "16:" + std::to_string(names[i]);
        }
        EXPECT_EQ(screen.colour, expected);
    }
}

// The low three bits are blue, green and red at two thirds, the next three the same at one third.
// 20 is 16 + 4: a third of green with two thirds of red.
TEST(EgaColourName, TheScreensColoursAndTheNearestForOthers) {
    const struct {
        uint16_t value;
        int name;
    } cases[] = {
        {0, 0},
        {1, 4},
        {2, 2},
        {3, 6},
        {4, 1},
        {5, 5},
        {6, 3},
        {7, 7},
        {56, 8},
        {57, 12},
        {58, 10},
        {59, 14},
        {60, 9},
        {61, 13},
        {62, 11},
        {63, 15},
        {20, 3},    // the EGA's
                    // brown
        {8, 0},     // a third of blue: nearest black
        {36, 1},    // red at full: nearest the red of two thirds
        {0x40, 0},  // bits above the six are not the colour's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ega_colour_name(c.value), c.name);
    }
}

TEST(FrameEncoder, NothingForAnEmptyPlacement) {
    auto frame = quadrant_frame();
    for (Encoding e : {Encoding::SYMBOLS, Encoding::SIXELS, Encoding::KITTY, Encoding::ITERM2}) {
        SCOPED_TRACE(encoding_name(e));
        // Not even the cursor move may be sent.
        EXPECT_EQ(encode(e, *frame, Placement{}), "");
    }
}

// Lengths 0 to 6 meet every remainder of three, hence each form of padding. The last case has
// bytes above 127 and the digit for 63, which plain letters do not reach.
TEST(Base64, StandardAlphabetWithPadding) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string out;
        base64_append(out, reinterpret_cast<const uint8_t*>(c.bytes), std::strlen(c.bytes));
        EXPECT_EQ(out, c.text);
    }
}

TEST(FrameEncoder, KittySendsTheCompressedFrameInChunksUnderOneId) {
    auto frame = quadrant_frame();
    std::string out = encode(Encoding::KITTY, *frame, PLACEMENT);
    // s and v are the frame's own 640 x 350 pixels, c and r the cells: the picture is sent
    // unscaled and the terminal stretches it.
    const std::string start =
        "\x1b[2;3H\x1b_Ga=T,f=24,o=z,s=640,v=350,c=8,r=4,i=" + std::to_string(KITTY_IMAGE_ID) +
        ",p=1,C=1,";
    ASSERT_EQ(out.compare(0, start.size(), start), 0) << out.substr(0, 120);
    std::string payload;
    std::size_t at = std::strlen("\x1b[2;3H");  // at the first ESC _ G
    int chunks = 0;
    bool last = false;
    while (at < out.size()) {
        ASSERT_FALSE(last) << "a chunk after the last one";
        // Each chunk must begin exactly where the one before ended, so any byte between two chunks
        // fails.
        ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0);
        // The first semicolon ends the keys, which are separated by commas.
        std::size_t semi = out.find(';', at);
        std::size_t end = out.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        std::string keys = out.substr(at + 3, semi - at - 3);
        std::string data = out.substr(semi + 1, end - semi - 1);
        EXPECT_LE(data.size(), 4096u);
        EXPECT_NE(keys.find("q=2"), std::string::npos) << keys;
        last = keys.find("m=0") != std::string::npos;
        if (!last) {
            EXPECT_NE(keys.find("m=1"), std::string::npos) << keys;
        }
        payload += data;
        ++chunks;
        at = end + 2;
    }
    EXPECT_TRUE(last);
    std::vector<uint8_t> packed = base64_decode(payload);
    std::vector<uint8_t> rgb(640 * 350 * 3);
    uLongf length = rgb.size();
    // length goes in as the room in the buffer and comes back as the bytes written; a stream
    // holding more than one frame's pixels gives an error instead of Z_OK.
    ASSERT_EQ(uncompress(rgb.data(), &length, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(length, rgb.size());
    std::vector<uint8_t> expected(rgb.size());
    frame_rgb(*frame, 3, expected.data());
    // Compared as a single truth value, so a failure does not print the vectors' elements.
    EXPECT_TRUE(rgb == expected);
    // Runs of four colours: a few hundred bytes, where raw RGB is 672,000.
    EXPECT_LT(packed.size(), 10000u);
    EXPECT_GE(chunks, 1);
}

TEST(FrameEncoder, SixelsAtThePlacementInThePalettesColours) {
    auto frame = quadrant_frame();
    std::string out = encode(Encoding::SIXELS, *frame, PLACEMENT);
    // Sixel images are 4:3, in whole bands of six pixels: 80 x 80 pixels
    // of cells hold 80 x 60.
    const std::string start = "\x1b[2;3H\x1bP0;1;0q\"1;1;80;60";
    ASSERT_EQ(out.compare(0, start.size(), start), 0) << out.substr(0, 40);
    // The check of the start has already ensured that there are two bytes to take.
    EXPECT_EQ(out.substr(out.size() - 2), "\x1b\\");
    // Colour registers in per cent: 255 is 100, 85 is 33.
    for (const char* colour :
         {";2;100;33;33#", ";2;33;33;100#", ";2;33;100;33#", ";2;100;100;33#"}) {
        SCOPED_TRACE(colour);
        // The register's number is left out of the search, so chafa may number the colours in any
        // order.
        EXPECT_NE(out.find(colour), std::string::npos);
    }
}

TEST(FrameEncoder, Iterm2ImageOverThePlacementsCells) {
    auto frame = quadrant_frame();
    std::string out = encode(Encoding::ITERM2, *frame, PLACEMENT);
    // Width and height without a unit count character cells, not pixels.
    const std::string start = "\x1b[2;3H\x1b]1337;File=inline=1;width=8;height=4;";
    ASSERT_EQ(out.compare(0, start.size(), start), 0) << out.substr(0, 60);
    EXPECT_EQ(out.back(), '\a');
}

// A picture in its own colours: a kitty image of exactly its pixels, and
// symbols in 24-bit colour; nothing where the terminal has a palette.
TEST(FrameEncoder, APictureInItsOwnColoursWhereTheTerminalShowsThem) {
    std::vector<uint8_t> rgb(32 * 18 * 3);
    // Neighbouring bytes differ and the pattern repeats only after 251 bytes, which is no multiple
    // of a pixel's 3 or a row's 96, so swapped channels or shifted rows cannot match.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 % 251);
    const struct {
        Encoding encoding;
        ColourDepth depth;
        bool shown;
    } rows[] = {
        {Encoding::KITTY, ColourDepth::DIRECT, true},
        {Encoding::SIXELS, ColourDepth::DIRECT, true},
        {Encoding::ITERM2, ColourDepth::DIRECT, true},
        {Encoding::SYMBOLS, ColourDepth::DIRECT, true},
        {Encoding::SYMBOLS, ColourDepth::INDEXED_256, false},
        {Encoding::SYMBOLS, ColourDepth::INDEXED_16, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(encoding_name(row.encoding)) + " " + colour_depth_name(row.depth));
        EXPECT_EQ(frame_encoder_takes_rgb(row.encoding, row.depth), row.shown);
        FrameEncoder* e = frame_encoder_create(row.encoding, row.depth);
        std::string out;
        frame_encoder_draw_rgb(e, rgb.data(), 32, 18, PLACEMENT, out);
        frame_encoder_destroy(e);
        EXPECT_EQ(out.empty(), !row.shown);
        if (row.encoding == Encoding::KITTY) {
            // The kitty image is lossless and unscaled, so every byte must return. For the other
            // encodings the loop checks only whether anything was drawn.
            EXPECT_EQ(kitty_frame_rgb(out), rgb);
        }
    }
    // Symbols take a flat picture's colour exactly.
    std::vector<uint8_t> flat;
    for (int i = 0; i < 32 * 18; ++i) flat.insert(flat.end(), {12, 200, 77});
    FrameEncoder* e = frame_encoder_create(Encoding::SYMBOLS, ColourDepth::DIRECT);
    std::string out;
    frame_encoder_draw_rgb(e, flat.data(), 32, 18, PLACEMENT, out);
    frame_encoder_destroy(e);
    // Without the 38 or 48 in front, the colour may be sent as foreground or background.
    EXPECT_NE(out.find("12;200;77m"), std::string::npos) << out.substr(0, 200);
}

}  // namespace
