// Measures the symbol sets: every sample scene's screen picture drawn as
// symbols in each colour depth and each set, read back, and compared with
// the picture. Prints, for each depth and set, the mean error of the
// pixels and of the picture seen from nearer and further (the means of
// 4 x 4 and 8 x 8 pixels),
// in per cent of full scale, over the scenes and two terminal sizes.
//
//   screen_symbol_sets [FOLDER]
//
// FOLDER: also write each scene's drawings there as PPM pictures, to look at.
#include <chafa.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screen/cell_symbols.h"
#include "screen/frame_encoder.h"
#include "testing/read_png.h"
#include "testing/symbol_cells.h"

namespace {

const char* const SCENES[] = {"chrome", "crowd",  "eclipse", "glow",
                              "lights", "mirror", "mirrors", "shadow"};

struct Error {
    double pixels = 0;  // mean absolute difference of the channels
    double near = 0;    // the same of the means of 4 x 4 pixels
    double afar = 0;    // ... and of 8 x 8 pixels
};

// The mean absolute difference of the means of size x size pixels.
double tile_error(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int size) {
    const int w = KIT_SCREEN_WIDTH, h = KIT_SCREEN_HEIGHT;
    double error = 0;
    int tiles = 0;
    for (int ty = 0; ty + size <= h; ty += size) {
        for (int tx = 0; tx + size <= w; tx += size, ++tiles) {
            for (int ch = 0; ch < 3; ++ch) {
                double sa = 0, sb = 0;
                for (int y = ty; y < ty + size; ++y) {
                    for (int x = tx; x < tx + size; ++x) {
                        sa += a[(y * w + x) * 3 + ch];
                        sb += b[(y * w + x) * 3 + ch];
                    }
                }
                error += std::abs(sa - sb) / (size * size);
            }
        }
    }
    return error / (tiles * 3) / 255 * 100;
}

Error compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Error e;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    e.pixels = sum / static_cast<double>(a.size()) / 255 * 100;
    e.near = tile_error(a, b, 4);
    e.afar = tile_error(a, b, 8);
    return e;
}

void write_ppm(const std::string& path, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    const char* folder = argc > 1 ? argv[1] : nullptr;
    chafa_set_n_threads(1);
    const ColourDepth depths[] = {ColourDepth::DIRECT, ColourDepth::INDEXED_256,
                                  ColourDepth::INDEXED_16, ColourDepth::CONSOLE};
    const SymbolSet sets[] = {SymbolSet::SPACE, SymbolSet::HALVES, SymbolSet::QUADRANTS,
                              SymbolSet::EIGHTHS, SymbolSet::SEXTANTS};
    // An 80 x 24 and a 160 x 50 terminal of 10 x 20 pixel cells.
    const Placement placements[] = {{9, 0, 62, 23, 620, 460}, {13, 0, 133, 49, 1330, 980}};
    std::vector<std::unique_ptr<KitFrame>> frames;
    std::vector<std::vector<uint8_t>> pictures;
    for (const char* scene : SCENES) {
        PngPixels png = read_png(std::string(SCENES_DIR) + "/" + scene + "-screen.png");
        auto frame = std::make_unique<KitFrame>();
        if (!png.ok || !frame_from_rgb(png.rgb, *frame)) {
            std::fprintf(stderr, "%s: not a screen picture\n", scene);
            return 1;
        }
        pictures.push_back(png.rgb);
        frames.push_back(std::move(frame));
    }
    std::printf("%-8s %-10s %8s %8s %8s %10s\n", "depth", "symbols", "pixels", "near", "afar",
                "bytes");
    for (ColourDepth depth : depths) {
        for (SymbolSet set : sets) {
            if (depth == ColourDepth::CONSOLE && set > SymbolSet::HALVES) continue;
            Error total;
            double bytes = 0;
            int n = 0;
            for (std::size_t s = 0; s < frames.size(); ++s) {
                for (const Placement& p : placements) {
                    FrameEncoder* e = frame_encoder_create(Encoding::SYMBOLS, depth, set);
                    std::string out;
                    frame_encoder_draw(e, *frames[s], p, out);
                    frame_encoder_destroy(e);
                    SymbolCells cells = read_symbol_cells(out, p.row, p.column, p.rows, p.columns);
                    if (!cells.error.empty()) {
                        std::fprintf(stderr, "%s: %s\n", SCENES[s], cells.error.c_str());
                        return 1;
                    }
                    std::vector<uint8_t> drawn = symbol_cells_rgb(cells);
                    Error e1 = compare(pictures[s], drawn);
                    total.pixels += e1.pixels;
                    total.near += e1.near;
                    total.afar += e1.afar;
                    bytes += static_cast<double>(out.size());
                    ++n;
                    if (folder != nullptr && &p == &placements[0]) {
                        write_ppm(std::string(folder) + "/" + SCENES[s] + "-" +
                                      colour_depth_name(depth) + "-" + symbol_set_name(set) +
                                      ".ppm",
                                  drawn);
                    }
                }
            }
            std::printf("%-8s %-10s %7.2f%% %7.2f%% %7.2f%% %10.0f\n", colour_depth_name(depth),
                        symbol_set_name(set), total.pixels / n, total.near / n, total.afar / n,
                        bytes / n);
        }
    }
    return 0;
}
