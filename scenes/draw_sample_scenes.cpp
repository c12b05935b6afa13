// Draws sample scenes into their pictures: draw_sample_scenes DIR NAME...
//
// For each NAME it reads the field file DIR/NAME.fld, draws it with the D
// command's draw_field into an image data file, and converts that with
// iskal2png's code into DIR/NAME.png (the image) and DIR/NAME-screen.png
// (the screen as the viewer shows it). The tracer's own code does the work,
// with the answers given here and the screen kept in memory;
// tests/iskal_scenes_test.cpp checks that the tracer program, driven at a
// terminal, draws exactly these pictures.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "display/display.h"
#include "field/field.h"
#include "field/field_file.h"
#include "image_file/image_file.h"
#include "kit/kit.h"
#include "png/picture.h"
#include "png/png_file.h"
#include "render/render.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"

namespace {

// Answers the Draw command's question with y; after that no key comes, so
// the drawing runs to its end and the wait for a key returns at once.
struct AnswerYes final : KeySource {
    bool asked = false;
    int read(bool) override {
        if (asked) return KEY_NONE;
        asked = true;
        return 'y';
    }
    bool waiting() override { return false; }
    void put_char(char c) override { std::fputc(c, stdout); }
};

bool save(const std::string& data, const std::string& png, bool screen) {
    ImageFile* file = nullptr;
    if (image_file_open(data.c_str(), &file) != IMAGE_FILE_OK) {
        std::fprintf(stderr, "draw_sample_scenes: cannot read %s\n", data.c_str());
        return false;
    }
    Picture picture;
    bool ok = true;
    if (screen) {
        picture = picture_from_screen(file);
    } else {
        ok = picture_from_samples(file, &picture) == PICTURE_OK;
    }
    image_file_close(file);
    ok = ok && save_png(png.c_str(), picture) == PNG_FILE_OK;
    if (!ok) std::fprintf(stderr, "draw_sample_scenes: cannot write %s\n", png.c_str());
    return ok;
}

bool draw_scene(const std::string& dir, const std::string& name) {
    Field field{};
    const std::string scene = dir + "/" + name + ".fld";
    const FieldFileContents read = read_field_file(scene.c_str(), field.slots, FIELD_CAPACITY);
    if (read.status != FIELD_FILE_OK || read.count == 0) {
        std::fprintf(stderr, "draw_sample_scenes: cannot read %s\n", scene.c_str());
        return false;
    }
    field.object_count = static_cast<int16_t>(read.count);

    const std::string data = dir + "/." + name + ".dat";
    AnswerStream data_name = answer_stream_from_text(data);
    AnswerYes keys;
    // The screen is not needed: the pictures are made from the data file.
    auto kit = std::make_unique<FrameKit>();
    KeySource* previous_keys = key_source_install(&keys);
    KitBackend* previous_kit = kit_backend_install(kit.get());
    draw_field(field.slots, field.object_count, IMAGE_WIDTH, IMAGE_HEIGHT, data_name);
    kit_backend_install(previous_kit);
    key_source_install(previous_keys);
    console_print("\n");

    const bool ok = save(data, dir + "/" + name + ".png", false) &&
                    save(data, dir + "/" + name + "-screen.png", true);
    unlink(data.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_sample_scenes DIR NAME...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i) ok = draw_scene(argv[1], argv[i]) && ok;
    return ok ? 0 : 1;
}
