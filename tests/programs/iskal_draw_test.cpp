// The Draw command as a user meets it: the tracer runs on a pseudo-terminal,
// loads a field file, draws it into an image data file, and waits for a key
// before it shows the menu again; a key pressed during the drawing stops it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "field/field.h"
#include "files/byte_order.h"
#include "kit/kit.h"
#include "pipeline/pass_order.h"
#include "pipeline/primary_ray.h"
#include "testing/byte_file.h"
#include "testing/kitty_frames.h"
#include "testing/open_files.h"
#include "testing/program_text.h"
#include "testing/pty_session.h"
#include "testing/stand_ins.h"
#include "testing/temp_dir.h"
#include "trace/trace.h"

namespace {

using Bytes = std::vector<uint8_t>;

// How long a step may take: one drawing of a picture, on a slow machine.
constexpr int STEP_MS = 120000;
// How long a key may take to stop a drawing, on a loaded machine: far less
// than the pixel of minutes below, far more than the period of the key test.
constexpr int STOP_MS = 10000;

// Whether the process sleeps; while it draws, it does not.
bool sleeping(pid_t pid) {
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

Bytes pixel_at(const Bytes& file, int x, int y) {
    std::size_t at = 256 + 3 * (static_cast<std::size_t>(y) * 320 + x);
    if (at + 3 > file.size()) return {};
    return Bytes(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 3);
}

// The two records, byte by byte: a glowing sphere of radius 500 at the
// origin, luminance (200, 100, 50), and behind it the glowing plane z = 0,
// luminance (100, 150, 250). Neither diffuses or reflects.
Bytes scene_file() {
    Bytes sphere(68, 0), plane(68, 0);
    put_le16(sphere.data(), 1);                        // kind: sphere
    put_le64(sphere.data() + 26, 0x407F400000000000);  // radius 500.0
    put_le16(sphere.data() + 62, 200);
    put_le16(sphere.data() + 64, 100);
    put_le16(sphere.data() + 66, 50);
    put_le16(plane.data(), 2);                        // kind: plane
    put_le64(plane.data() + 18, 0x3FF0000000000000);  // normal (0, 0, 1.0)
    put_le16(plane.data() + 62, 100);
    put_le16(plane.data() + 64, 150);
    put_le16(plane.data() + 66, 250);
    Bytes file(sphere);
    file.resize(2 * 68);
    std::copy(plane.begin(), plane.end(), file.begin() + 68);
    return file;
}

// Two mirror planes 2 apart, z = 1999 and z = 2001, with every primary ray
// starting between them: each is reflected some 5000 times before its path
// is longer than 10000, so a pixel takes a long time. Both reflect 50 % and
// glow with 100, so every pixel comes out bright.
Bytes mirrors_file() {
    Bytes file(2 * 68, 0);
    const uint64_t z[2] = {0x409F3C0000000000, 0x409F440000000000};  // 1999.0, 2001.0
    for (int i = 0; i < 2; ++i) {
        uint8_t* plane = file.data() + 68 * i;
        put_le16(plane, 2);
        put_le64(plane + 18, 0x3FF0000000000000);  // normal (0, 0, 1.0)
        put_le64(plane + 42, z[i]);                // point (0, 0, z)
        for (int c = 0; c < 3; ++c) {
            put_le16(plane + 50 + 2 * c, 50);   // reflectivity
            put_le16(plane + 62 + 2 * c, 100);  // luminance
        }
    }
    return file;
}

// Two half-reflecting planes 1e-5 apart along x, both through the line
// x + y = -25 of the view plane z = 2000 and inclined to it (normal
// (1, 1, -1)), glowing with (100, 150, 200). Every primary ray runs toward
// them and shows the nearer one's glow, or starts beyond them and sees
// nothing, but one: pixel (316, 0), the 80th of the pass order, starts on
// the nearer plane itself and runs between the two, reflected about a
// billion times, 1.07e-5 apart, before its path reaches 10000. It alone
// takes minutes.
Bytes two_planes_file() {
    Bytes file(2 * 68, 0);
    const double x[2] = {975.0, 975.0 + 1e-5};  // the point (x, -1000, 2000)
    for (int i = 0; i < 2; ++i) {
        uint8_t* plane = file.data() + 68 * i;
        put_le16(plane, 2);
        const double geometry[6] = {1.0, 1.0, -1.0, x[i], -1000.0, 2000.0};
        for (int k = 0; k < 6; ++k)
            put_le64(plane + 2 + 8 * k, std::bit_cast<uint64_t>(geometry[k]));
        for (int c = 0; c < 3; ++c) put_le16(plane + 50 + 2 * c, 50);  // reflectivity
        put_le16(plane + 62, 100);                                     // luminance
        put_le16(plane + 64, 150);
        put_le16(plane + 66, 200);
    }
    return file;
}

// The pixels of the pass order, each with what the tracer gives for it.
struct PassPixel {
    int x, y;
    Bytes rgb;
};

std::vector<PassPixel> pass_pixels(const Bytes& field, int count) {
    std::vector<FieldObject> objects(field.size() / 68);
    std::memcpy(objects.data(), field.data(), field.size());  // the record is its file image
    std::vector<PassPixel> pixels;
    visit_passes(
        320, 175, [&] { return static_cast<int>(pixels.size()) >= count; },
        [&](int16_t x, int16_t y) {
            const PrimaryRay ray = primary_ray(x, y, 320, 175);
            const Rgb c = trace_ray(ray.origin, ray.direction, objects.data(),
                                    static_cast<int16_t>(objects.size()), PRIMARY_PATH_LIMIT);
            pixels.push_back({x,
                              y,
                              {static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                               static_cast<uint8_t>(c.blue)}});
        });
    return pixels;
}

// The tracer on its terminal, with a field loaded by R from field.fld and
// the Draw command's question answered with y: it draws into picture.img.
struct Session {
    const TempDir temp;
    const std::string dir = temp.path();
    std::string out_file = dir + "/out";
    std::string image = dir + "/picture.img";
    PtySession s;

    // What the tracer has printed on standard output so far.
    std::string printed() const { return read_text(out_file); }
    std::function<bool()> has_printed(const std::string& text) const {
        return [this, text] { return printed().find(text) != std::string::npos; };
    }
};

// The text on standard output from the first menu to the name prompt.
const std::string DRAW_DIALOGUE = output_turn(0) + "Filename? 2 objects read from field.fld.\n" +
                                  output_turn(2) + DRAW_QUESTION + "\n" + DATA_FILE_PROMPT;

// env: variables set for the tracer, as PtyOptions has them.
void start_drawing(Session& t, const Bytes& field, std::vector<std::string> env = {}) {
    write_bytes(t.dir + "/field.fld", field);
    const std::string answers = "field.fld\npicture.img\n";
    write_text(t.dir + "/answers", answers);
    t.s = pty_start({.argv = {ISKAL_PROGRAM},
                     .stdin_file = t.dir + "/answers",
                     .stdout_file = t.out_file,
                     .directory = t.dir,
                     .env = std::move(env)});
    ASSERT_TRUE(pty_send_key(t.s, "y"));
    ASSERT_TRUE(pty_wait_until(t.s, t.has_printed(status_and_menu(0)), STEP_MS));
    ASSERT_TRUE(pty_send_key(t.s, "r"));
    ASSERT_TRUE(pty_wait_until(t.s, t.has_printed(status_and_menu(2)), STEP_MS));
    ASSERT_TRUE(pty_send_key(t.s, "d"));
    ASSERT_TRUE(pty_wait_until(t.s, t.has_printed(DRAW_QUESTION), STEP_MS));
    ASSERT_TRUE(pty_send_key(t.s, "y"));
}

// Waits until the tracer sleeps for good with its data file closed: it is
// waiting for a key. (While it draws, its main thread may sleep too, in a
// wait for the tracers; the file is open until the drawing ends.)
void expect_waiting_for_a_key(Session& t) {
    ASSERT_TRUE(pty_wait_until(
        t.s,
        [&] {
            if (!sleeping(t.s.pid) || holds_open(t.s.pid, t.image)) return false;
            pty_drain(t.s, 50, 50);
            return sleeping(t.s.pid);
        },
        STEP_MS));
    EXPECT_EQ(pty_modes(t.s).c_lflag & ICANON, 0u);  // for a single key
    EXPECT_EQ(t.printed(), t.printed().substr(0, t.printed().find(DRAW_DIALOGUE)) + DRAW_DIALOGUE);
}

// Presses a key to leave the picture, then X.
void expect_menu_after_a_key(Session& t) {
    pty_send(t.s, " ");
    ASSERT_TRUE(pty_wait_until(t.s, t.has_printed(DRAW_DIALOGUE + status_and_menu(2)), 10000));
    ASSERT_TRUE(pty_send_key(t.s, "x"));
    int status = pty_wait(t.s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pty_close(t.s);
    const std::string text = t.printed();
    EXPECT_EQ(text.substr(text.find(DISPLAY_QUESTION)),
              DISPLAY_QUESTION + "\n\n\n" + DRAW_DIALOGUE + output_turn(2));
}

TEST(Draw, LoadedFieldDrawnIntoADataFile) {
    Session t;
    start_drawing(t, scene_file());
    // Pixel (319, 171) is the last one drawn; then the tracer waits.
    const Bytes last = {0x43, 0x64, 0xA8};
    ASSERT_TRUE(pty_wait_until(
        t.s, [&] { return pixel_at(read_bytes(t.image), 319, 171) == last; }, STEP_MS));
    expect_waiting_for_a_key(t);
    expect_menu_after_a_key(t);

    const Bytes file = read_bytes(t.image);
    ASSERT_EQ(file.size(), 168256u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{0x5C, 0x01, 0x40, 0x01, 0xAF, 0x00}));
    const struct {
        const char* name;
        int x, y;
        Bytes rgb;
    } cases[] = {
        // The sphere head-on: the ray meets it about 1500 from the view
        // plane, where attenuation divides by (1 + 0.0001035535 x 1500)^2 =
        // 1.3348: 200, 100, 50 become 149.8, 74.9, 37.5.
        {"sphere, just below the center", 160, 87, {149, 74, 37}},
        {"sphere, just above the center", 160, 88, {149, 74, 37}},
        // The plane at the bottom edge: the direction (0, -0.25, -1) is
        // 1.030776 long, the plane 2000 away along z, so 2061.55 away; the
        // factor 1.4725 gives 67.9, 101.9, 169.8.
        {"plane, bottom middle", 160, 0, {67, 101, 169}},
        // The corner: 2000 x sqrt(1.125) = 2121.32, factor 1.4876: 67.2,
        // 100.8, 168.06.
        {"plane, bottom-left corner", 0, 0, {67, 100, 168}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixel_at(file, c.x, c.y), c.rgb);
    }
    // No pixel was left out: every one lies on the sphere or the plane.
    for (int y = 0; y < 175; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_NE(pixel_at(file, x, y), (Bytes{0, 0, 0})) << x << ", " << y;
        }
    }
}

TEST(Draw, KeyDuringTheDrawingStopsIt) {
    Session t;
    start_drawing(t, mirrors_file());
    // A key as soon as the first pixel is in the file.
    ASSERT_TRUE(pty_wait_until(
        t.s,
        [&] {
            const Bytes first = pixel_at(read_bytes(t.image), 0, 0);
            return first.size() == 3 && first != Bytes{0, 0, 0};
        },
        STEP_MS));
    pty_send(t.s, "q");
    // The key is taken and dropped; the picture waits for one more.
    expect_waiting_for_a_key(t);
    const Bytes file = read_bytes(t.image);
    expect_menu_after_a_key(t);

    // The pixels drawn are the first ones of the pass order, all others
    // zero: the drawing stopped between two pixels, long before the end.
    ASSERT_EQ(file.size(), 168256u);
    long drawn = 0;
    bool stopped = false;
    for (int p = 0; p < 4; ++p) {
        for (int q = 0; q < 4; ++q) {
            for (int y = p; y < 175; y += 4) {
                for (int x = q; x < 320; x += 4) {
                    const bool black = pixel_at(file, x, y) == Bytes{0, 0, 0};
                    if (!black) {
                        ASSERT_FALSE(stopped) << "pixel (" << x << ", " << y << ") after the stop";
                        ++drawn;
                    }
                    stopped = stopped || black;
                }
            }
        }
    }
    EXPECT_GE(drawn, 1);
    EXPECT_LT(drawn, 3520);
}

TEST(Draw, KeyStopsAPixelThatTakesMinutes) {
    const Bytes field = two_planes_file();
    // The 79 pixels before the long one; none is black.
    const std::vector<PassPixel> before = pass_pixels(field, 79);
    for (const PassPixel& p : before) ASSERT_NE(p.rgb, (Bytes{0, 0, 0})) << p.x << ", " << p.y;

    Session t;
    start_drawing(t, field);
    // The last pixel before the long one is in the file: the drawing waits
    // for (316, 0) now. A key then ends it long before that pixel could.
    ASSERT_TRUE(pty_wait_until(
        t.s, [&] { return pixel_at(read_bytes(t.image), 312, 0) == before.back().rgb; }, STEP_MS));
    const auto sent = std::chrono::steady_clock::now();
    pty_send(t.s, "q");
    ASSERT_TRUE(pty_wait_until(
        t.s, [&] { return !holds_open(t.s.pid, t.image); }, STOP_MS));
    const auto stopped_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - sent);
    RecordProperty("stopped_after_ms", static_cast<int>(stopped_ms.count()));
    expect_waiting_for_a_key(t);
    const Bytes file = read_bytes(t.image);
    expect_menu_after_a_key(t);

    // The file holds the pixels before the one given up, and zeros.
    ASSERT_EQ(file.size(), 168256u);
    Bytes expected(file.size(), 0);
    std::copy(file.begin(), file.begin() + 256, expected.begin());
    for (const PassPixel& p : before) {
        std::copy(p.rgb.begin(), p.rgb.end(), expected.begin() + 256 + 3 * (p.y * 320 + p.x));
    }
    EXPECT_TRUE(file == expected);
}

// Another program cuts the data file short while the drawing waits on a
// long pixel: the tracer goes on, reports the failed write once the
// picture is left, and keeps its field.
TEST(Draw, AFileCutShortByAnotherProgramIsReportedAndTheFieldKept) {
    const Bytes field = two_planes_file();
    const std::vector<PassPixel> before = pass_pixels(field, 79);
    Session t;
    start_drawing(t, field);
    ASSERT_TRUE(pty_wait_until(
        t.s, [&] { return pixel_at(read_bytes(t.image), 312, 0) == before.back().rgb; }, STEP_MS));
    ASSERT_EQ(truncate(t.image.c_str(), 0), 0);
    pty_send(t.s, "q");
    expect_waiting_for_a_key(t);
    pty_send(t.s, " ");
    ASSERT_TRUE(pty_wait_until(
        t.s, t.has_printed(DRAW_DIALOGUE + "Error writing to file.\n" + status_and_menu(2)), 10000))
        << t.printed();
    ASSERT_TRUE(pty_send_key(t.s, "x"));
    const int status = pty_wait(t.s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pty_close(t.s);
}

TEST(Draw, ThePixelsBeforeOneThatTakesMinutesAreShownWhileItIsTraced) {
    // The screen as the 79 pixels before the long one leave it.
    const Bytes field = two_planes_file();
    const std::vector<PassPixel> before = pass_pixels(field, 79);
    auto kit = std::make_unique<FrameKit>();
    {
        enter_graphics(*kit);
        for (const PassPixel& p : before) {
            plot_cell(*kit, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), p.rgb[0],
                      p.rgb[1], p.rgb[2]);
        }
    }
    std::vector<uint8_t> expected(KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT * 3);
    frame_rgb(kit->frame, 3, expected.data());

    // A kitty terminal: every frame is the whole screen, exactly.
    Session t;
    start_drawing(t, field, {"KITTY_WINDOW_ID=1"});
    ASSERT_TRUE(pty_expect(t.s, "\x1b[c", STEP_MS));
    pty_send(t.s, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
    // However few cells those pixels changed since the frame before, they
    // are shown while the long one is traced: before the key.
    bool shown = false;
    while (!shown && pty_expect(t.s, "\x1b[?2026l", STEP_MS)) {
        shown = kitty_frame_rgb(t.s.output.substr(t.s.output.rfind("\x1b[?2026h"))) == expected;
    }
    ASSERT_TRUE(shown);
    pty_send(t.s, "q");
    ASSERT_TRUE(pty_wait_until(
        t.s, [&] { return !holds_open(t.s.pid, t.image); }, STOP_MS));
    expect_waiting_for_a_key(t);
    expect_menu_after_a_key(t);
}

}  // namespace
