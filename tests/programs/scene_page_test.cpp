// The figures of iskal-scene(5), checked against the tracer: where the
// eye and the window are, the part of the scene in view at each depth of
// its table (its corners traced), how light falls with distance, and the
// worked example of light that wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "image_file/image_file.h"
#include "pipeline/primary_ray.h"
#include "testing/byte_file.h"
#include "trace/colour.h"
#include "trace/trace.h"

namespace {

// The page as a reader sees its words: "\-" a minus, "\(mu" a times.
std::string page_text() {
    std::string text = read_text(std::string(SOURCE_DIR) + "/man/iskal-scene.5");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\\-", "-"}, {"\\(mu", "x"}, {"\\~", " "}}) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            at += to.size();
        }
    }
    return text;
}

std::vector<std::smatch> lines_matching(const std::string& text, const std::regex& pattern) {
    std::vector<std::smatch> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back(*it);
    }
    return found;
}

Vector at_depth(const PrimaryRay& ray, double z) {
    const double s = ray.origin.z - z;  // the direction's z is -1
    return {ray.origin.x + s * ray.direction.x, ray.origin.y + s * ray.direction.y, z};
}

TEST(ScenePage, TheEyeAndTheWindow) {
    const std::string page = page_text();
    const PrimaryRay first = primary_ray(0, 0, IMAGE_WIDTH, IMAGE_HEIGHT);
    // Every ray passes through the eye, 4000 directions behind its start.
    const Vector eye = {first.origin.x - 4000 * first.direction.x,
                        first.origin.y - 4000 * first.direction.y,
                        first.origin.z - 4000 * first.direction.z};
    EXPECT_EQ(eye.x, 0.0);
    EXPECT_EQ(eye.y, 0.0);
    EXPECT_EQ(eye.z, 6000.0);
    EXPECT_NE(page.find("The eye is at (0, 0, 6000) and looks along -z"), std::string::npos);
    EXPECT_EQ(VIEW_PLANE_Z, 2000.0);
    EXPECT_EQ(VIEW_X_MIN, -1000.0);
    EXPECT_EQ(VIEW_Y_MIN, -1000.0);
    EXPECT_EQ(VIEW_X_MIN + VIEW_X_SPAN, 1000.0);
    EXPECT_NE(page.find("window at z = 2000, x and y from\n-1000 to 1000"), std::string::npos);
    EXPECT_EQ(PRIMARY_PATH_LIMIT, 10000.0);
    EXPECT_NE(page.find("travels more than 10000 from the window sees black"), std::string::npos);
    EXPECT_NE(page.find("nothing beyond about z = -8000"), std::string::npos);
}

TEST(ScenePage, TheViewAtEachDepthIsTheTracers) {
    const std::regex row(R"(\n *(-?\d+) +(-?\d+) -> (-?\d+) +(-?\d+) -> (-?\d+) *(?=\n))");
    const std::vector<std::smatch> rows = lines_matching(page_text(), row);
    ASSERT_EQ(rows.size(), 3u);
    const PrimaryRay low = primary_ray(0, 0, IMAGE_WIDTH, IMAGE_HEIGHT);
    const PrimaryRay high =
        primary_ray(IMAGE_WIDTH - 1, IMAGE_HEIGHT - 1, IMAGE_WIDTH, IMAGE_HEIGHT);
    for (const std::smatch& r : rows) {
        SCOPED_TRACE(r.str());
        const double z = std::stod(r[1]);
        const Vector a = at_depth(low, z);
        const Vector b = at_depth(high, z);
        EXPECT_EQ(std::stol(r[2]), std::lround(a.x));
        EXPECT_EQ(std::stol(r[3]), std::lround(b.x));
        EXPECT_EQ(std::stol(r[4]), std::lround(a.y));
        EXPECT_EQ(std::stol(r[5]), std::lround(b.y));
        // A small lamp at each corner is what that corner's pixel sees.
        for (const auto& [ray, corner] : {std::pair{low, a}, std::pair{high, b}}) {
            const FieldObject lamp = make_sphere(corner, 1, {{}, {}, {200, 200, 200}});
            const Rgb seen = trace_ray(ray.origin, ray.direction, &lamp, 1, PRIMARY_PATH_LIMIT);
            EXPECT_GT(seen.red, 0);
        }
    }
}

TEST(ScenePage, HowLightFallsIsTheTracers) {
    const std::regex row(R"(\n *(\d+) +(\d+\.\d\d) +(\d+) *(?=\n))");
    const std::vector<std::smatch> rows = lines_matching(page_text(), row);
    ASSERT_EQ(rows.size(), 4u);
    for (const std::smatch& r : rows) {
        SCOPED_TRACE(r.str());
        const double d = std::stod(r[1]);
        const double f = (1 + ATTENUATION_RATE * d) * (1 + ATTENUATION_RATE * d);
        EXPECT_EQ(std::stod(r[2]), std::round(f * 100) / 100);
        // The least luminance that still brings 255.
        int16_t lamp = 255;
        while (rgb_attenuate({lamp, 0, 0}, d).red < 255) ++lamp;
        EXPECT_EQ(std::stoi(r[3]), lamp);
    }
}

TEST(ScenePage, LightThatWrapsIsTheTracers) {
    const std::string page = page_text();
    const auto said = [&](const std::string& words) {
        EXPECT_NE(page.find(words), std::string::npos) << words;
    };
    said("must stay at " + std::to_string(32767 / 100) + "\nor below (" +
         std::to_string(32767 / 90) + " at 90)");
    // A lamp of 600 whose surface is 1000 above a white floor.
    const int16_t brought = rgb_attenuate({600, 0, 0}, 1000).red;
    const int16_t wrapped = static_cast<int16_t>(brought * 100);
    const int16_t got = rgb_percent({brought, 0, 0}, {100, 0, 0}).red;
    said("brings it " + std::to_string(brought) + ", and " + std::to_string(brought) +
         " x 100 = " + std::to_string(brought * 100) + " wraps to " + std::to_string(wrapped));
    said("gets " + std::to_string(got) + ", black");
    const int16_t safe = rgb_attenuate({399, 0, 0}, 1000).red;
    said("a lamp of 399 brings " + std::to_string(safe));
    EXPECT_EQ(safe, 327);
    // Traced: the floor right under the lamp, seen from just above it.
    for (const auto& [luminance, black] : {std::pair<int16_t, bool>{600, true}, {399, false}}) {
        SCOPED_TRACE(luminance);
        const FieldObject field[] = {
            make_plane({0, 1, 0}, {0, -1100, 0}, {{100, 100, 100}, {}, {}}),
            make_sphere({0, 0, -1000}, 100, {{}, {}, {luminance, luminance, luminance}})};
        const Rgb seen = trace_ray({0, -1050, -1000}, {0, -1, 0}, field, 2, PRIMARY_PATH_LIMIT);
        EXPECT_EQ(seen.red < 0, black) << seen.red;
    }
}

}  // namespace
