#include "game/core/tex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using engine::render::Image;
using game::Tex;
using game::TexStore;

TEST(Tex, soot_is_dark_in_the_middle_and_clear_at_the_corners) {
    TexStore store;
    auto soot = Tex::soot(store);
    ASSERT_EQ(soot->image.width, 128);
    ASSERT_EQ(soot->image.height, 128);
    EXPECT_NEAR(soot->image.pixel(64, 64).a / 255.0, 0.95, 0.5 / 255.0);
    EXPECT_NEAR(soot->image.pixel(64, 64).r / 255.0, 0.05, 0.5 / 255.0);
    for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}})
        EXPECT_EQ(soot->image.pixel(x, y).a, 0);
    // At f = 0.6 (d = 38.8) the fade has reached 0.6.
    EXPECT_NEAR(soot->image.pixel(64 + 39, 64).a / 255.0, 0.6, 0.01);
    EXPECT_EQ(Tex::soot(store), soot);
}

TEST(Tex, cracks_are_the_same_picture_on_every_run) {
    TexStore a, b;
    auto first = Tex::cracks(a);
    EXPECT_EQ(Tex::cracks(a), first);
    auto again = Tex::cracks(b);
    ASSERT_NE(first, again);
    EXPECT_EQ(first->image.rgba, again->image.rgba);

    // A checksum of the picture: a change to the drawing or to the generator shows here.
    uint64_t sum = 1469598103934665603ull;
    for (uint8_t v : first->image.rgba) sum = (sum ^ v) * 1099511628211ull;
    EXPECT_EQ(sum, 2290782882064201853ull);
    EXPECT_EQ(first->image.width, 256);
    EXPECT_EQ(first->image.pixel(0, 0), (glm::u8vec4{255, 255, 255, 0}));
}

TEST(Tex, cracks_radiate_sixteen_lines_from_their_centre) {
    TexStore store;
    const Image& img = Tex::cracks(store)->image;
    const glm::vec2 c(115.2f, 102.4f);
    // Walk a circle between the first ring (radius 14 +- 4) and the second (from 32): only
    // the radial cracks cross it.
    const float r = 25.0f;
    int crossings = 0;
    bool prev = false;
    const int steps = 720;
    bool first = false;
    for (int i = 0; i <= steps; ++i) {
        const float a = 2.0f * float(M_PI) * float(i) / float(steps);
        const auto p = img.pixel(int(std::floor(c.x + r * std::cos(a))),
                                 int(std::floor(c.y + r * std::sin(a))));
        const bool on = p.a == 230;  // the cracks' alpha 0.9
        if (i == 0)
            first = on;
        else if (on && !prev)
            ++crossings;
        prev = on;
    }
    if (first && prev) --crossings;  // a crack straddling the start was counted twice
    EXPECT_EQ(crossings, 16);
    // Radial cracks are drawn 0.9 opaque and rings 0.55; nothing else is drawn.
    int radial = 0, ring = 0, other = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) {
        const uint8_t alpha = img.rgba[i];
        if (alpha == 230)
            ++radial;
        else if (alpha == 140)
            ++ring;
        else if (alpha != 0)
            ++other;
    }
    EXPECT_GT(radial, 1000);
    EXPECT_GT(ring, 500);
    EXPECT_EQ(other, 0);
}

TEST(Tex, line_width_sets_centred_pixels_and_skips_the_outside) {
    Image img = Image::filled(8, 4, {0, 0, 0, 0});
    Tex::draw_line(img, {3.5f, 1.2f}, {3.5f, 1.2f}, {9, 9, 9, 9}, 2);
    EXPECT_EQ(img.pixel(2, 1).a, 9);
    EXPECT_EQ(img.pixel(3, 1).a, 9);
    EXPECT_EQ(img.pixel(4, 1).a, 9);
    EXPECT_EQ(img.pixel(5, 1).a, 0);
    Tex::draw_line(img, {-5, 3}, {20, 3}, {7, 7, 7, 7}, 1);  // clipped, no crash
    EXPECT_EQ(img.pixel(0, 3).a, 7);
    EXPECT_EQ(img.pixel(7, 3).a, 7);
}

TEST(TexScreen, starts_off_and_bumps_its_texture_on_every_draw) {
    Tex::Screen screen;
    ASSERT_EQ(screen.img().width, 256);
    ASSERT_EQ(screen.img().height, 144);
    EXPECT_EQ(screen.img().pixel(100, 100), (glm::u8vec4{0x0b, 0x0d, 0x10, 255}));
    const auto v = screen.tex->version;
    screen.draw(0.1, "on");
    EXPECT_EQ(screen.tex->version, v + 1);
    EXPECT_NEAR(screen.st.x, 45.5f, 1e-4f);
    EXPECT_NEAR(screen.st.y, 33.8f, 1e-4f);
    // The block's corner pixel sits on row 33 (no scan line); hue 0 is red.
    const auto block = screen.img().pixel(46, 34);
    EXPECT_GT(block.r, 200);
    EXPECT_LT(block.g, 80);
    // The slot inside the block shows the background.
    EXPECT_EQ(screen.img().pixel(45 + 18 + 5, 33 + 17 + 2), (glm::u8vec4{0x10, 0x14, 0x1c, 255}));
    // Scan line rows are 5 % lighter than the background.
    const auto scan = screen.img().pixel(0, 0);
    EXPECT_EQ(scan.r, std::lround(0x10 + (255 - 0x10) * 0.05));
    EXPECT_EQ(screen.img().pixel(0, 1), (glm::u8vec4{0x10, 0x14, 0x1c, 255}));
}

TEST(TexScreen, zero_step_redraws_the_same_picture) {
    Tex::Screen screen;
    screen.draw(0.37, "on");
    const auto before = screen.img().rgba;
    screen.draw(0.0, "on");
    EXPECT_EQ(screen.img().rgba, before);
}

TEST(TexScreen, block_bounces_once_and_stays_inside) {
    Tex::Screen screen;
    screen.draw(10.0, "on");  // far past the right and bottom edges in one step
    EXPECT_FLOAT_EQ(screen.st.x, 166.0f);
    EXPECT_FLOAT_EQ(screen.st.y, 104.0f);
    EXPECT_FLOAT_EQ(screen.st.vx, -55.0f);
    EXPECT_FLOAT_EQ(screen.st.vy, -38.0f);
    EXPECT_FLOAT_EQ(screen.st.hue, 134.0f);  // 67 degrees per bounce
    screen.draw(0.5, "on");
    EXPECT_FLOAT_EQ(screen.st.vx, -55.0f);  // moving back in: no second bounce

    for (int i = 0; i < 2000; ++i) {
        screen.draw(1.0 / 12.0, "on");
        ASSERT_GE(screen.st.x, 0.0f);
        ASSERT_LE(screen.st.x, 166.0f);
        ASSERT_GE(screen.st.y, 0.0f);
        ASSERT_LE(screen.st.y, 104.0f);
        ASSERT_GE(screen.st.hue, 0.0f);
        ASSERT_LT(screen.st.hue, 360.0f);
    }
}

TEST(TexScreen, broken_picture_shows_dim_bars) {
    Tex::Screen screen(7);
    screen.draw(0.0, "broken");
    int bar_rows = 0;
    for (int y = 0; y < 144; ++y) {
        const auto p = screen.img().pixel(0, y);
        const auto q = screen.img().pixel(255, y);
        EXPECT_EQ(p, q);  // bars run the full width
        if (p != glm::u8vec4{5, 5, 5, 255}) {
            ++bar_rows;
            EXPECT_LE(std::max({p.r, p.g, p.b}), 154);  // value at most 0.6
        }
    }
    EXPECT_GE(bar_rows, 1);
    EXPECT_LE(bar_rows, 36);
    const auto state = screen.st.x;
    screen.draw(1.0, "broken");
    EXPECT_EQ(screen.st.x, state);  // only the on picture moves the block
}

}  // namespace
