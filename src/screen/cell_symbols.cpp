#include "screen/cell_symbols.h"

namespace {

// The symbol covering the grid rectangle [x0, x1) x [y0, y1).
CellSymbol block(uint32_t code, int x0, int x1, int y0, int y1) {
    CellSymbol s;
    s.code = code;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) s.rows[y] |= static_cast<uint8_t>(1u << x);
    }
    return s;
}

// The quadrants and sextants as bits of a 2-wide, n-high grid of parts,
// bit 0 the top left, then left to right and downwards.
CellSymbol parts(uint32_t code, unsigned bits, int high) {
    CellSymbol s;
    s.code = code;
    const int part_height = SYMBOL_GRID_ROWS / high, part_width = SYMBOL_GRID_COLUMNS / 2;
    for (int p = 0; p < 2 * high; ++p) {
        if (((bits >> p) & 1) == 0) continue;
        const int x0 = (p % 2) * part_width, y0 = (p / 2) * part_height;
        for (int y = y0; y < y0 + part_height; ++y) {
            for (int x = x0; x < x0 + part_width; ++x) s.rows[y] |= static_cast<uint8_t>(1u << x);
        }
    }
    return s;
}

constexpr int G = SYMBOL_GRID_COLUMNS, H = SYMBOL_GRID_ROWS;

void add_halves(std::vector<CellSymbol>& out) {
    out.push_back(block(0x2588, 0, G, 0, H));      // full block
    out.push_back(block(0x2580, 0, G, 0, H / 2));  // upper half
    out.push_back(block(0x2584, 0, G, H / 2, H));  // lower half
    out.push_back(block(0x258C, 0, G / 2, 0, H));  // left half
    out.push_back(block(0x2590, G / 2, G, 0, H));  // right half
}

void add_quadrants(std::vector<CellSymbol>& out) {
    // U+2596 to U+259F, as bits of the quadrants (1 top left, 2 top right,
    // 4 bottom left, 8 bottom right).
    constexpr unsigned QUADRANTS[10] = {4,         8,         1, 1 | 4 | 8, 1 | 8,
                                        1 | 2 | 4, 1 | 2 | 8, 2, 2 | 4,     2 | 4 | 8};
    for (int i = 0; i < 10; ++i) out.push_back(parts(0x2596 + i, QUADRANTS[i], 2));
}

void add_eighths(std::vector<CellSymbol>& out) {
    const int eighth = H / 8;
    for (int k = 1; k <= 7; ++k) {
        if (k == 4) continue;                                       // the halves
        out.push_back(block(0x2580 + k, 0, G, H - k * eighth, H));  // lower k eighths
        out.push_back(block(0x2590 - k, 0, k, 0, H));               // left k eighths
    }
    out.push_back(block(0x2594, 0, G, 0, eighth));  // upper one eighth
    out.push_back(block(0x2595, G - 1, G, 0, H));   // right one eighth
}

void add_sextants(std::vector<CellSymbol>& out) {
    // U+1FB00 on: every pattern of the 2 x 3 parts but none, all, and the
    // left and right columns (the half blocks), in the order of their bits.
    uint32_t code = 0x1FB00;
    for (unsigned bits = 1; bits < 63; ++bits) {
        if (bits == 21 || bits == 42) continue;
        out.push_back(parts(code++, bits, 3));
    }
}

}  // namespace

const char* symbol_set_name(SymbolSet set) {
    switch (set) {
        case SymbolSet::SPACE:
            return "space";
        case SymbolSet::HALVES:
            return "halves";
        case SymbolSet::QUADRANTS:
            return "quadrants";
        case SymbolSet::EIGHTHS:
            return "eighths";
        case SymbolSet::SEXTANTS:
            return "sextants";
    }
    return "?";
}

std::vector<CellSymbol> symbol_set_symbols(SymbolSet set) {
    std::vector<CellSymbol> out{CellSymbol{}};
    if (set == SymbolSet::SPACE) return out;
    add_halves(out);
    if (set == SymbolSet::HALVES) return out;
    add_quadrants(out);
    if (set == SymbolSet::QUADRANTS) return out;
    add_eighths(out);
    if (set == SymbolSet::EIGHTHS) return out;
    add_sextants(out);
    return out;
}

CellSymbol cell_symbol(uint32_t code, bool& found) {
    static const std::vector<CellSymbol> all = symbol_set_symbols(SymbolSet::SEXTANTS);
    for (const CellSymbol& s : all) {
        if (s.code == code) {
            found = true;
            return s;
        }
    }
    found = false;
    return CellSymbol{};
}

void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
