#include "iskalview/view.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "image_file/image_file.h"
#include "iskalview/scene_watch.h"
#include "kit/kit.h"
#include "pipeline/frame_tracer.h"
#include "png/picture.h"
#include "png/png_bytes.h"
#include "scene_check/scene_warnings.h"
#include "screen/screen.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"

namespace {

constexpr int KEY_ESCAPE = 0x1B;
// Pixels between two looks at the clock while drawing, and how long the
// keyboard's answer and the screen's turn may wait: a look at the keyboard
// is a system call, several pixels' worth.
constexpr int PIXELS_PER_LOOK = 256;
constexpr long KEY_LOOK_NS = 1000000;

long now_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000L + ts.tv_nsec;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the keys asked for, in or between drawings.
struct Requests {
    bool quit = false;
    bool redraw = false;
    bool save = false;
    bool switch_look = false;  // i
};

// An escape sequence (an arrow, a function key) is one key that begins with
// Escape; only Escape alone ends the view. Its bytes come together.
void skip_sequence() {
    if (!key_waiting()) return;
    const int second = key_read();
    if (second != '[' && second != 'O') return;
    while (key_waiting()) {
        const int c = key_read();
        if (second == 'O' || (c >= 0x40 && c <= 0x7E)) return;
    }
}

// Takes the keys waiting; anything but the five commands is dropped.
void take_keys(Requests& requests) {
    while (!requests.quit && key_waiting()) {
        const int key = key_read();
        switch (key) {
            case KEY_NONE:  // the terminal is gone
            case 'q':
                requests.quit = true;
                break;
            case KEY_ESCAPE:
                if (key_waiting()) {
                    skip_sequence();
                } else {
                    requests.quit = true;
                }
                break;
            case 'r':
                requests.redraw = true;
                break;
            case 's':
                requests.save = true;
                break;
            case 'i':
                requests.switch_look = true;
                break;
            default:
                break;
        }
    }
}

// The view's state: the scene last read, the picture last drawn.
struct View {
    std::string path;
    std::string name;  // for the status line
    FrameKit* kit = nullptr;
    SceneWatch* watch = nullptr;
    uint64_t changes_seen = 0;
    Requests requests;

    SceneRead scene;
    // The last complete picture's colours, image pixel (x, y) at
    // y * IMAGE_WIDTH + x, and whether there is one.
    std::vector<Rgb> colours = std::vector<Rgb>(IMAGE_WIDTH * IMAGE_HEIGHT);
    bool drawn = false;
    bool screen_is_drawn = false;  // the screen shows exactly colours
    double trace_ms = 0;
    bool own_colours = false;  // the picture in its own colours (i), not the screen's cells
    std::string note;          // what the last `s` or `i` did
};

void show_status(const View& view) {
    std::string line;
    if (!view.scene.good) {
        line = printable(view.scene.fault);
    } else if (view.drawn) {
        line = status_of_drawing(view.name, view.scene.objects.size(), view.trace_ms);
    } else {
        line = view.name + ": drawing";
    }
    // What `s` did, before the warnings: the line is cut to the window.
    if (!view.note.empty()) line += "  " + view.note;
    if (view.scene.good) {
        // The first warning in full, and how many follow it.
        if (!view.scene.warnings.empty()) {
            line += "  " + printable(view.scene.warnings.front());
            if (view.scene.warnings.size() > 1) {
                line += " (and " + std::to_string(view.scene.warnings.size() - 1) + " more)";
            }
        }
    }
    screen_set_status(line);
}

bool interrupted(const View& view) {
    return view.requests.quit || view.requests.redraw ||
           scene_watch_changes(view.watch) != view.changes_seen;
}

bool stop_inside(void* data) { return interrupted(*static_cast<View*>(data)); }

// Draws the scene over what the screen shows, in pass order, until a key
// or a change of the file stops it.
void draw(View& view) {
    FrameKit& kit = *view.kit;
    std::vector<Rgb> colours(IMAGE_WIDTH * IMAGE_HEIGHT);
    const FrameJob job{view.scene.objects.data(), static_cast<int16_t>(view.scene.objects.size()),
                       IMAGE_WIDTH, IMAGE_HEIGHT};
    int32_t until_look = 0;
    long last_look = 0;
    view.screen_is_drawn = false;
    const long start = now_ns();
    const int32_t taken = frame_run(
        job, frame_tracer_threads(),
        [&] {
            if (--until_look <= 0) {
                until_look = PIXELS_PER_LOOK;
                const long now = now_ns();
                if (now - last_look >= KEY_LOOK_NS) {
                    last_look = now;
                    kit_pause(kit);
                    take_keys(view.requests);
                }
            }
            return interrupted(view);
        },
        {stop_inside, &view},
        [&](int16_t x, int16_t y, Rgb colour) {
            colours[static_cast<std::size_t>(y) * IMAGE_WIDTH + x] = colour;
            plot_cell(kit, x, y, colour.red, colour.green, colour.blue);
        });
    if (taken == IMAGE_WIDTH * IMAGE_HEIGHT) {
        view.trace_ms = static_cast<double>(now_ns() - start) / 1e6;
        view.colours = std::move(colours);
        view.drawn = true;
        view.screen_is_drawn = true;
    }
}

// The last complete picture back on the screen, over a drawing given up.
void draw_last_picture(View& view) {
    if (!view.drawn || view.screen_is_drawn) return;
    for (int16_t y = 0; y < IMAGE_HEIGHT; ++y) {
        for (int16_t x = 0; x < IMAGE_WIDTH; ++x) {
            const Rgb c = view.colours[static_cast<std::size_t>(y) * IMAGE_WIDTH + x];
            plot_cell(*view.kit, x, y, c.red, c.green, c.blue);
        }
    }
    view.screen_is_drawn = true;
}

// The last complete picture in its own colours, as the image data file
// would store it (the low eight bits of each channel), in place of the
// screen's cells; or the cells again.
void show_look(const View& view) {
    if (!view.own_colours || !view.drawn) {
        screen_set_picture(nullptr, 0, 0);
        return;
    }
    std::vector<uint8_t> rgb(static_cast<std::size_t>(IMAGE_WIDTH) * IMAGE_HEIGHT * 3);
    for (std::size_t i = 0; i < view.colours.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(view.colours[i].red);
        rgb[3 * i + 1] = static_cast<uint8_t>(view.colours[i].green);
        rgb[3 * i + 2] = static_cast<uint8_t>(view.colours[i].blue);
    }
    screen_set_picture(rgb.data(), IMAGE_WIDTH, IMAGE_HEIGHT);
}

// `i`: the image's own colours or the screen's, where the terminal shows
// pictures or 24-bit colour.
void switch_look(View& view) {
    view.requests.switch_look = false;
    if (!screen_shows_pictures()) {
        view.note = "i: this terminal shows the screen's sixteen colours only";
        return;
    }
    view.own_colours = !view.own_colours;
    view.note = view.own_colours ? "i: the image's own colours" : "i: the screen's colours";
    if (!view.own_colours) draw_last_picture(view);
    show_look(view);
    kit_show(*view.kit);
}

// `s`: the screen's PNG at 4:3 beside the scene, as iskalrender --screen
// --aspect writes it.
void save_picture(View& view) {
    view.requests.save = false;
    if (!view.scene.good || !view.drawn) {
        view.note = "s: nothing to write until the scene reads";
        return;
    }
    std::vector<uint8_t> image = image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT);
    for (int16_t y = 0; y < IMAGE_HEIGHT; ++y) {
        for (int16_t x = 0; x < IMAGE_WIDTH; ++x) {
            image_file_put_pixel_bytes(image, x, y,
                                       view.colours[static_cast<std::size_t>(y) * IMAGE_WIDTH + x]);
        }
    }
    const std::string name = picture_name(view.path);
    const std::string shown = printable(base_name(name));
    ImageFile* file = nullptr;
    std::vector<uint8_t> bytes;
    bool made = image_file_open_bytes(image.data(), image.size(), &file) == IMAGE_FILE_OK;
    if (made) {
        const Picture picture = picture_at_four_thirds(picture_from_screen(file));
        image_file_close(file);
        made = png_bytes(picture, &bytes);
    }
    int error = 0;
    if (!made) {
        view.note = "s: cannot make the PNG";
    } else if (write_whole_output(name.c_str(), bytes.data(), bytes.size(), &error) !=
               OUTPUT_FILE_OK) {
        view.note = "s: cannot write " + shown + ": " + std::strerror(error);
    } else {
        view.note = "wrote " + shown;
    }
}

// Reads the scene again; a scene that reads is drawn, one that does not
// leaves the last picture on the screen.
void read_and_draw(View& view) {
    view.changes_seen = scene_watch_changes(view.watch);
    view.requests.redraw = false;
    SceneRead scene = read_scene(view.path);
    if (!scene.good) {
        view.scene.good = false;
        view.scene.fault = scene.fault;
        draw_last_picture(view);
        show_status(view);
        return;
    }
    view.scene = std::move(scene);
    view.note.clear();
    show_status(view);
    draw(view);
    // The picture first, then the line that tells of it: once the line is
    // on the terminal, so is the picture.
    if (view.own_colours && view.screen_is_drawn) show_look(view);
    kit_show(*view.kit);
    show_status(view);
}

// Waits for a key or a change of the file.
void wait_for_news(View& view) {
    kit_show(*view.kit);
    struct pollfd fds[2] = {{terminal_fd(), POLLIN, 0}, {scene_watch_fd(view.watch), POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0) return;
    if ((fds[1].revents & POLLIN) != 0) scene_watch_drain(view.watch);
    // The terminal hung up: there is no one left to look.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) view.requests.quit = true;
}

}  // namespace

std::vector<std::string> view_warnings(const SceneContents& scene, const std::string& path) {
    std::vector<std::string> warnings;
    if (scene.objects.size() > static_cast<std::size_t>(FIELD_CAPACITY)) {
        warnings.push_back(path + ": warning: " + std::to_string(scene.objects.size()) +
                           " objects; the first " + std::to_string(FIELD_CAPACITY) +
                           " are traced, as R reads them into an empty field");
    }
    // What txt2fld and iskalrender say of the scene, in their words.
    for (const SceneWarning& warning :
         scene_warnings(scene.objects.data(), scene.objects.size(), scene.text.places)) {
        warnings.push_back(scene_warning_line(warning, path, scene.text.places));
    }
    return warnings;
}

SceneRead read_scene(const std::string& path) {
    SceneRead read;
    std::string bytes;
    int error = 0;
    switch (read_scene_bytes(path.c_str(), &bytes, &error)) {
        case SCENE_FILE_OK:
            break;
        case SCENE_FILE_TOO_LARGE:
            read.fault = path + ": holds more than " + std::to_string(SCENE_FILE_MOST_BYTES >> 20) +
                         " MiB: no scene";
            return read;
        default:
            read.fault = path + ": cannot read: " + std::strerror(error);
            return read;
    }
    SceneContents scene = scene_from_bytes(bytes);
    switch (scene.status) {
        case SCENE_FILE_OK:
            break;
        case SCENE_FILE_BAD_TEXT:
            read.fault = path + ":" + std::to_string(scene.text.line) + ":" +
                         std::to_string(scene.text.column) + ": " + scene.text.message;
            return read;
        case SCENE_FILE_PART_RECORD:
            read.fault = path + ": neither a scene text nor a field file of whole 68-byte records";
            return read;
        default:
            read.fault = path + ": cannot read";
            return read;
    }
    read.warnings = view_warnings(scene, path);
    if (scene.objects.size() > static_cast<std::size_t>(FIELD_CAPACITY)) {
        scene.objects.resize(FIELD_CAPACITY);
    }
    read.objects = std::move(scene.objects);
    read.good = true;
    return read;
}

std::string picture_name(const std::string& scene_path) {
    const std::size_t slash = scene_path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = scene_path.rfind('.');
    // A dot that begins the name (".scene") is no extension.
    if (dot == std::string::npos || dot <= start) return scene_path + ".png";
    return scene_path.substr(0, dot) + ".png";
}

std::string printable(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return shown;
}

std::string status_of_drawing(const std::string& name, std::size_t objects, double trace_ms) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", trace_ms);
    return name + ": " + std::to_string(objects) + (objects == 1 ? " object" : " objects") +
           ", traced in " + time + " ms";
}

ViewStatus view_scene(const std::string& path) {
    static FrameKit kit(&terminal_screen());
    if (kit_check(kit, KIT_CHECK_ARGUMENT) != 0) {
        std::fprintf(stderr, "iskalview: this terminal shows no pictures (TERM=%s)\n",
                     std::getenv("TERM") != nullptr ? std::getenv("TERM") : "");
        return VIEW_NO_SCREEN;
    }
    int error = 0;
    SceneWatch* watch = scene_watch_start(path, &error);
    if (watch == nullptr) {
        std::fprintf(stderr, "iskalview: cannot follow %s: %s\n", path.c_str(),
                     std::strerror(error));
        return VIEW_NO_SCREEN;
    }
    View view;
    view.path = path;
    view.name = printable(path);
    view.kit = &kit;
    view.watch = watch;

    enter_graphics(kit);
    read_and_draw(view);
    while (!view.requests.quit) {
        take_keys(view.requests);
        if (view.requests.quit) break;
        if (view.requests.redraw || scene_watch_changes(watch) != view.changes_seen) {
            read_and_draw(view);
            continue;
        }
        if (view.requests.save) {
            save_picture(view);
            show_status(view);
            continue;
        }
        if (view.requests.switch_look) {
            switch_look(view);
            show_status(view);
            continue;
        }
        wait_for_news(view);
    }
    leave_graphics(kit);
    scene_watch_stop(watch);
    return VIEW_ENDED;
}
