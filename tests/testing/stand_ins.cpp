/*
 * Plays a scripted keyboard and records what drawing code asks of the kit, so that a test can
 * drive both ends in one process. read() and waiting() share the position in the script and the
 * number of polls since the last read, which together decide when a key shows as arrived. The kit
 * side keeps the current colour, stores pixels in a frame whose rows run opposite to kit y, and
 * logs operations as text; at() and cell() undo the same row flip.
 */
#include "testing/stand_ins.h"

#include <cstdio>
#include <cstring>

int ScriptedKeys::read(bool echo) {
    if (at_read) at_read();
    ++reads;
    tests_since_read = 0;
    if (next >= keys.size()) return KEY_NONE;
    // Through unsigned char, so that a byte of 0x80 or more comes back as 128 to 255 and not as a
    // negative number.
    int key = static_cast<unsigned char>(keys[next++]);
    if (echo) {
        echoed.push_back(static_cast<char>(key));
        put_char(static_cast<char>(key));
    }
    return key;
}

bool ScriptedKeys::waiting() {
    ++tests;
    if (next >= keys.size()) return false;
    // Keys past the end of tests_before_keys have no delay. With a delay of 2, two calls answer
    // false and the third true.
    const long delay = next < tests_before_keys.size() ? tests_before_keys[next] : 0;
    if (tests_since_read < delay) {
        ++tests_since_read;
        return false;
    }
    return true;
}

void ScriptedKeys::put_char(char c) {
    std::fputc(c, stdout);
    std::fflush(stdout);
}

TestKit::TestKit() { std::memset(kit.frame.pixels, UNDRAWN, sizeof kit.frame.pixels); }

int16_t TestKit::check(int16_t argument) {
    calls.push_back("check " + std::to_string(argument));
    return check_result;
}

void TestKit::set_display(int16_t mode) {
    calls.push_back("set_display " + std::to_string(mode));
    display = mode;
    if (on_display) on_display(mode);
}

void TestKit::get_record(KitRecord* record) {
    std::memcpy(record->bytes, "recorded", sizeof record->bytes);
    calls.push_back("get_record");
}

void TestKit::set_record(const KitRecord* record) {
    bool same = std::memcmp(record->bytes, "recorded", sizeof record->bytes) == 0;
    calls.push_back(same ? "set_record" : "set_record changed");
}

void TestKit::set_palette(int16_t first, int16_t last, const uint16_t* values) {
    std::string line = "set_palette " + std::to_string(first) + " " + std::to_string(last);
    for (int i = 0; i <= last - first; ++i) line += " " + std::to_string(values[i]);
    calls.push_back(line);
}

void TestKit::set_colour(int16_t index) {
    if (every_call) calls.push_back("set_colour " + std::to_string(index));
    colour = index;
}

void TestKit::set_pixel(int16_t x, int16_t y) {
    if (every_call) calls.push_back("set_pixel " + std::to_string(x) + " " + std::to_string(y));
    if (on_pixel) on_pixel(x, y);
    ++pixels;
    if (x >= 0 && x < KIT_SCREEN_WIDTH && y >= 0 && y < KIT_SCREEN_HEIGHT) {
        kit.frame.pixels[KIT_SCREEN_HEIGHT - 1 - y][x] = static_cast<uint8_t>(colour);
    }
}

void TestKit::finish() { calls.push_back("finish"); }

uint8_t TestKit::at(int x, int y) const { return kit.frame.pixels[KIT_SCREEN_HEIGHT - 1 - y][x]; }

uint32_t TestKit::cell(int x, int y) const {
    // Colour indices 1, 2 in the upper row and 3, 4 in the lower give 0x01020304.
    return uint32_t{at(2 * x, 2 * y)} << 24 | uint32_t{at(2 * x + 1, 2 * y)} << 16 |
           uint32_t{at(2 * x, 2 * y + 1)} << 8 | at(2 * x + 1, 2 * y + 1);
}
