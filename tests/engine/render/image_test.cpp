#include <gtest/gtest.h>

#include "engine/render/image.h"

using namespace engine::render;

namespace {

// A 4x4 picture: the left half opaque red, the right half clear black.
Image half_red() {
    Image img = Image::filled(4, 4, {0, 0, 0, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) img.set_pixel(x, y, {255, 0, 0, 255});
    return img;
}

}  // namespace

TEST(AlphaWeightedMips, clear_texels_never_darken_the_shape) {
    std::vector<Image> chain = alpha_weighted_mips(half_red());
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[1].width, 2);
    EXPECT_EQ(chain[2].width, 1);
    // Half covered: half the alpha, the shape's own colour (a plain mean gives 128, 0, 0).
    EXPECT_EQ(chain[2].pixel(0, 0), glm::u8vec4(255, 0, 0, 128));
    EXPECT_EQ(chain[1].pixel(0, 1), glm::u8vec4(255, 0, 0, 255));
    // The clear texels of every level take the colour and stay clear.
    EXPECT_EQ(chain[1].pixel(1, 0), glm::u8vec4(255, 0, 0, 0));
    EXPECT_EQ(chain[0].pixel(3, 2), glm::u8vec4(255, 0, 0, 0));
    EXPECT_EQ(chain[0].pixel(0, 0), glm::u8vec4(255, 0, 0, 255));
}

TEST(AlphaWeightedMips, odd_sizes_and_bad_pictures) {
    struct Case {
        const char* name;
        Image img;
        std::vector<int> widths, heights;
    };
    Image short_pixels = Image::filled(4, 4, {9, 9, 9, 9});
    short_pixels.rgba.resize(10);
    const Case cases[] = {
        {"3x1", Image::filled(3, 1, {10, 20, 30, 40}), {3, 1}, {1, 1}},
        {"1x5", Image::filled(1, 5, {10, 20, 30, 0}), {1, 1, 1}, {5, 2, 1}},
        {"6x4", Image::filled(6, 4, {1, 2, 3, 4}), {6, 3, 1}, {4, 2, 1}},
        {"empty", Image{}, {}, {}},
        {"short", short_pixels, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Image> chain = alpha_weighted_mips(c.img);
        ASSERT_EQ(chain.size(), c.widths.size());
        for (size_t l = 0; l < chain.size(); ++l) {
            EXPECT_EQ(chain[l].width, c.widths[l]);
            EXPECT_EQ(chain[l].height, c.heights[l]);
            EXPECT_EQ(chain[l].rgba.size(), size_t(c.widths[l] * c.heights[l] * 4));
        }
        // A flat picture stays flat all the way down, wholly clear ones too.
        if (!chain.empty()) {
            EXPECT_EQ(chain.back().pixel(0, 0), c.img.pixel(0, 0));
        }
    }
}

TEST(AlphaWeightedMips, only_pictures_with_clear_texels_need_them) {
    EXPECT_FALSE(has_clear_texels(Image::filled(3, 3, {0, 0, 0, 255})));
    EXPECT_FALSE(has_clear_texels(Image{}));
    EXPECT_TRUE(has_clear_texels(half_red()));
    Image one = Image::filled(5, 5, {1, 1, 1, 255});
    one.set_pixel(4, 4, {1, 1, 1, 254});
    EXPECT_TRUE(has_clear_texels(one));
}
