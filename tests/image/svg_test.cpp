// SVG images: drawn at their own or a requested size with straight alpha, and refused cleanly when broken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/image/texture.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using namespace engine;

namespace {

// 40 x 20: the left half opaque red, the right half blue at half opacity; nothing else drawn.
const char* const HALVES = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
  <rect x="0" y="0" width="20" height="20" fill="#ff0000"/>
  <rect x="20" y="0" width="20" height="20" fill="#0000ff" fill-opacity="0.5"/>
</svg>
)";

// A dot in the middle of an otherwise empty 10 x 10 canvas given only by its viewBox.
const char* const VIEWBOX_ONLY = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="4" y="4" width="2" height="2" fill="#ffffff"/>
</svg>
)";

// Channel values run from 0 to 255 with straight alpha, in the order the image stores its bytes,
// so a half-opaque blue is written with its full 255.
struct Rgba {
    int r, g, b, a;
};

// Each channel within 2 of the expected byte (cairo rounds premultiplied values).
::testing::AssertionResult pixel_is(const Image& image, int x, int y, Rgba want) {
    // The bounds are checked before any indexing: an x equal to the width would otherwise read the
    // first pixel of the next row, and a y past the end would read outside the buffer.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";
    }
    // Rows are packed without padding at four bytes a pixel, so in a 40-wide image (39, 10) starts
    // at byte (10 * 40 + 39) * 4 = 1756. The cast comes first so that the product is computed as
    // size_t, not int.
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    const int got[4] = {p[0], p[1], p[2], p[3]};
    const int expected[4] = {want.r, want.g, want.b, want.a};
    for (int c = 0; c < 4; ++c) {
        // With this margin an alpha of 128 accepts 126 to 130, while a blue left premultiplied,
        // about 128 instead of 255, still fails.
        if (std::abs(got[c] - expected[c]) > 2) {
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is " << got[0] << "," << got[1] << "," << got[2] << "," << got[3]
                   << ", expected " << want.r << "," << want.g << "," << want.b << "," << want.a;
        }
    }
    return ::testing::AssertionSuccess();
}

constexpr Rgba RED{255, 0, 0, 255};
// An opacity of 0.5 is 127.5 of 255; rounded either way it stays within the margin of pixel_is.
constexpr Rgba HALF_BLUE{0, 0, 255, 128};
// The colour channels are compared as well, so an undrawn pixel must be black with zero alpha, not
// merely invisible.
constexpr Rgba CLEAR{0, 0, 0, 0};

class SvgImage : public ::testing::Test {
protected:
    // Returns the path it wrote, so a test can pass the result straight to a load. The extension
    // in `name` matters, since the loads under test are given nothing else that says the file is
    // an SVG.
    std::filesystem::path file(const std::string& name, const std::string& text) {
        const auto path = dir.path() / name;
        testing_env::write_text(path, text);
        return path;
    }
    // Googletest builds a new fixture for each test, so the directory outlives the test body and
    // paths from file() stay usable until its end.
    testing_env::TempDir dir;
};

} // namespace

TEST_F(SvgImage, OwnSizeWithOpaqueAndStraightTranslucentPixels) {
    std::string error = "stale";
    const Image image = Image::load(file("halves.svg", HALVES), &error);
    ASSERT_EQ(image.width, 40) << error;
    ASSERT_EQ(image.height, 20);
    // Asserted before the pixel checks because pixel_is bounds a point by width and height, not by
    // the buffer's real length.
    ASSERT_EQ(image.pixels.size(), 40u * 20u * 4u);
    EXPECT_TRUE(pixel_is(image, 0, 0, RED));
    EXPECT_TRUE(pixel_is(image, 19, 19, RED));
    // Straight alpha: the colour of a translucent pixel is the full blue, not blue darkened by its alpha.
    EXPECT_TRUE(pixel_is(image, 20, 0, HALF_BLUE));
    EXPECT_TRUE(pixel_is(image, 39, 10, HALF_BLUE));
}

TEST_F(SvgImage, ViewBoxAloneGivesTheSizeAndUndrawnPixelsStayTransparent) {
    std::string error;
    const Image image = Image::load(file("dot.svg", VIEWBOX_ONLY), &error);
    ASSERT_EQ(image.width, 10) << error;
    ASSERT_EQ(image.height, 10);
    EXPECT_TRUE(pixel_is(image, 0, 0, CLEAR));
    EXPECT_TRUE(pixel_is(image, 9, 9, CLEAR));
    // The dot covers columns and rows 4 and 5, so (3, 4) touches its left edge and would show any
    // blur or shift.
    EXPECT_TRUE(pixel_is(image, 3, 4, CLEAR));
    EXPECT_TRUE(pixel_is(image, 4, 4, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_is(image, 5, 5, {255, 255, 255, 255}));
}

TEST_F(SvgImage, RequestedSizeScalesTheDrawing) {
    const auto path = file("halves.svg", HALVES);
    std::string error;
    const Image image = Image::load(path, 96, 48, &error);
    ASSERT_EQ(image.width, 96) << error;
    ASSERT_EQ(image.height, 48);
    // 96 / 40 and 48 / 20 are both 2.4, which puts the colour boundary at x = 20 * 2.4 = 48:
    // column 47 is the last red one and 48 the first blue.
    EXPECT_TRUE(pixel_is(image, 47, 47, RED));
    EXPECT_TRUE(pixel_is(image, 48, 0, HALF_BLUE));
    EXPECT_TRUE(pixel_is(image, 95, 47, HALF_BLUE));

    const auto texture = Texture2D::load(path, 96, 48, &error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->width(), 96);
    EXPECT_EQ(texture->height(), 48);
}

TEST_F(SvgImage, RequestedSizeOfAnotherShapeKeepsTheAspectCentred) {
    std::string error;
    // 40 x 20 fitted into 60 x 60 is 60 x 30, with 15 transparent rows above and below.
    const Image image = Image::load(file("halves.svg", HALVES), 60, 60, &error);
    ASSERT_EQ(image.width, 60) << error;
    ASSERT_EQ(image.height, 60);
    EXPECT_TRUE(pixel_is(image, 10, 14, CLEAR));
    EXPECT_TRUE(pixel_is(image, 10, 15, RED));
    EXPECT_TRUE(pixel_is(image, 10, 44, RED));
    EXPECT_TRUE(pixel_is(image, 10, 45, CLEAR));
    // The fit scales by the smaller of 60 / 40 and 60 / 20, that is 1.5, so the colours meet at x
    // = 30 and x = 45 lies well inside the blue half.
    EXPECT_TRUE(pixel_is(image, 45, 30, HALF_BLUE));
}

TEST_F(SvgImage, ExtensionIsMatchedInAnyCase) {
    std::string error;
    const Image image = Image::load(file("HALVES.SVG", HALVES), &error);
    EXPECT_EQ(image.width, 40) << error;
    EXPECT_TRUE(pixel_is(image, 0, 0, RED));
}

TEST_F(SvgImage, RasterFilesKeepTheirOwnSizeWhenASizeIsAsked) {
    const auto path = dir.path() / "tile.png";
    // save_png returns an empty string on success; asserting it keeps a failed write from showing
    // up as a load error.
    ASSERT_EQ(Image::filled(3, 2, Color::hex("#00ff00")).save_png(path), "");
    std::string error;
    const Image image = Image::load(path, 96, 96, &error);
    EXPECT_EQ(image.width, 3) << error;
    EXPECT_EQ(image.height, 2);
    // (2, 1) is the last pixel of a 3 x 2 image, so it also shows that the data was not cropped.
    EXPECT_TRUE(pixel_is(image, 2, 1, {0, 255, 0, 255}));
}

namespace {
struct BrokenCase {
    // Serves as file name, printed value and test name suffix, so it must be unique in the table
    // and hold only letters, digits and underscores.
    const char* name;
    const char* text; // nullptr: no file at all
    // Rows that leave both sizes out pass 0 and 0 to the load. The request rows pair the valid
    // HALVES with a bad size, so there the size has to cause the refusal.
    int width = 0;
    int height = 0;
};

const BrokenCase BROKEN[] = {
    {.name = "missing", .text = nullptr},
    {.name = "empty", .text = ""},
    {.name = "not_xml", .text = "this is no picture \x01\x02"},
    {.name = "truncated", .text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect x=)"},
    {.name = "unclosed", .text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><g>)"},
    {.name = "no_size", .text = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>)"},
    {.name = "zero_size", .text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"/>)"},
    {.name = "huge_size", .text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="9000" height="1"/>)"},
    {.name = "negative_request", .text = HALVES, .width = -4, .height = 8},
    {.name = "half_request", .text = HALVES, .width = 16, .height = 0},
    {.name = "huge_request", .text = HALVES, .width = 9000, .height = 1},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase; without it, failures would print the struct's raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenSvg : public ::testing::TestWithParam<BrokenCase> {};
} // namespace

TEST_P(BrokenSvg, GivesAnEmptyImageAndTheReason) {
    const BrokenCase& c = GetParam();
    testing_env::TempDir dir;
    const auto path = dir.path() / (std::string(c.name) + ".svg");
    // The pointer is tested, not the text, because an empty string must still create a file:
    // "missing" and "empty" are different cases.
    if (c.text != nullptr) {
        testing_env::write_text(path, c.text);
    }
    std::string error;
    const Image image = Image::load(path, c.width, c.height, &error);
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(image.pixels.empty());
    // Only the file name is required in the message, for example "missing.svg"; the rest of the
    // wording is free to change.
    EXPECT_NE(error.find(path.filename().string()), std::string::npos) << error;

    // Cleared so that the message left by the image load cannot satisfy the check after the
    // texture load.
    error.clear();
    EXPECT_EQ(Texture2D::load(path, c.width, c.height, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenSvg, ::testing::ValuesIn(BROKEN),
                         [](const auto& info) { return std::string(info.param.name); });
