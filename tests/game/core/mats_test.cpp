/*
 * Checks how materials are found, built and shared by name. A MatsStore caches them: scans put
 * world materials in, and get_mat returns the cached one or builds it from the table, a special
 * rule or the magenta fallback. from_desc turns a JSON description into either a shared named
 * material or one of its own that stays out of the cache. Each test starts with an empty store,
 * because what is already cached decides what later calls return. Many checks compare pointers,
 * since sharing one object per name is part of the contract.
 */
#include "game/core/mats.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"

namespace {
using engine::json;
using engine::render::CullMode;
using engine::render::MaterialDesc;
using engine::render::MaterialRef;
using engine::render::Transparency;
using game::Mats;
using game::MatsStore;

// Each call makes a new object, so two materials with the same name can still be told apart by
// pointer.
MaterialRef world_mat(const std::string& name, glm::vec4 albedo) {
    auto m = std::make_shared<MaterialDesc>();
    m->name = name;
    m->albedo = albedo;
    return m;
}

// Pass only colours known to parse, because the result is dereferenced directly.
glm::vec4 lin(const char* hex) {
    return *Mats::parse_color(hex);
}

// Compares alpha as well as the colour, within 1e-4 to allow for rounding in the conversion.
void expect_color(const glm::vec4& got, const glm::vec4& want) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << "channel " << k;
}

// The set drops duplicates, so a repeated name would leave fewer than 72. The first and last names
// also pin the ends of the table.
TEST(Mats, flat_table_has_its_72_distinct_rows) {
    std::set<std::string> names;
    for (const auto& row : Mats::FLAT) {
        names.insert(row.name);
        EXPECT_TRUE(Mats::parse_color(row.color)) << row.name;
        EXPECT_GE(row.roughness, 0.0f);
        EXPECT_LE(row.roughness, 1.0f);
    }
    EXPECT_EQ(names.size(), 72u);
    EXPECT_STREQ(Mats::FLAT.front().name, "white");
    EXPECT_STREQ(Mats::FLAT.back().name, "ropeMetal");
}

TEST(Mats, builds_table_rows_and_specials_by_their_rules) {
    MatsStore store;
    auto white = Mats::get_mat(store, "white");
    expect_color(white->albedo, lin("#ecebe6"));
    EXPECT_FLOAT_EQ(white->roughness, 0.35f);
    EXPECT_EQ(white->transparency, Transparency::opaque);

    EXPECT_FLOAT_EQ(Mats::get_mat(store, "chrome")->metallic, 1.0f);
    auto brown = Mats::get_mat(store, "brownGlass");
    EXPECT_EQ(brown->transparency, Transparency::alpha_blend);
    EXPECT_FLOAT_EQ(brown->albedo.a, 0.85f);
    EXPECT_EQ(Mats::get_mat(store, "lampShade")->cull, CullMode::none);
    EXPECT_EQ(Mats::get_mat(store, "charred")->cull, CullMode::back);

    auto glass = Mats::get_mat(store, "glass");
    EXPECT_EQ(glass->transparency, Transparency::alpha_blend);
    EXPECT_FLOAT_EQ(glass->albedo.a, 0.22f);
    EXPECT_EQ(glass->cull, CullMode::none);
    auto water = Mats::get_mat(store, "water");
    EXPECT_EQ(water->cull, CullMode::back);
    EXPECT_FLOAT_EQ(water->metallic, 0.1f);
    EXPECT_EQ(Mats::get_mat(store, "bulbOff")->cull, CullMode::back);
    auto on = Mats::get_mat(store, "bulbOn");
    EXPECT_FLOAT_EQ(on->emission_energy, 6.0f);
    // Emission has three channels; the added 1 matches the opaque alpha that lin gives for a
    // six-digit colour.
    expect_color(glm::vec4(on->emission, 1), lin("#ffd9a0"));
    EXPECT_EQ(on->transparency, Transparency::opaque);
    EXPECT_FLOAT_EQ(Mats::get_mat(store, "ledRed")->emission_energy, 2.5f);

    // Capture starts before the loop so that a special without a build rule is noticed through its
    // fallback warning.
    engine::LogCapture log;
    for (const char* name : Mats::SPECIALS) EXPECT_EQ(Mats::get_mat(store, name)->name, name);
    EXPECT_FALSE(log.contains("Нет материала"));

    EXPECT_EQ(Mats::get_mat(store, "white"), white);  // one shared material per name
    EXPECT_EQ(store.find("glass"), glass);
}

// Whatever enters the cache first under a name stays there, so world materials win only if they
// are scanned before get_mat builds that name.
TEST(Mats, world_materials_win_and_the_first_of_a_name_stays) {
    MatsStore store;
    auto first = world_mat("white", {0.1f, 0.2f, 0.3f, 1});
    auto second = world_mat("white", {0.9f, 0.9f, 0.9f, 1});
    auto wp = world_mat("wpHall", {0.5f, 0.5f, 0.4f, 1});
    // The null entry must not occupy the name wpHall, or find could not return wp. The second
    // white arrives after the first and has to lose.
    Mats::scan(
        store,
        {{"white", first}, {"", wp}, {"wpHall", nullptr}, {"white", second}, {"wpHall", wp}});
    EXPECT_EQ(Mats::get_mat(store, "white"), first);
    // A null description means "white", and that goes through the cache too, so it gives the world
    // material rather than the table row.
    EXPECT_EQ(Mats::from_desc(store, json()), first);
    EXPECT_EQ(store.find("wpHall"), wp);

    // A later scan never replaces what is cached, the built table rows included.
    auto glass = Mats::get_mat(store, "glass");
    // Here the scan comes too late: glass has already been built, so the red world material is
    // ignored.
    Mats::scan(store, {{"glass", world_mat("glass", {1, 0, 0, 1})}});
    EXPECT_EQ(Mats::get_mat(store, "glass"), glass);
}

// The name comes from the material itself, or from the surface's material_name when the material
// has none. The null mesh and the third surface, which has no material, add nothing, so the cache
// ends with 2 entries.
TEST(Mats, scans_materials_off_meshes) {
    MatsStore store;
    auto mesh = std::make_shared<engine::render::MeshData>();
    mesh->surfaces.resize(3);
    mesh->surfaces[0].material = world_mat("fabric", {1, 1, 0, 1});
    mesh->surfaces[1].material = world_mat("", {0, 1, 0, 1});
    mesh->surfaces[1].material_name = "carpet";
    Mats::scan_meshes(store, {nullptr, mesh});
    EXPECT_EQ(store.find("fabric"), mesh->surfaces[0].material);
    EXPECT_EQ(store.find("carpet"), mesh->surfaces[1].material);
    EXPECT_EQ(store.cache.size(), 2u);
}

// has answers for names that can be built, not just cached ones: rail is known before anything
// asks for it. The fallback is cached under the unknown name, which is why the second get_mat does
// not warn and has then turns true, until clear empties the store.
TEST(Mats, unknown_name_is_magenta_warned_once_and_cached) {
    MatsStore store;
    EXPECT_FALSE(Mats::has(store, "unobtainium"));
    EXPECT_TRUE(Mats::has(store, "rail"));
    EXPECT_TRUE(Mats::has(store, "windowLit"));
    engine::LogCapture log;
    auto a = Mats::get_mat(store, "unobtainium");
    auto b = Mats::get_mat(store, "unobtainium");
    EXPECT_EQ(a, b);
    EXPECT_EQ(log.count("Нет материала unobtainium"), 1);
    expect_color(a->albedo, {1, 0, 1, 1});
    EXPECT_TRUE(Mats::has(store, "unobtainium"));

    store.clear();
    EXPECT_FALSE(Mats::has(store, "unobtainium"));
}

TEST(Mats, descriptions_build_their_own_materials) {
    MatsStore store;
    // Without "ei" an emissive colour gets energy 1; an explicit 0, as in the next case, is kept
    // and not taken for a missing value.
    auto red_green = Mats::from_desc(store, json{{"color", "#ff0000"}, {"emissive", "#00ff00"}});
    expect_color(red_green->albedo, {1, 0, 0, 1});
    expect_color(glm::vec4(red_green->emission, 1), {0, 1, 0, 1});
    EXPECT_FLOAT_EQ(red_green->emission_energy, 1.0f);

    auto dark =
        Mats::from_desc(store, json{{"color", "#ff0000"}, {"emissive", "#00ff00"}, {"ei", 0}});
    EXPECT_FLOAT_EQ(dark->emission_energy, 0.0f);

    // A known "mat" wins over the colour beside it, and the shared material comes back unchanged.
    EXPECT_EQ(Mats::from_desc(store, json{{"mat", "bulbOn"}, {"color", "#123456"}}),
              Mats::get_mat(store, "bulbOn"));
    EXPECT_EQ(Mats::from_desc(store, "rail"), Mats::get_mat(store, "rail"));

    // An unknown "mat" with a colour builds a separate material on each call. It is not cached, so
    // the name stays unknown to has and changing one result cannot affect the other. Opacity 0.5
    // switches to alpha blending; without opacity it stays opaque.
    const size_t cached = store.cache.size();
    auto own =
        Mats::from_desc(store, json{{"mat", "neonSign"}, {"color", "#0000ff"}, {"opacity", 0.5}});
    auto own2 = Mats::from_desc(store, json{{"mat", "neonSign"}, {"color", "#0000ff"}});
    EXPECT_NE(own, own2);
    EXPECT_EQ(store.cache.size(), cached);
    EXPECT_FALSE(Mats::has(store, "neonSign"));
    EXPECT_EQ(own->transparency, Transparency::alpha_blend);
    EXPECT_FLOAT_EQ(own->albedo.a, 0.5f);
    EXPECT_EQ(own2->transparency, Transparency::opaque);
}

TEST(Mats, malformed_description_colours_take_their_defaults) {
    MatsStore store;
    // Too short, not hex, wrong digits, a number and null all end as white. The unreadable
    // emissive colour also cancels "ei": 3, leaving energy 0.
    for (const json& color : {json("#12"), json("red"), json("#gg0000"), json(12), json()}) {
        SCOPED_TRACE(color.dump());
        auto m = Mats::from_desc(store, json{{"color", color}, {"emissive", "#zz"}, {"ei", 3}});
        expect_color(m->albedo, {1, 1, 1, 1});
        EXPECT_FLOAT_EQ(m->emission_energy, 0.0f);
    }
    // A description that is a number is treated like a missing one and gives white.
    EXPECT_EQ(Mats::from_desc(store, json(42)), Mats::get_mat(store, "white"));
    expect_color(*Mats::parse_color("fff"), {1, 1, 1, 1});
    // The last pair of eight digits is alpha, and it is scaled linearly: 0x80 is 128, so 128 /
    // 255, about 0.502.
    EXPECT_NEAR(Mats::parse_color("#80808080")->a, 128.0f / 255.0f, 1e-6f);
}

// meshes fills in materials by material_name and leaves a surface without a name empty. set_all
// then replaces every surface, the unnamed one included.
TEST(Mats, mesh_helpers_replace_surface_materials) {
    MatsStore store;
    engine::render::MeshData mesh;
    mesh.surfaces.resize(3);
    mesh.surfaces[0].material_name = "brick";
    mesh.surfaces[1].material_name = "glass";
    Mats::meshes(store, mesh);
    EXPECT_EQ(mesh.surfaces[0].material, Mats::get_mat(store, "brick"));
    EXPECT_EQ(mesh.surfaces[1].material, Mats::get_mat(store, "glass"));
    EXPECT_FALSE(mesh.surfaces[2].material);

    auto charred = Mats::get_mat(store, "charred");
    Mats::set_all(&mesh, charred);
    for (const auto& s : mesh.surfaces) EXPECT_EQ(s.material, charred);
    Mats::set_all(nullptr, charred);  // nothing to do
}

}  // namespace
