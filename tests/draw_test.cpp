// The Draw command as a user meets it: the tracer runs on a pseudo-terminal,
// loads a field file, draws it into an image data file and waits for a key
// before it shows the menu again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "tests/program_text.h"
#include "tests/pty_session.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string QUESTION = "Do you want to create a data file for this image? ";

Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Standard output from the status line to the command key: the ">" goes to
// the terminal, and the line end follows the key.
std::string menu(int objects) {
    std::string prompt = command_prompt(objects);
    return prompt.substr(0, prompt.size() - 1);
}

std::string turn(int objects) { return menu(objects) + "\n"; }

// Reads the terminal until done() holds, at most timeout_ms.
bool wait_until(PtySession& s, const std::function<bool()>& done, int timeout_ms = 120000) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (done()) return true;
        pty_drain(s, 20, 20);
    }
    return done();
}

// Whether the process sleeps, as it does only in a wait for input once it
// has drawn the last pixel.
bool sleeping(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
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

TEST(Draw, LoadedFieldDrawnIntoADataFile) {
    const std::string dir = make_temp_dir();
    write_bytes(dir + "/scene.fld", scene_file());
    const std::string answers = "scene.fld\npicture.img\n";
    write_bytes(dir + "/answers", Bytes(answers.begin(), answers.end()));
    const std::string out_file = dir + "/out";
    const std::string image = dir + "/picture.img";
    auto printed = [&](const std::string& text) {
        return [&, text] {
            const Bytes out = read_bytes(out_file);
            return std::string(out.begin(), out.end()).find(text) != std::string::npos;
        };
    };

    PtySession s = pty_start({.argv = {ISKAL_PROGRAM},
                              .stdin_file = dir + "/answers",
                              .stdout_file = out_file,
                              .directory = dir});
    ASSERT_TRUE(pty_send_key(s, "y"));
    ASSERT_TRUE(wait_until(s, printed(menu(0))));
    ASSERT_TRUE(pty_send_key(s, "r"));
    ASSERT_TRUE(wait_until(s, printed(menu(2))));
    ASSERT_TRUE(pty_send_key(s, "d"));
    ASSERT_TRUE(wait_until(s, printed(QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "y"));

    // Pixel (319, 171) is the last one drawn; then the tracer waits.
    const Bytes last = {0x43, 0x64, 0xA8};
    ASSERT_TRUE(wait_until(s, [&] { return pixel_at(read_bytes(image), 319, 171) == last; }));
    ASSERT_TRUE(wait_until(s, [&] {
        if (!sleeping(s.pid)) return false;
        pty_drain(s, 50, 50);
        return sleeping(s.pid);
    }));
    EXPECT_EQ(pty_modes(s).c_lflag & ICANON, 0u);  // waiting for a single key
    const std::string expected = turn(0) + "Filename? 2 objects read from scene.fld.\n" + turn(2) +
                                 QUESTION + "\nName of the data file? " + menu(2);
    EXPECT_FALSE(printed(expected)());  // the picture stays until a key
    pty_send(s, " ");
    ASSERT_TRUE(wait_until(s, printed(expected), 10000));
    ASSERT_TRUE(pty_send_key(s, "x"));
    int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pty_close(s);
    const Bytes out = read_bytes(out_file);
    const std::string text(out.begin(), out.end());
    EXPECT_EQ(text.substr(text.find(DISPLAY_QUESTION)),
              DISPLAY_QUESTION + "\n\n\n" + expected + "\n");

    const Bytes file = read_bytes(image);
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
        {"sphere, just below the centre", 160, 87, {149, 74, 37}},
        {"sphere, just above the centre", 160, 88, {149, 74, 37}},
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

}  // namespace
