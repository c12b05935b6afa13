#include "testing/stand_ins.h"

#include <cstdio>
#include <cstring>

int ScriptedKeys::read(bool echo) {
    ++reads;
    tests_before_key = 0;  // a read waits until the key has come
    if (next >= keys.size()) return KEY_NONE;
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
    if (tests_before_key > 0) {
        --tests_before_key;
        return false;
    }
    return true;
}

void ScriptedKeys::put_char(char c) {
    std::fputc(c, stdout);
    std::fflush(stdout);
}

int16_t RecordingKit::check(int16_t argument) {
    calls.push_back("check " + std::to_string(argument));
    return check_result;
}

void RecordingKit::set_display(int16_t mode) {
    calls.push_back("set_display " + std::to_string(mode));
}

void RecordingKit::get_record(KitRecord* record) {
    std::memcpy(record->bytes, "recorded", sizeof record->bytes);
    calls.push_back("get_record");
}

void RecordingKit::set_record(const KitRecord* record) {
    bool same = std::memcmp(record->bytes, "recorded", sizeof record->bytes) == 0;
    calls.push_back(same ? "set_record" : "set_record changed");
}

void RecordingKit::set_palette(int16_t first, int16_t last, const uint16_t* values) {
    std::string line = "set_palette " + std::to_string(first) + " " + std::to_string(last);
    for (int i = 0; i <= last - first; ++i) line += " " + std::to_string(values[i]);
    calls.push_back(line);
}

void RecordingKit::set_colour(int16_t index) {
    calls.push_back("set_colour " + std::to_string(index));
}

void RecordingKit::set_pixel(int16_t x, int16_t y) {
    calls.push_back("set_pixel " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingKit::finish() { calls.push_back("finish"); }

PaintKit::PaintKit() { std::memset(screen, UNDRAWN, sizeof screen); }

int16_t PaintKit::check(int16_t argument) {
    others.push_back("check " + std::to_string(argument));
    return check_result;
}

void PaintKit::set_display(int16_t mode) {
    others.push_back("set_display " + std::to_string(mode));
}

void PaintKit::get_record(KitRecord*) { others.push_back("get_record"); }

void PaintKit::set_record(const KitRecord*) { others.push_back("set_record"); }

void PaintKit::set_palette(int16_t, int16_t, const uint16_t*) { others.push_back("set_palette"); }

void PaintKit::set_colour(int16_t index) { colour = index; }

void PaintKit::set_pixel(int16_t x, int16_t y) {
    ++pixels;
    if (x >= 0 && x < KIT_SCREEN_WIDTH && y >= 0 && y < KIT_SCREEN_HEIGHT) {
        screen[x][y] = static_cast<uint8_t>(colour);
    }
}

void PaintKit::finish() { others.push_back("finish"); }

uint32_t PaintKit::cell(int x, int y) const {
    return uint32_t{screen[2 * x][2 * y]} << 24 | uint32_t{screen[2 * x + 1][2 * y]} << 16 |
           uint32_t{screen[2 * x][2 * y + 1]} << 8 | screen[2 * x + 1][2 * y + 1];
}
