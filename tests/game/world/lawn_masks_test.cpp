#include "game/world/lawn_masks.h"

#include <gtest/gtest.h>

namespace {

using engine::render::Image;
using game::LawnMasks;

// Masks of 4 x 3 pixels over the lawn: one pixel is 23 m square.
LawnMasks small_masks() {
    LawnMasks m;
    m.lawn = Image::filled(4, 3, {0, 0, 0, 0});
    m.aux = Image::filled(4, 3, {100, 0, 0, 0});
    return m;
}

TEST(LawnMasks, the_border_and_beyond_read_as_outside) {
    LawnMasks m = small_masks();
    m.lawn = Image::filled(4, 3, {255, 255, 0, 0});
    m.aux = Image::filled(4, 3, {0, 0, 0, 255});
    for (auto [x, z] :
         {std::pair{-46.0f, 0.0f}, {46.0f, 0.0f}, {0.0f, -33.0f}, {0.0f, 36.0f}, {-100.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(m.ground_y(x, z), -0.015f) << x << ", " << z;
        EXPECT_EQ(m.kind_at(x, z), 1);
        EXPECT_FLOAT_EQ(m.density(x, z), 0.0f);
        EXPECT_FLOAT_EQ(m.litter_at(x, z), 0.0f);
        EXPECT_EQ(m.surface_at(x, z), "");
    }
    EXPECT_EQ(m.kind_at(-45.99f, 0.0f), 0);
    EXPECT_NEAR(m.ground_y(-45.99f, 0.0f), 0.12f, 1e-6);
}

TEST(LawnMasks, bilinear_blends_between_pixel_centres_and_clamps_at_the_edge) {
    LawnMasks m = small_masks();
    m.lawn.set_pixel(0, 0, {0, 0, 0, 0});
    m.lawn.set_pixel(1, 0, {255, 0, 0, 0});
    const float c = 23.0f;  // the pixel size
    // The centre of pixel (0, 0), of pixel (1, 0), and half way between them.
    EXPECT_NEAR(m.density(-46.0f + 0.5f * c, -33.0f + 0.5f * c), 0.0f, 1e-5);
    EXPECT_NEAR(m.density(-46.0f + 1.5f * c, -33.0f + 0.5f * c), 1.0f, 1e-5);
    EXPECT_NEAR(m.density(-46.0f + 1.0f * c, -33.0f + 0.5f * c), 0.5f, 1e-5);
    // Toward the rectangle's corner nothing is extrapolated: pixel (0, 0) holds.
    EXPECT_NEAR(m.density(-45.9f, -32.9f), 0.0f, 1e-5);
    // A quarter of the way down to row 1 (0 there): three quarters of row 0's blend.
    EXPECT_NEAR(m.density(-46.0f + 1.0f * c, -33.0f + 0.75f * c), 0.375f, 1e-5);
}

TEST(LawnMasks, kind_rounds_the_stored_value_in_the_pixel_that_holds_the_point) {
    LawnMasks m = small_masks();
    const struct {
        uint8_t r;
        int kind;
    } cases[] = {{0, 0}, {49, 0}, {51, 1}, {100, 1}, {149, 1}, {151, 2}, {200, 2}, {255, 3}};
    for (auto c : cases) {
        m.aux.set_pixel(2, 1, {c.r, 0, 0, 0});
        EXPECT_EQ(m.kind_at(-46.0f + 2.01f * 23.0f, -33.0f + 1.99f * 23.0f), c.kind) << int(c.r);
    }
    // No blending: just left of the pixel the neighbour answers.
    EXPECT_EQ(m.kind_at(-46.0f + 1.99f * 23.0f, -33.0f + 1.5f * 23.0f), 1);
}

TEST(LawnMasks, mud_wins_over_dirt_and_only_open_lawn_has_a_surface) {
    LawnMasks m = small_masks();
    const struct {
        uint8_t kind, dirt, mud;
        const char* surface;
    } cases[] = {{0, 0, 0, "grass"},  {0, 160, 0, "dirt"},    {0, 160, 140, "mud"},
                 {0, 0, 140, "mud"},  {0, 150, 120, "grass"},  // 0.588 and 0.47: neither
                 {100, 160, 140, ""}, {200, 0, 0, ""}};
    for (auto c : cases) {
        m.aux = Image::filled(4, 3, {c.kind, c.dirt, c.mud, 0});
        EXPECT_EQ(m.surface_at(0.0f, 0.0f), c.surface)
            << int(c.kind) << " " << int(c.dirt) << " " << int(c.mud);
    }
}

TEST(LawnMasks, an_aux_mask_of_another_size_is_refused) {
    LawnMasks m = small_masks();
    m.aux = Image::filled(5, 3, {0, 0, 0, 0});
    EXPECT_FALSE(m.valid());
    EXPECT_EQ(m.kind_at(0.0f, 0.0f), 1);
    EXPECT_FLOAT_EQ(m.ground_y(0.0f, 0.0f), -0.015f);
}

}  // namespace
