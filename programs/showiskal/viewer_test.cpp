#include "showiskal/viewer.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/image_bytes.h"
#include "testing/program_text.h"
#include "testing/stand_ins.h"
#include "testing/temp_dir.h"

namespace {

class Viewer : public testing::Test {
  protected:
    // Writes an image file with the given header sizes and pixel_count
    // pixels of scrambled samples.
    std::string write_image(int16_t width, int16_t height, long pixel_count) {
        const std::string name = dir + "/image";
        write_bytes(name, image_file_bytes(width, height, scrambled_samples(3 * pixel_count)));
        return name;
    }

    const TempDir temp;
    const std::string dir = temp.path();
};

int open_descriptors() {
    int count = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    while (dirent* e = readdir(d)) count += e->d_name[0] != '.';
    closedir(d);
    return count;
}

// The question with the line end that follows its answer.
const std::string QUESTION = DISPLAY_QUESTION + "\n";

using Calls = std::vector<std::string>;
const Calls ENTER = {"set_display 256", "get_record", "set_record",
                     "set_palette 0 15 0 1 2 3 4 5 6 7 56 57 58 59 60 61 62 63"};
const Calls LEAVE = {"set_display 0", "finish"};

Calls concat(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The whole of show_image_file: messages, exit status, kit calls, keys read,
// and no file left open on any path.
TEST_F(Viewer, ShowImageFilePaths) {
    const std::string good = write_image(100, 50, 5000);
    const std::string bad = dir + "/bad";
    write_text(bad, "not an image");
    const std::string missing = dir + "/missing";
    const struct {
        const char* what;
        std::string name;
        const char* keys;
        bool kit_missing;
        int status;
        std::string out;
        Calls calls;
        long pixels;
        long reads;
    } cases[] = {
        {"missing file",
         missing,
         "y",
         false,
         VIEWER_CANNOT_OPEN,
         "Could not access " + missing + ".\n",
         {},
         0,
         0},
        {"not an image file",
         bad,
         "y",
         false,
         VIEWER_NOT_IMAGE_FILE,
         bad + " is not is not an ISKAL image file or is an incompatable version.\n",
         {},
         0,
         0},
        {"refused", good, "n", false, VIEWER_NO_DISPLAY, QUESTION, {}, 0, 1},
        {"no kit", good, "y", true, VIEWER_NO_DISPLAY, QUESTION + KIT_MISSING, {"check 560"}, 0, 1},
        // the keyboard ends after the answer: the wait for a key is one more read
        {"shown", good, "Y", false, VIEWER_SHOWN, QUESTION, concat({{"check 560"}, ENTER, LEAVE}),
         4L * 100 * 50, 2},
        // keys typed after the answer are waiting before the first row:
        // nothing is drawn, both are dropped, and one more key is waited for
        {"key before the first row", good, "yab", false, VIEWER_SHOWN, QUESTION,
         concat({{"check 560"}, ENTER, LEAVE}), 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedKeys keys(c.keys);
        ScopedKeys use_keys(keys);
        TestKit kit;
        kit.check_result = c.kit_missing ? -1 : 0;
        int before = open_descriptors();
        testing::internal::CaptureStdout();
        int status = show_image_file(c.name.c_str(), kit.kit);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(kit.calls, c.calls);
        EXPECT_EQ(kit.pixels, c.pixels);
        EXPECT_EQ(keys.reads, c.reads);
        EXPECT_EQ(keys.echoed, "");
        EXPECT_EQ(open_descriptors(), before);
    }
}

TEST(ViewerUsage, BannerNoticeAndUsage) {
    testing::internal::CaptureStdout();
    print_viewer_usage();
    std::string out = testing::internal::GetCapturedStdout();
    const std::string& banner = VIEWER_BANNER_FIRST_LINE;
    const std::string usage = "\n" + VIEWER_USAGE;
    ASSERT_GT(out.size(), banner.size() + usage.size());
    EXPECT_EQ(out.substr(0, banner.size()), banner);
    EXPECT_EQ(out.substr(out.size() - usage.size()), usage);
    // the notice between them is one line
    std::string notice = out.substr(banner.size(), out.size() - banner.size() - usage.size());
    EXPECT_EQ(notice.find('\n'), notice.size() - 1);
}

}  // namespace
