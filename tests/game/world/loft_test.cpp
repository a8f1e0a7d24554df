#include "game/world/loft.h"

#include <gtest/gtest.h>

#include "game/world/truck_model.h"

namespace {

using game::Loft;
using game::LoftSpec;
using game::SectionKey;
using game::TruckModel;

LoftSpec cab_body() {
    LoftSpec s;
    s.keys = TruckModel::cab_keys();
    s.arches = {{-5.45f, 0.35f, 0.46f}};
    s.step = 0.05f;
    s.ring = 18;
    s.glass = game::GlassZones{-7.15f, -5.41f, -6.03f, -5.39f, 0.8f};
    return s;
}

TEST(Loft, rear_key_half_outline_with_ring_18) {
    const std::vector<glm::vec2> want = {{0, 0.62f},         {0.552f, 0.62f},    {0.92f, 0.62f},
                                         {0.9517f, 0.6267f}, {0.9766f, 0.645f},  {0.99f, 0.67f},
                                         {1.002f, 1.1265f},  {0.99f, 1.47f},     {0.986f, 1.5f},
                                         {0.941f, 1.81f},    {0.9f, 2.12f},      {0.8956f, 2.1536f},
                                         {0.8826f, 2.185f},  {0.8619f, 2.2119f}, {0.835f, 2.2326f},
                                         {0.8036f, 2.2456f}, {0.77f, 2.25f},     {0, 2.25f}};
    const auto keys = TruckModel::cab_keys();
    const std::vector<glm::vec2> half = Loft::half(Loft::sec(keys, {}, -7.27f), 18);
    ASSERT_EQ(half.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(half[i].x, want[i].x, 6e-5f) << i;
        EXPECT_NEAR(half[i].y, want[i].y, 6e-5f) << i;
    }
    EXPECT_EQ(Loft::full_ring(Loft::sec(keys, {}, -7.27f), 18).size(), 34u);
    // With ring 12 the roof corner has no points: straight from (hwt', g) to the top.
    const auto h12 = Loft::half(Loft::sec(keys, {}, -7.27f), 12);
    ASSERT_EQ(h12.size(), 12u);
    EXPECT_NEAR(h12[10].x, 0.9f, 1e-5f);
    EXPECT_EQ(h12[11], glm::vec2(0, 2.25f));
}

TEST(Loft, the_cab_body_has_84_stations_and_the_lining_50) {
    EXPECT_EQ(Loft::stations(cab_body()).size(), 84u);
    LoftSpec lining;
    lining.keys = TruckModel::cab_keys(0.045f);
    lining.step = 0.06f;
    EXPECT_EQ(Loft::stations(lining).size(), 50u);
}

TEST(Loft, sections_clamp_the_belt_ease_between_keys_and_rise_over_the_arch) {
    const auto keys = TruckModel::cab_keys();
    const std::vector<game::LoftArch> arch = {{-5.45f, 0.35f, 0.46f}};
    // The nose: the roof corner shrinks to 0.9 x (yt - belt).
    const auto nose = Loft::half(Loft::sec(keys, {}, -4.62f), 18);
    EXPECT_NEAR(nose.back().y - nose[10].y, 0.018f, 1e-5f);
    // The inset lining's front belts sit 15 mm under its roofs.
    const auto inset = TruckModel::cab_keys(0.045f);
    EXPECT_NEAR(Loft::sec(inset, {}, inset[6].z).belt, 1.14f, 1e-5f);
    EXPECT_NEAR(Loft::sec(inset, {}, inset[7].z).belt, 1.06f, 1e-5f);
    EXPECT_NEAR(Loft::sec(keys, arch, -5.45f).yb_arch, 0.81f, 1e-5f);
    EXPECT_NEAR(Loft::sec(keys, arch, -5.45f - 0.46f).yb_arch, 0.62f, 1e-5f);
    EXPECT_NEAR(Loft::sec(keys, arch, -5.45f + 0.47f).yb_arch, 0.62f, 1e-5f);
    // Before the first key and beyond the last: the end keys' values.
    EXPECT_EQ(Loft::sample(keys, -20.0f, &SectionKey::yt), 2.25f);
    EXPECT_EQ(Loft::sample(keys, 20.0f, &SectionKey::yt), 1.12f);
    // Halfway between keys 3 and 4 the ease is exactly halfway.
    EXPECT_NEAR(Loft::sample(keys, (-6.27f - 6.05f) / 2, &SectionKey::yt), 2.27f, 1e-5f);
    // Two keys at one z make a step there.
    const auto step = Loft::keys_from({{0.0f, 1.0f, 2.0f}, {1.0f, {}, 3.0f}, {1.0f, {}, 5.0f}});
    EXPECT_EQ(Loft::sample(step, 1.0f, &SectionKey::yt), 3.0f);
    EXPECT_EQ(Loft::sample(step, 1.001f, &SectionKey::yt), 5.0f);
    EXPECT_EQ(step[2].yb, 1.0f);  // taken from the key before
}

TEST(Loft, the_shell_faces_outward_and_the_windows_split_off_as_glass) {
    const game::LoftResult r = Loft::build(cab_body());
    ASSERT_TRUE(r.body);
    ASSERT_EQ(r.body->surfaces.size(), 2u);
    ASSERT_TRUE(r.glass);
    const auto& shell = r.body->surfaces[0];
    size_t checked = 0;
    for (size_t t = 0; t < shell.triangle_count(); ++t) {
        glm::vec3 a = shell.positions[shell.indices[t * 3]],
                  b = shell.positions[shell.indices[t * 3 + 1]],
                  c = shell.positions[shell.indices[t * 3 + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-9f) continue;
        glm::vec3 m = (a + b + c) / 3.0f;
        game::Section s = Loft::sec(TruckModel::cab_keys(), {}, m.z);
        glm::vec3 out = m - glm::vec3(0, 0.5f * (s.yb + s.yt), m.z);
        EXPECT_GT(glm::dot(n, out), 0.0f) << t;
        ++checked;
    }
    EXPECT_GT(checked, 4000u);
    for (const glm::vec3& n : shell.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    // The caps face -z at the rear and +z at the front.
    const auto& caps = r.body->surfaces[1];
    for (size_t i = 0; i < caps.positions.size(); ++i)
        EXPECT_NEAR(caps.normals[i].z, caps.positions[i].z < -6.0f ? -1.0f : 1.0f, 1e-4f);
    // No glass zones, or zones no quad falls into: no glass, every quad in the shell.
    LoftSpec plain = cab_body();
    plain.glass.reset();
    const game::LoftResult p = Loft::build(plain);
    EXPECT_FALSE(p.glass);
    EXPECT_EQ(p.body->surfaces[0].triangle_count(),
              shell.triangle_count() + r.glass->surfaces[0].triangle_count());
    plain.glass = game::GlassZones{50, 51, 50, 51, 0.1f};
    EXPECT_FALSE(Loft::build(plain).glass);
}

}  // namespace
