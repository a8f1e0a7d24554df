/*
 * Rolls paint onto the four walls of the hall and checks both records that a stroke leaves: pixels
 * in the wall's image, and a colour per 0.2 m cell from which coverage is computed. SetUp builds
 * the walls; helpers turn wall coordinates, u along the wall and v up from the floor, into world
 * points for stroke() or into pixels. Cells in openings or past the wall's end can be marked but
 * never count. Pixels reach the texture later, through update().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "engine/core/state_dump.h"
#include "game/core/paint_colors.h"
#include "sim_world.h"

namespace {

using game::PaintSurface;
using game::PaintSystem;

struct Hall : ::testing::Test {
    sims_test::SimWorld w;
    PaintSystem& paint = *w.paint;
    void SetUp() override { paint.build_hall(); }

    // Gives a reference to the live surface, so a test sees cells and pixels change after each
    // stroke. An unknown id yields a static blank surface, since a reference needs something to
    // refer to.
    const PaintSurface& wall(const std::string& id) {
        for (const PaintSurface& s : paint.surfaces())
            if (s.id == id) return s;
        static PaintSurface none;
        return none;
    }
    // A point on a wall at (u, v), facing into the room.
    glm::vec3 on(const PaintSurface& s, double u, double v, float off = 0.0f) {
        return s.origin + s.u_dir * float(u) + glm::vec3(0, float(v), 0) + s.normal * off;
    }
    // Rolls a colour over every cell centre of a wall that is not in an opening.
    void roll_all(const PaintSurface& s, const std::string& color) {
        for (int j = 0; j < s.nv; ++j)
            for (int i = 0; i < s.nu; ++i) {
                if (!s.valid[size_t(j * s.nu + i)]) continue;
                paint.stroke(on(s, (i + 0.5) * 0.2, (j + 0.5) * 0.2), s.normal, color, 1.0);
            }
    }
    glm::u8vec4 px_at(const PaintSurface& s, double u, double v) {
        // Images have 64 pixels per metre with row 0 at the top, hence the flipped v: on a 2.8 m
        // wall, u 3.0 and v 1.4 give column 192, row 89.
        return s.img().pixel(int(u * 64), int((s.height - v) * 64));
    }
};

TEST_F(Hall, walls_have_the_sizes_and_valid_cells_of_the_hall) {
    struct Row {
        const char* id;
        int w, h, nu, nv, valid;
    };
    // For the back wall, 8.44 m give 540 pixels and 43 columns, the last one partial. Of 43 x 14 =
    // 602 cells, the 14 in that column have their centre at 8.5 m, past the end, and the two doors
    // take 90 more, which leaves 498. The east wall loses only its last column: 34 x 14 - 14 =
    // 462.
    const Row rows[] = {{"front", 540, 179, 43, 14, 384},
                        {"east", 425, 179, 34, 14, 462},
                        {"back", 540, 179, 43, 14, 498},
                        {"west", 425, 179, 34, 14, 385}};
    ASSERT_EQ(paint.surfaces().size(), 4u);
    for (const Row& r : rows) {
        const PaintSurface& s = wall(r.id);
        EXPECT_EQ(s.img().width, r.w) << r.id;
        EXPECT_EQ(s.img().height, r.h) << r.id;
        EXPECT_EQ(s.nu, r.nu) << r.id;
        EXPECT_EQ(s.nv, r.nv) << r.id;
        EXPECT_EQ(s.valid_count(), r.valid) << r.id;
    }
    EXPECT_EQ(paint.valid_cells(), 1729);
    // The task's 60 % needs 1038 cells.
    EXPECT_LT(1037.0 / 1729.0, 0.6);
    EXPECT_GE(1038.0 / 1729.0, 0.6);
    // A second build adds nothing; the walls are drawn.
    paint.build_hall();
    EXPECT_EQ(paint.surfaces().size(), 4u);
    for (const PaintSurface& s : paint.surfaces())
        EXPECT_NE(w.render.mesh(s.mesh_id), nullptr) << s.id;
}

TEST_F(Hall, mesh_pieces_leave_the_openings_out) {
    const PaintSurface& back = wall("back");
    // Two doors from the floor: left of, over and right of each, then the rest.
    ASSERT_EQ(back.pieces.size(), 5u);
    double area = 0;
    for (auto& p : back.pieces) area += (p.u1 - p.u0) * (p.v1 - p.v0);
    EXPECT_NEAR(area, 8.44 * 2.8 - (0.9 + 1.0) * 2.1, 1e-5);
}

TEST_F(Hall, full_coverage_and_repainting_over_wrong_paint) {
    for (const PaintSurface& s : paint.surfaces()) roll_all(s, "mint");
    EXPECT_DOUBLE_EQ(paint.coverage("mint"), 1.0);
    EXPECT_DOUBLE_EQ(paint.wrong_coverage("mint"), 0.0);

    // Repainting replaces a cell's colour, so the 384 valid cells of this wall move from mint to
    // pink and the shares still add up to one.
    roll_all(wall("front"), "pink");
    EXPECT_NEAR(paint.wrong_coverage("mint"), 384.0 / 1729.0, 1e-9);
    EXPECT_NEAR(paint.coverage("mint"), 1.0 - 384.0 / 1729.0, 1e-9);
    EXPECT_NEAR(paint.coverage("pink"), 384.0 / 1729.0, 1e-9);

    roll_all(wall("front"), "mint");
    EXPECT_DOUBLE_EQ(paint.coverage("mint"), 1.0);
    EXPECT_DOUBLE_EQ(paint.wrong_coverage("mint"), 0.0);
    EXPECT_DOUBLE_EQ(paint.coverage("nope"), 0.0);
}

TEST_F(Hall, strokes_off_the_wall_facing_away_or_in_openings_paint_nothing) {
    const PaintSurface& front = wall("front");
    struct Case {
        const char* what;
        glm::vec3 point, normal;
        bool ok;
    };
    // The distance limit lies between 0.11 and 0.13 m. A zero normal passes because it gives no
    // direction to reject, while a sideways or reversed one fails.
    const Case cases[] = {
        {"on the wall", on(front, 1.0, 1.0), front.normal, true},
        {"0.11 m off", on(front, 1.0, 1.0, 0.11f), front.normal, true},
        {"0.13 m off", on(front, 1.0, 1.0, 0.13f), front.normal, false},
        {"facing away", on(front, 1.0, 1.0), -front.normal, false},
        {"sideways", on(front, 1.0, 1.0), front.u_dir, false},
        {"no normal", on(front, 1.0, 1.0), glm::vec3(0), true},
        {"in the window", on(front, 2.5, 1.5), front.normal, false},
        {"in the doorway", on(front, 4.7, 1.0), front.normal, false},
        {"just beside the window", on(front, 1.58, 1.5), front.normal, true},
        {"past the end", on(front, 8.6, 1.0), front.normal, false},
        {"below the floor", on(front, 1.0, -0.1), front.normal, false},
        {"not finite", glm::vec3(NAN, 7, -18.3f), front.normal, false},
        {"far outside", glm::vec3(1e9f, 7, -18.3f), front.normal, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paint.stroke(c.point, c.normal, "mint", 1.0), c.ok) << c.what;
}

TEST_F(Hall, a_stroke_near_an_opening_sets_cells_that_never_count) {
    const PaintSurface& front = wall("front");
    // Just left of the window: the stroke reaches cells inside it.
    ASSERT_TRUE(paint.stroke(on(front, 1.55, 1.5), front.normal, "mint", 1.0));
    int set = 0, counted = 0;
    // A negative cell is unpainted. The valid flag adds 0 or 1, so counted holds just the painted
    // cells that coverage may use.
    for (size_t k = 0; k < front.cells.size(); ++k)
        if (front.cells[k] >= 0) {
            ++set;
            counted += front.valid[k];
        }
    EXPECT_EQ(set, 9);  // 3 columns by 3 rows
    EXPECT_LT(counted, set);
    EXPECT_NEAR(paint.coverage("mint"), counted / 1729.0, 1e-12);
}

TEST_F(Hall, opacity_follows_the_amount_and_an_unknown_colour_keeps_the_cells) {
    const PaintSurface& east = wall("east");
    // A copy, because east refers to the live surface whose image the stroke changes.
    const engine::render::Image before = east.img();
    ASSERT_TRUE(paint.stroke(on(east, 3.0, 1.4), east.normal, "pink", 0.0));
    // 55 % of the way from the wallpaper to pink (#ff4fa3) over the mark, on average: the
    // light and dark streaks roughly cancel.
    double ratio = 0;
    int n = 0;
    // The mark reaches 12.8 pixels to each side and 16 up and down, so it starts near column 179
    // and row 73. The loops begin one pixel further in and stop before the far edges.
    const int x0 = int(3.0 * 64 - 12.8), y0 = int((2.8 - 1.4) * 64 - 16);
    for (int y = y0 + 1; y < y0 + 31; ++y)
        for (int x = x0 + 1; x < x0 + 24; ++x) {
            double b = before.pixel(x, y).g, a = east.img().pixel(x, y).g;
            // The share of the way from the old green to pink's green, 0x4f or 79. From 200, a
            // pixel at 133 has gone 67 of 121, about 0.55.
            ratio += (a - b) / (0x4f - b);
            ++n;
        }
    EXPECT_NEAR(ratio / n, 0.55, 0.04);
    // Amounts beyond 0..1 are held to it: never more than 95 % of the way (or past pink).
    for (auto [u, amount, want] : {std::tuple{5.0, 7.0, 0.95}, std::tuple{1.0, -2.0, 0.55}}) {
        const engine::render::Image clean = east.img();
        ASSERT_TRUE(paint.stroke(on(east, u, 1.4), east.normal, "pink", amount));
        double r = 0;
        int k = 0;
        const int xa = int(u * 64 - 12.8);
        for (int y = y0 + 1; y < y0 + 31; ++y)
            for (int x = xa + 1; x < xa + 24; ++x) {
                double b = clean.pixel(x, y).g, a = east.img().pixel(x, y).g;
                r += (a - b) / (0x4f - b);
                ++k;
            }
        EXPECT_NEAR(r / k, want, 0.05) << "amount " << amount;
    }
    double pink = paint.coverage("pink");
    EXPECT_GT(pink, 0.0);

    // White over the pink mark, and the pink cells stay pink.
    ASSERT_TRUE(paint.stroke(on(east, 3.0, 1.4), east.normal, "purple", 1.0));
    glm::u8vec4 white = px_at(east, 3.0, 1.4);
    EXPECT_GT(white.g, 200);
    EXPECT_DOUBLE_EQ(paint.coverage("pink"), pink);
    EXPECT_EQ(game::PaintColors::hex("purple"), "#ffffff");
    EXPECT_EQ(game::PaintColors::hex("sky"), "#9fc4e6");
}

TEST_F(Hall, images_are_uploaded_at_most_every_twentieth_of_a_second) {
    const PaintSurface& west = wall("west");
    uint64_t v0 = west.tex->version;
    ASSERT_TRUE(paint.stroke(on(west, 1.0, 1.0), west.normal, "sky", 1.0));
    paint.update(0.03);
    EXPECT_EQ(west.tex->version, v0);
    // The two updates together make 0.06 s, past the 0.05 s interval, so the waiting change goes
    // up in one upload.
    paint.update(0.03);
    EXPECT_EQ(west.tex->version, v0 + 1);
    paint.update(0.1);  // nothing changed since
    EXPECT_EQ(west.tex->version, v0 + 1);
    EXPECT_EQ(wall("front").tex->version, v0);
}

TEST_F(Hall, the_state_dump_shows_the_ordered_and_the_wrong_paint) {
    engine::StateDump dump;
    // Registered before the order's colour is set and before any stroke: the section reads the
    // state when the dump is built.
    paint.add_dump_section(dump);
    w.game.order.color = "sky";
    const PaintSurface& back = wall("back");
    paint.stroke(on(back, 3.1, 1.1), back.normal, "sky", 1.0);
    // A metre from the first mark, so the two blocks of 9 cells share none, and both lie clear of
    // the doors: 18 painted, half of them in the ordered colour.
    paint.stroke(on(back, 4.1, 1.1), back.normal, "swamp", 1.0);
    engine::json j = dump.build()["paint"];
    EXPECT_EQ(j["valid"], 1729);
    EXPECT_EQ(j["color"], "sky");
    EXPECT_NEAR(j["coverage"].get<double>(), 9.0 / 1729.0, 1e-9);
    EXPECT_NEAR(j["wrong_coverage"].get<double>(), 9.0 / 1729.0, 1e-9);
    EXPECT_EQ(j["painted"], 18);
}

}  // namespace
