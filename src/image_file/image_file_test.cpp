#include "image_file/image_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/kill_points.h"
#include "testing/no_terminal.h"
#include "testing/small_filesystem.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t FULL_LENGTH = 168256;  // 256 + 3 x 320 x 175

class ImageFileTest : public testing::Test {
  protected:
    std::string path(const std::string& name) const { return temp.file(name); }

    const TempDir temp;
    const std::string dir = temp.path();
};

// The file of a 320 x 175 image in which no pixel was put.
Bytes empty_image() {
    Bytes bytes(FULL_LENGTH, 0);
    const uint8_t header[] = {0x5C, 0x01, 0x40, 0x01, 0xAF, 0x00};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    return bytes;
}

// The names in a folder, sorted and each followed by a blank: no temporary
// may be left behind.
std::string names_text(const std::string& folder) {
    std::string names;
    for (const std::string& name : names_in(folder)) names += name + " ";
    return names;
}

// An old picture: the empty image with a few pixels set.
Bytes old_picture() {
    Bytes bytes = empty_image();
    for (std::size_t i = 256; i < bytes.size(); i += 997) bytes[i] = 0x5A;
    return bytes;
}

ImageFile* create_image(const std::string& name) {
    ImageFile* file = nullptr;
    EXPECT_EQ(image_file_create(name.c_str(), 320, 175, &file), IMAGE_FILE_OK);
    return file;
}

TEST_F(ImageFileTest, NewFileHasFullLengthHeaderAndZeroPixels) {
    ImageFile* file = create_image(path("a.img"));
    ASSERT_NE(file, nullptr);
    // The length is there before the first pixel, and reserved: not a hole.
    struct stat st {};
    ASSERT_EQ(stat(path("a.img").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(FULL_LENGTH));
    EXPECT_GE(st.st_blocks * 512, static_cast<blkcnt_t>(FULL_LENGTH));
    image_file_close(file);
    EXPECT_EQ(read_bytes(path("a.img")), empty_image());
}

TEST_F(ImageFileTest, PixelPlacesAndBytes) {
    const struct {
        int16_t x, y;
        Rgb colour;
        std::size_t offset;
        uint8_t bytes[3];
    } cases[] = {
        {0, 0, {1, 2, 3}, 256, {1, 2, 3}},
        {319, 0, {1, 2, 3}, 1213, {1, 2, 3}},
        {0, 1, {1, 2, 3}, 1216, {1, 2, 3}},
        {319, 174, {1, 2, 3}, 168253, {1, 2, 3}},  // the last three bytes
        {2, 0, {255, 0, 128}, 262, {0xFF, 0x00, 0x80}},
        // a negative channel keeps its low eight bits
        {5, 3, {-1, -151, -256}, 256 + 3 * (3 * 320 + 5), {0xFF, 0x69, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        std::string name = path(std::to_string(c.x) + "_" + std::to_string(c.y));
        ImageFile* file = create_image(name);
        ASSERT_NE(file, nullptr);
        image_file_put_pixel(file, c.x, c.y, c.colour);
        image_file_close(file);
        Bytes expected = empty_image();
        std::copy(std::begin(c.bytes), std::end(c.bytes), expected.begin() + c.offset);
        EXPECT_EQ(read_bytes(name), expected);
        // The same pixel stored in memory.
        Bytes in_memory = image_file_new_bytes(320, 175);
        image_file_put_pixel_bytes(in_memory, c.x, c.y, c.colour);
        EXPECT_EQ(in_memory, expected);
    }
}

TEST_F(ImageFileTest, NewBytesAreTheNewFile) {
    EXPECT_EQ(image_file_new_bytes(320, 175), empty_image());
    const struct {
        int16_t width, height;
        std::size_t length;  // 0: no file has that size
    } cases[] = {{0, 0, 256}, {1, 1, 259}, {2, 3, 274}, {-1, 5, 0}, {-2, -3, 274}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes bytes = image_file_new_bytes(c.width, c.height);
        ASSERT_EQ(bytes.size(), c.length);
        if (c.length == 0) continue;
        const std::string name = path("new");
        ImageFile* file = nullptr;
        ASSERT_EQ(image_file_create(name.c_str(), c.width, c.height, &file), IMAGE_FILE_OK);
        image_file_close(file);
        EXPECT_EQ(read_bytes(name), bytes);
    }
}

TEST_F(ImageFileTest, LastPutWinsAndPlacesOutsideThePixelsAreNotWritten) {
    ImageFile* file = create_image(path("a.img"));
    ASSERT_NE(file, nullptr);
    image_file_put_pixel(file, 7, 9, {10, 20, 30});
    image_file_put_pixel(file, 7, 9, {40, 50, 60});
    image_file_put_pixel(file, 0, 175, {1, 1, 1});    // past the last row
    image_file_put_pixel(file, -1, 0, {1, 1, 1});     // would overwrite the header
    image_file_put_pixel(file, 0, -1, {1, 1, 1});     // before the pixel data
    image_file_put_pixel(file, 320, 174, {1, 1, 1});  // past the end of the file
    image_file_close(file);
    Bytes expected = empty_image();
    std::size_t at = 256 + 3 * (9 * 320 + 7);
    expected[at] = 40;
    expected[at + 1] = 50;
    expected[at + 2] = 60;
    EXPECT_EQ(read_bytes(path("a.img")), expected);

    Bytes in_memory = image_file_new_bytes(320, 175);
    image_file_put_pixel_bytes(in_memory, 7, 9, {10, 20, 30});
    image_file_put_pixel_bytes(in_memory, 7, 9, {40, 50, 60});
    for (const auto& [x, y] : {std::pair{0, 175}, {-1, 0}, {0, -1}, {320, 174}}) {
        image_file_put_pixel_bytes(in_memory, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                   {1, 1, 1});
    }
    EXPECT_EQ(in_memory, expected);
}

// A drawing killed before it closes its file leaves every pixel put so far.
TEST_F(ImageFileTest, PutPixelsSurviveAKill) {
    std::string name = path("killed.img");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ImageFile* file = nullptr;
        if (image_file_create(name.c_str(), 320, 175, &file) != IMAGE_FILE_OK) _exit(1);
        image_file_put_pixel(file, 0, 0, {9, 8, 7});
        image_file_put_pixel(file, 319, 174, {6, 5, 4});
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    Bytes expected = empty_image();
    const uint8_t first[] = {9, 8, 7}, last[] = {6, 5, 4};
    std::copy(std::begin(first), std::end(first), expected.begin() + 256);
    std::copy(std::begin(last), std::end(last), expected.end() - 3);
    EXPECT_EQ(read_bytes(name), expected);
}

TEST_F(ImageFileTest, CreateTruncatesAnExistingFile) {
    write_bytes(path("old"), Bytes(200000, 0xAA));
    ImageFile* file = nullptr;
    ASSERT_EQ(image_file_create(path("old").c_str(), 2, 1, &file), IMAGE_FILE_OK);
    image_file_close(file);
    Bytes expected(262, 0);
    expected[0] = 0x5C;
    expected[1] = 0x01;
    expected[2] = 2;
    expected[4] = 1;
    EXPECT_EQ(read_bytes(path("old")), expected);
}

TEST_F(ImageFileTest, NamesThatCannotBeCreated) {
    const std::string names[] = {path("missing/a.img"), dir, ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ImageFile* file = nullptr;
        EXPECT_EQ(image_file_create(name.c_str(), 320, 175, &file), IMAGE_FILE_CANNOT_OPEN);
        EXPECT_EQ(file, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

// A file-size limit below the image's length makes the reservation fail for
// real, as a full disk does. The new file is made beside the old one, so an
// old file of that name is kept as it was, and nothing new is left.
TEST_F(ImageFileTest, NoSpaceKeepsAnOldFileAndLeavesNothingNew) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 100000;
    write_bytes(path("old.img"), Bytes(10, 0xAA));
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    ImageFile* file = nullptr;
    ImageFileStatus fresh = image_file_create(path("new.img").c_str(), 320, 175, &file);
    ImageFileStatus old = image_file_create(path("old.img").c_str(), 320, 175, &file);
    ImageFile* small = nullptr;
    ImageFileStatus fits = image_file_create(path("small.img").c_str(), 100, 50, &small);

    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    EXPECT_EQ(fresh, IMAGE_FILE_NO_SPACE);
    EXPECT_EQ(old, IMAGE_FILE_NO_SPACE);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(read_bytes(path("old.img")), Bytes(10, 0xAA));
    ASSERT_EQ(fits, IMAGE_FILE_OK);  // 15,256 bytes are within the limit
    EXPECT_EQ(image_file_close(small), IMAGE_FILE_OK);
    EXPECT_EQ(std::filesystem::file_size(path("small.img")), 15256u);
    EXPECT_EQ(names_text(dir), "old.img small.img ");
}

// A disk with no room for a second picture: the old one stays whole.
TEST_F(ImageFileTest, AFullFilesystemKeepsTheOldPicture) {
    const std::string folder = path("small");
    std::filesystem::create_directory(folder);
    // Room for one picture of 168,256 bytes (42 pages) but not for two.
    const ChildRun run = in_small_filesystem(folder, 64 * 4096, [&] {
        const std::string name = folder + "/picture.img";
        write_bytes(name, old_picture());
        ImageFile* file = nullptr;
        const ImageFileStatus status = image_file_create(name.c_str(), 320, 175, &file);
        std::printf("%d %s| %s", status, names_text(folder).c_str(),
                    read_bytes(name) == old_picture() ? "old" : "changed");
        return 0;
    });
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == NO_SMALL_FILESYSTEM) {
        GTEST_SKIP() << "no small filesystem here";
    }
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.out, std::to_string(IMAGE_FILE_NO_SPACE) + " picture.img | old");
}

// However the program ends while the file is made, the name holds the old
// picture or the whole new empty one, never a part of either.
TEST_F(ImageFileTest, AKillWhileCreatingLeavesTheOldPictureOrTheNew) {
    const std::string name = path("picture.img");
    write_bytes(name, old_picture());
    int old_seen = 0, new_seen = 0;
    const int killed = kill_at_each_system_call(
        [&] {
            ImageFile* file = nullptr;
            image_file_create(name.c_str(), 320, 175, &file);
        },
        [&](int n) {
            SCOPED_TRACE(n);
            const Bytes now = read_bytes(name);
            if (now == old_picture()) {
                ++old_seen;
            } else if (now == empty_image()) {
                ++new_seen;
            } else {
                ADD_FAILURE() << "the name holds " << now.size() << " bytes of neither";
            }
            write_bytes(name, old_picture());
        });
    if (killed < 0) GTEST_SKIP() << "no tracing here";
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
}

// Names that are not regular files cannot take an image, and they are left
// as they are: a device with the numbers of /dev/full and one with those of
// /dev/null (made in the test's own directory, where the machine can make
// them), a link to the latter, and a named pipe.
TEST_F(ImageFileTest, SpecialFilesCannotBeWrittenAndStay) {
    std::vector<std::string> names;
    if (mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        names.push_back(path("full"));
    }
    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        names.push_back(path("null"));
        std::filesystem::create_symlink("null", path("to-null"));
        names.push_back(path("to-null"));
    }
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0666), 0);
    names.push_back(path("pipe"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::file_type type = std::filesystem::symlink_status(name).type();
        ImageFile* file = nullptr;
        EXPECT_EQ(image_file_create(name.c_str(), 320, 175, &file), IMAGE_FILE_CANNOT_OPEN);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(std::filesystem::symlink_status(name).type(), type);
    }
    EXPECT_EQ(names_text(dir).find('.'), std::string::npos);  // no temporary left
}

// A link to a data file is written through: the link stays, its file is the
// new picture.
TEST_F(ImageFileTest, ALinkIsWrittenThrough) {
    write_bytes(path("real.img"), old_picture());
    std::filesystem::create_symlink("real.img", path("link.img"));
    ImageFile* file = create_image(path("link.img"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(image_file_close(file), IMAGE_FILE_OK);
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.img")));
    EXPECT_EQ(read_bytes(path("real.img")), empty_image());
}

// Every pixel that does not reach the file is reported by the close. The
// file-size limit fails the writes of the pixels beyond it; the road of a
// write for each pixel is the one where such a failure shows at once.
TEST_F(ImageFileTest, ThePixelsThatFailAreReportedAtTheClose) {
    const struct {
        const char* name;
        bool mapped;
        rlim_t limit;  // set once the file is made; 0 for none
        ImageFileStatus closed;
    } cases[] = {
        {"mapped", true, 0, IMAGE_FILE_OK},
        {"a write for each pixel", false, 0, IMAGE_FILE_OK},
        {"writes beyond the size limit", false, 1000, IMAGE_FILE_WRITE_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = path(std::string(c.name) + ".img");
        const ChildRun run = in_child_without_terminal([&] {
            image_file_use_mapping(c.mapped);
            ImageFile* file = nullptr;
            if (image_file_create(name.c_str(), 320, 175, &file) != IMAGE_FILE_OK) return 1;
            if (c.limit != 0) {
                signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit = {c.limit, c.limit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
            }
            image_file_put_pixel(file, 0, 0, {1, 2, 3});      // at 256, within the limit
            image_file_put_pixel(file, 319, 174, {4, 5, 6});  // at 168,253, beyond it
            std::printf("%d", image_file_close(file));
            return 0;
        });
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_EQ(run.out, std::to_string(c.closed));
        Bytes expected = empty_image();
        expected[256] = 1;
        expected[257] = 2;
        expected[258] = 3;
        if (c.closed == IMAGE_FILE_OK) {
            expected[168253] = 4;
            expected[168254] = 5;
            expected[168255] = 6;
        }
        EXPECT_EQ(read_bytes(name), expected);
    }
}

// Another program cuts the file short while pixels go into it: the pixels
// past the new end cannot reach it, which the close reports, and nothing
// faults. A writer after it maps its file as before.
TEST_F(ImageFileTest, AFileCutShortWhileWrittenIsReportedAtTheClose) {
    for (const off_t cut : {off_t{0}, off_t{IMAGE_HEADER_SIZE + 3 * 320 * 100}}) {
        SCOPED_TRACE(cut);
        ImageFile* file = nullptr;
        ASSERT_EQ(image_file_create(path("cut.img").c_str(), 320, 175, &file), IMAGE_FILE_OK);
        image_file_put_pixel(file, 0, 0, {1, 2, 3});
        ASSERT_EQ(truncate(path("cut.img").c_str(), cut), 0);
        for (int16_t y = 0; y < 175; ++y) image_file_put_pixel(file, 319, y, {4, 5, 6});
        EXPECT_EQ(image_file_close(file), IMAGE_FILE_WRITE_FAILED);
    }
    ImageFile* file = nullptr;
    ASSERT_EQ(image_file_create(path("next.img").c_str(), 320, 175, &file), IMAGE_FILE_OK);
    image_file_put_pixel(file, 0, 0, {7, 8, 9});
    EXPECT_EQ(image_file_close(file), IMAGE_FILE_OK);
    const Bytes next = read_bytes(path("next.img"));
    ASSERT_EQ(next.size(), 168256u);
    EXPECT_EQ(next[256], 7);
}

// A file that may be written but not read is still written.
TEST_F(ImageFileTest, WriteOnlyFileIsWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    write_bytes(path("w.img"), Bytes(3, 0));
    ASSERT_EQ(chmod(path("w.img").c_str(), 0200), 0);
    ImageFile* file = nullptr;
    ASSERT_EQ(image_file_create(path("w.img").c_str(), 320, 175, &file), IMAGE_FILE_OK);
    image_file_put_pixel(file, 2, 0, {255, 0, 128});
    image_file_close(file);
    ASSERT_EQ(chmod(path("w.img").c_str(), 0600), 0);
    Bytes expected = empty_image();
    expected[262] = 0xFF;
    expected[264] = 0x80;
    EXPECT_EQ(read_bytes(path("w.img")), expected);
}

Bytes header_with(std::initializer_list<uint8_t> first, uint8_t fill = 0) {
    Bytes bytes(256, fill);
    std::copy(first.begin(), first.end(), bytes.begin());
    return bytes;
}

TEST_F(ImageFileTest, OpenTestsTheMagicOnly) {
    const struct {
        const char* what;
        Bytes bytes;
        ImageFileStatus status;
        int16_t width, height;
    } cases[] = {
        {"tracer's header", header_with({0x5C, 0x01, 0x40, 0x01, 0xAF, 0x00}), IMAGE_FILE_OK, 320,
         175},
        {"reserved bytes set", header_with({0x5C, 0x01, 0x02, 0x00, 0x03, 0x00}, 0xEE),
         IMAGE_FILE_OK, 2, 3},
        {"negative sizes", header_with({0x5C, 0x01, 0xFF, 0xFF, 0x00, 0x80}), IMAGE_FILE_OK, -1,
         -32768},
        {"wrong low byte", header_with({0x5D, 0x01, 0x40, 0x01, 0xAF, 0x00}), IMAGE_FILE_BAD_MAGIC},
        {"wrong high byte", header_with({0x5C, 0x00}), IMAGE_FILE_BAD_MAGIC},
        {"swapped", header_with({0x01, 0x5C}), IMAGE_FILE_BAD_MAGIC},
        // shorter than the header: the missing bytes count as zero
        {"empty", {}, IMAGE_FILE_BAD_MAGIC},
        {"one byte", {0x5C}, IMAGE_FILE_BAD_MAGIC},
        {"magic only", {0x5C, 0x01}, IMAGE_FILE_OK, 0, 0},
        {"half a width", {0x5C, 0x01, 0x40}, IMAGE_FILE_OK, 64, 0},
        {"half a height", {0x5C, 0x01, 0x40, 0x01, 0xAF}, IMAGE_FILE_OK, 320, 175},
        {"sizes, no reserved", {0x5C, 0x01, 0x64, 0x00, 0x32, 0x00}, IMAGE_FILE_OK, 100, 50},
    };
    for (const auto& c : cases) {
        // From a file, and from the same bytes in memory.
        for (const bool memory : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (memory ? ", in memory" : ""));
            write_bytes(path("in"), c.bytes);
            ImageFile* file = nullptr;
            const ImageFileStatus status =
                memory ? image_file_open_bytes(c.bytes.data(), c.bytes.size(), &file)
                       : image_file_open(path("in").c_str(), &file);
            ASSERT_EQ(status, c.status);
            if (c.status != IMAGE_FILE_OK) {
                EXPECT_EQ(file, nullptr);
                continue;
            }
            EXPECT_EQ(image_file_width(file), c.width);
            EXPECT_EQ(image_file_height(file), c.height);
            // The first sample is the byte at offset 256, or the end of the file.
            ImageSample s = image_file_read_pixel(file);
            EXPECT_EQ(s.red, c.bytes.size() > 256 ? c.bytes[256] : -1);
            image_file_close(file);
        }
    }
}

TEST_F(ImageFileTest, OpenFailsForMissingFilesAndDirectories) {
    for (const std::string& name : {path("missing.img"), dir, std::string()}) {
        SCOPED_TRACE(name);
        ImageFile* file = nullptr;
        EXPECT_EQ(image_file_open(name.c_str(), &file), IMAGE_FILE_CANNOT_OPEN);
        EXPECT_EQ(file, nullptr);
    }
}

TEST_F(ImageFileTest, FileEndingInsideAPixel) {
    Bytes bytes = header_with({0x5C, 0x01, 0x40, 0x01, 0xAF, 0x00});
    bytes.insert(bytes.end(), {0x00, 0x80, 0xFF, 0x01, 0x02});  // a pixel and two thirds
    write_bytes(path("short"), bytes);
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "in memory" : "a file");
        ImageFile* file = nullptr;
        ASSERT_EQ(memory ? image_file_open_bytes(bytes.data(), bytes.size(), &file)
                         : image_file_open(path("short").c_str(), &file),
                  IMAGE_FILE_OK);
        const ImageSample expected[] = {{0, 128, 255}, {1, 2, -1}, {-1, -1, -1}, {-1, -1, -1}};
        for (const ImageSample& e : expected) {
            ImageSample s = image_file_read_pixel(file);
            EXPECT_EQ(s.red, e.red);
            EXPECT_EQ(s.green, e.green);
            EXPECT_EQ(s.blue, e.blue);
        }
        image_file_close(file);
    }
}

// What the writer puts, the reader gives back in row order, across the
// reader's blocks, and then only -1.
TEST_F(ImageFileTest, ReadsBackEveryPixelInFileOrder) {
    auto colour_at = [](int x, int y) {
        return Rgb{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x ^ y)};
    };
    ImageFile* out = create_image(path("all.img"));
    ASSERT_NE(out, nullptr);
    // Put in an order other than the file's, as the renderer does.
    for (int q = 0; q < 4; ++q) {
        for (int y = 0; y < 175; ++y) {
            for (int x = q; x < 320; x += 4) {
                image_file_put_pixel(out, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                     colour_at(x, y));
            }
        }
    }
    image_file_close(out);

    ImageFile* in = nullptr;
    ASSERT_EQ(image_file_open(path("all.img").c_str(), &in), IMAGE_FILE_OK);
    int wrong = 0;
    for (int y = 0; y < 175; ++y) {
        for (int x = 0; x < 320; ++x) {
            Rgb c = colour_at(x, y);
            ImageSample s = image_file_read_pixel(in);
            if (s.red != (c.red & 0xFF) || s.green != c.green || s.blue != (c.blue & 0xFF)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    ImageSample after = image_file_read_pixel(in);
    EXPECT_EQ(after.red, -1);
    EXPECT_EQ(after.blue, -1);
    image_file_close(in);
}

}  // namespace
