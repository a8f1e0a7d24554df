/*
 * Checks the loader that turns a baked scene, a fixture file and a collider file into nodes,
 * physics bodies and interaction areas. The fixture class writes a tiny world of three files to a
 * temporary folder; each test calls write_data, then load_world, and only then looks things up by
 * reference. Bodies and areas land in one physics world, so results are confirmed by casting rays
 * into it as well as by asking the loader. The last test damages one file at a time and expects an
 * error that names it.
 */
#include "game/world/world_loader.h"

#include <gtest/gtest.h>

#include "engine/assets/gltf_writer.h"
#include "engine/assets/model_node.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/core/interact.h"
#include "game/core/mats.h"
#include "game/objects/fixture.h"
#include "game/temp_dir.h"
#include "game/world/physics_space.h"
#include "game/world/world_body.h"

namespace {

using engine::json;
using game::WorldLoader;

// A unit cube surface in one material.
engine::render::MeshData cube(const std::string& mat) {
    engine::render::MeshData m;
    m.name = mat;
    engine::render::MeshSurface s;
    const glm::vec3 p[8] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f},
                            {-.5f, .5f, -.5f},  {-.5f, -.5f, .5f}, {.5f, -.5f, .5f},
                            {.5f, .5f, .5f},    {-.5f, .5f, .5f}};
    s.positions.assign(p, p + 8);
    // Eight shared corners cannot carry a normal per face, so all point up; no check here reads
    // them.
    s.normals.assign(8, glm::vec3(0, 1, 0));
    s.indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                 3, 6, 2, 3, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    s.material_name = mat;
    auto md = std::make_shared<engine::render::MaterialDesc>();
    md->name = mat;
    md->albedo = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
    s.material = md;
    m.surfaces.push_back(s);
    return m;
}

// A tiny world: two nodes named "dup" (the second child wins the index), a panel mesh at
// (0, 1, 2) in the world's "wood", a proxy mesh for a hitbox, and two flat slabs: the
// yard's asphalt on the ground and a floor up at 6 m.
void write_scene(const std::filesystem::path& dir) {
    engine::assets::ModelAsset a;
    a.name = "mini";
    int root = a.add_node("world");
    int first = a.add_node("dup", root);
    // Only the first "dup" gets a child, and that is how a test tells which of the two the index
    // holds.
    a.add_node("inner", first);
    int second = a.add_node("dup", root);
    (void)second;
    engine::anim::BonePose at;
    at.position = {0, 1, 2};
    int panel = a.add_node("panel", root, at);
    a.set_node_mesh(panel, a.add_mesh(cube("wood")));
    int proxy = a.add_node("proxy", root);
    a.set_node_mesh(proxy, a.add_mesh(cube("glass")));
    for (auto [name, y] : {std::pair{"asphalt", 0.0f}, {"floor6", 6.0f}}) {
        // Both slabs have the same mesh, 20 by 20 and 5 mm thick once scaled; they differ only in
        // name and height.
        engine::anim::BonePose flat;
        flat.position = {0, y, 0};
        flat.scale = {20, 0.005f, 20};
        a.set_node_mesh(a.add_node(name, root, flat), a.add_mesh(cube("stone")));
    }
    // Fatal assertions work only in functions returning void, so this helper cannot hand back a
    // value.
    ASSERT_TRUE(engine::assets::write_glb(a, dir / "assets/world/world.baked.glb"));
}

// Builds a record for a one-metre box: h holds half sizes, so 0.5 means 1 m across. Keys in extra
// replace the defaults, so {"st", 0} changes the shape code of the same record.
json box_rec(const std::string& handle, const json& t, json extra = json::object()) {
    json r = {{"handle", handle}, {"owner", "StaticBody3D"}, {"ownerId", nullptr},
              {"st", 1},          {"h", {0.5, 0.5, 0.5}},    {"t", t},
              {"q", {0, 0, 0, 1}}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

class Loader : public ::testing::Test {
protected:
    TempDir dir;
    // The order of these members matters: space refers to physics and loader to space, and
    // destruction in reverse takes the loader down first.
    engine::physics::PhysicsWorld physics;
    game::PhysicsSpace space{physics};
    game::MatsStore mats;
    std::unique_ptr<WorldLoader> loader = std::make_unique<WorldLoader>(space, &mats);
    engine::Files files{dir.path(), dir.path() / "user"};
    // The three hits cover a plain area on "panel", an empty box marked as a hitbox on "proxy",
    // and a mesh that is not in the scene. The hidden list also names a node that does not exist,
    // which must not stop the load.
    json fixtures = {
        {"fixtures", {{"fx3", {{"cls", "Button"}, {"data", {{"mesh", {{"node", "panel"}}}}}}}}},
        {"worldKeys", {{"streetLamps", {{"on", false}, {"lamps", json::array()}}}}},
        {"lamps", json::array()},
        {"hiddenMeshes", {"inner", "no_such_node"}},
        {"hits",
         {{{"name", "panel"},
           {"min", {-0.5, -0.5, -0.5}},
           {"max", {0.5, 0.5, 0.5}},
           {"owner", "fx3"}},
          {{"name", "proxy"},
           {"min", {0, 0, 0}},
           {"max", {0, 0, 0}},
           {"owner", "fx4"},
           {"hitbox", true}},
          {{"name", "missing"}, {"min", {0, 0, 0}}, {"max", {1, 1, 1}}, {"owner", "fx5"}}}}};
    // The records stand apart along x, so a vertical ray at one x meets only the shape meant for
    // it. "3_0" and "4_0" name the same kinematic body and disagree on friction.
    json colliders = {
        {"list",
         {box_rec("1_0", {0, -0.5, 0}),
          box_rec("2_0", {5, 1, 0}, {{"ownerId", "fx9"}, {"fr", 0.3}}),
          box_rec(
              "3_0", {10, 1, 0},
              {{"kin", {{"body", "door"}, {"t", {10, 0, 0}}, {"q", {0, 0, 0, 1}}}}, {"fr", 0.2}}),
          box_rec("4_0", {11, 1, 0},
                  {{"ownerId", "fx10"},
                   {"fr", 0.9},
                   {"kin", {{"body", "door"}, {"t", {10, 0, 0}}, {"q", {0, 0, 0, 1}}}}}),
          box_rec("5_0", {20, 1, 0}, {{"owner", "Player"}, {"ownerId", "fx11"}}),
          box_rec("6_0", {30, 1, 0}, {{"st", 0}, {"r", 0.25}}),
          box_rec("7_0", {40, 1, 0}, {{"st", 7}})}}};

    // Writes all three files anew, so a test that changes fixtures or colliders must do so before
    // calling it.
    void write_data() {
        write_scene(dir.path());
        ASSERT_TRUE(engine::save_json_file(dir.path() / "data/fixtures.json", fixtures));
        ASSERT_TRUE(engine::save_json_file(dir.path() / "data/colliders.json", colliders));
    }
    // Casts straight down from y = 5 to y = -5, so the hit point is the top of whatever stands at
    // x, z. Areas are ignored unless asked for.
    std::optional<engine::physics::RayHit> down(float x, float z, bool areas = false) {
        engine::physics::RayQuery q;
        q.from = {x, 5, z};
        q.to = {x, -5, z};
        q.hit_areas = areas;
        return physics.ray_cast(q);
    }
};

TEST_F(Loader, IndexesTheFirstNodeMetAndHidesListedMeshes) {
    write_data();
    ASSERT_TRUE(loader->load_world(files));
    // Children are walked from the last: the second "dup" is met first.
    engine::Node* dup = loader->node(json{{"node", "dup"}});
    // No children means this is the second "dup"; the first holds "inner".
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->child_count(), 0u);
    EXPECT_EQ(loader->node(json("dup")), dup);
    EXPECT_EQ(loader->node(json(42)), nullptr);
    EXPECT_EQ(loader->node(json{{"node", "nope"}}), nullptr);
    // Names and node objects may be mixed in one list. The unknown name is dropped, which leaves 2
    // of 3 and no null among them; a value that is not a list gives an empty result.
    EXPECT_EQ(loader->node_list(json{"panel", "nope", {{"node", "proxy"}}}).size(), 2u);
    EXPECT_TRUE(loader->node_list(json("panel")).empty());
    auto* inner = dynamic_cast<engine::Node3D*>(loader->node(json("inner")));
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->is_visible());
    // The world's "wood" was registered before anything asked for it.
    EXPECT_TRUE(game::Mats::has(mats, "wood"));
    EXPECT_NEAR(game::Mats::get_mat(mats, "wood")->albedo.g, 0.4f, 1e-5f);
    // The written data says nothing about an order, so "mint" is the loader's own default.
    EXPECT_EQ(loader->order()["color"], "mint");
}

// The sun shines from above: a slab on the ground has no shadow to cast, a floor does.
TEST_F(Loader, EveryDrawnMeshButTheFlatGroundCastsAShadow) {
    write_data();
    ASSERT_TRUE(loader->load_world(files));
    // A node that is missing or not a mesh is reported by name and then counts as casting no
    // shadow, so the lambda does not dereference null.
    auto casts = [&](const char* name) {
        auto* m = dynamic_cast<engine::assets::ModelNode*>(loader->node(json(name)));
        EXPECT_NE(m, nullptr) << name;
        return m && m->casts_shadow();
    };
    EXPECT_TRUE(casts("panel"));
    EXPECT_TRUE(casts("floor6"));
    EXPECT_FALSE(casts("asphalt"));
}

// Which body a record gets depends on its owner and kin entries. Kinematic shapes are given in
// world coordinates but stored relative to their body: "4_0" at x = 11 on a body at x = 10 needs
// an offset of 1. Taken as an offset, 11 would put it at 21 and the ray at 11 would miss.
TEST_F(Loader, BuildsSharedOwnAndKinematicBodies) {
    write_data();
    ASSERT_TRUE(loader->load_world(files));
    game::ColliderEntry shared = loader->collider(json{{"rapier", "1_0"}});
    ASSERT_TRUE(shared.valid());
    // Without an owner id the shape joins the one static body shared by such records; "2_0" has an
    // owner and so gets a body of its own.
    EXPECT_EQ(shared.body, loader->static_body());
    game::ColliderEntry own = loader->collider(json{{"rapier", "2_0"}});
    ASSERT_TRUE(own.valid());
    EXPECT_NE(own.body, loader->static_body());
    EXPECT_EQ(own.body->get_meta<std::string>(game::meta::OWNER_ID), "fx9");
    EXPECT_NEAR(physics.settings(own.body->id()).friction, 0.3f, 1e-6f);
    // Two records of one kinematic body: one body, the first record's friction, the later owner.
    ASSERT_EQ(loader->bodies().size(), 1u);
    game::WorldBody* door = loader->body(json{{"rapier", "door"}});
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->name(), "kin_door");
    EXPECT_EQ(physics.shape_count(door->id()), 2);
    EXPECT_NEAR(physics.settings(door->id()).friction, 0.2f, 1e-6f);
    EXPECT_EQ(door->get_meta<std::string>(game::meta::OWNER_ID), "fx10");
    EXPECT_EQ(loader->body(json{{"rapier", "1_0"}}),
              nullptr);  // static bodies are not found this way
    // The kinematic shapes sit where the data put them in the world.
    EXPECT_TRUE(down(11.0f, 0.0f).has_value());
    // A skipped owner builds nothing, even with an owner id.
    EXPECT_FALSE(loader->collider(json{{"rapier", "5_0"}}).valid());
    EXPECT_FALSE(down(20.0f, 0.0f).has_value());
    // Shape code 0 is a sphere of r; any unknown code a box of h.
    auto sphere = down(30.0f, 0.0f);
    // The top at 1 + 0.25 = 1.25 shows that r was used; the record's h would have given 1.5.
    ASSERT_TRUE(sphere);
    EXPECT_NEAR(sphere->point.y, 1.25f, 1e-3f);
    // Probed near a corner on purpose: (0.4, 0.4) is 0.57 from the centre, where a sphere of
    // radius 0.5 would be missed but the box is hit.
    auto box = down(40.4f, 0.4f);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->point.y, 1.5f, 1e-3f);
    // Seven records less the skipped "Player" one.
    EXPECT_EQ(loader->collider_count(), 6u);
}

TEST_F(Loader, RemovesAndRestoresColliders) {
    write_data();
    ASSERT_TRUE(loader->load_world(files));
    json ref = {{"rapier", "2_0"}};
    loader->remove_collider(ref);
    EXPECT_FALSE(down(5.0f, 0.0f).has_value());
    loader->restore_collider(ref);
    EXPECT_TRUE(down(5.0f, 0.0f).has_value());
    // An unknown reference is ignored.
    loader->remove_collider(json{{"rapier", "nope"}});  // nothing to do
    // A plain string works as a reference too, and restoring a collider that is already present
    // leaves it in place.
    loader->restore_collider(json("2_0"));
    EXPECT_TRUE(down(5.0f, 0.0f).has_value());
}

TEST_F(Loader, AttachesInteractionAreasToTheirMeshes) {
    write_data();
    ASSERT_TRUE(loader->load_world(files));
    ASSERT_EQ(loader->hit_areas().size(), 2u);  // the record of a missing mesh is skipped
    // Areas keep the order of the hit records, so index 0 is "panel" and 1 is "proxy".
    game::HitArea* panel = loader->hit_areas()[0];
    EXPECT_EQ(panel->get_meta<std::string>(game::meta::OWNER_ID), "fx3");
    // The fallback true is the opposite of the expected value, so the flag must really have been
    // stored as false.
    EXPECT_FALSE(panel->get_meta<bool>(game::meta::HITBOX, true));
    // Rays see the area only when they ask for areas; it stands at the mesh's place.
    auto hit = space.cast_ray({0, 5, 2}, {0, -1, 0}, 10, game::Phys::INTERACT, {}, true);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->is_area);
    EXPECT_EQ(hit->layer, game::Phys::INTERACT);
    EXPECT_EQ(hit->collider.get(), panel);
    // The panel stands at y = 1 and its box reaches 0.5 above that.
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-3f);
    EXPECT_FALSE(space.cast_ray({0, 5, 2}, {0, -1, 0}, 10, game::Phys::INTERACT, {}, false));
    // A zero box is a 1 cm cube; a hitbox mesh becomes an invisible proxy.
    game::HitArea* proxy = loader->hit_areas()[1];
    EXPECT_NEAR(proxy->half().x, 0.005f, 1e-6f);
    auto* mesh = dynamic_cast<engine::assets::ModelNode*>(loader->node(json("proxy")));
    ASSERT_NE(mesh, nullptr);
    // The mesh stays visible but belongs to no layer, and that is what keeps it from being drawn.
    EXPECT_TRUE(mesh->is_visible());
    EXPECT_EQ(mesh->layers(), 0u);
    EXPECT_FALSE(mesh->casts_shadow());
    EXPECT_TRUE(mesh->get_meta<bool>("hit_proxy", false));
    // The area follows its node.
    auto* pn = dynamic_cast<engine::Node3D*>(loader->node(json("panel")));
    pn->set_position({3, 1, 2});
    // The node has moved, and this call carries its area along; the ray below is cast at the new x
    // = 3.
    loader->sync_areas();
    EXPECT_TRUE(space.cast_ray({3, 5, 2}, {0, -1, 0}, 10, game::Phys::INTERACT, {}, true));
    // Taking hits off: once, twice or for an owner without areas leaves the same state.
    loader->remove_hits("fx77");
    loader->remove_hits("fx3");
    loader->remove_hits("fx3");
    EXPECT_FALSE(space.cast_ray({3, 5, 2}, {0, -1, 0}, 10, game::Phys::INTERACT, {}, true));
    EXPECT_TRUE(panel->is_disabled());
    // Only the areas of the owner given are switched off; this one belongs to "fx4".
    EXPECT_FALSE(proxy->is_disabled());
}

TEST_F(Loader, PickerFindsTheFixtureBehindAnArea) {
    write_data();
    ASSERT_TRUE(loader->load_world(files));
    game::Game hub(nullptr, nullptr);
    game::Fixture button;
    // The id must equal the owner stored on the area, "fx3", because the picker goes from the area
    // it hits to the fixture registered under that id.
    button.setup("fx3", {});
    hub.add_fixture(button);
    hub.set(game::Slot::world_root, loader.get());
    // The picker casts its rays through this space, so it has to be set along with the world root
    // before pick is called.
    hub.set_space(nullptr, &space);
    game::Interact picker(hub);
    auto pick = picker.pick({0, 1, 5}, {0, 0, -1}, 10);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->owner.object_ptr(), &button);
    // The ray starts at z = 5 and the panel's front face is at 2 + 0.5 = 2.5, which leaves 2.5 to
    // travel.
    EXPECT_NEAR(pick->dist, 2.5f, 1e-3f);
    // Behind a plain wall of the world the fixture is out of reach.
    loader->make_box({0, 1, 3.0f}, {1, 1, 0.05f});
    // The wall's near face is at z = 3.05, between the eye and the panel, so it is met after 1.95
    // and the pick comes back empty.
    EXPECT_FALSE(picker.pick({0, 1, 5}, {0, 0, -1}, 10));
}

TEST_F(Loader, MakesBoxesWithAnOwner) {
    write_data();
    ASSERT_TRUE(loader->load_world(files));
    // Sizes are half extents: a centre at y = 1 and a half height of 1 put the top at 2, where the
    // ray below lands.
    game::WorldBody* b = loader->make_box({50, 1, 0}, {0.5f, 1, 0.5f}, "fx20");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_meta<std::string>(game::meta::OWNER_ID), "fx20");
    EXPECT_EQ(physics.layer(b->id()), game::Phys::WORLD);
    auto hit = down(50.2f, 0.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
    // The body id that a ray returns leads back to the node make_box gave out, so hits can be
    // traced to their owner.
    EXPECT_EQ(space.node_of(hit->body), b);
}

TEST(LoaderRefs, ConvertsPositionsAndRotations) {
    // An axis left out becomes 0, and a value that is neither object nor array gives the zero
    // vector.
    EXPECT_EQ(WorldLoader::v3(json{{"x", 1}}), glm::vec3(1, 0, 0));
    EXPECT_EQ(WorldLoader::v3(json(3)), glm::vec3(0));
    EXPECT_EQ(WorldLoader::v3(json{{"v3", {1, 2, 3}}}), glm::vec3(1, 2, 3));
    EXPECT_EQ(WorldLoader::v3(json{4, 5, 6}), glm::vec3(4, 5, 6));
    // The data lists x, y, z, w, so this is a quarter turn about y, pi / 2 = 1.5708. The glm
    // constructor takes w first, hence the identity below is written (1, 0, 0, 0).
    glm::quat q = WorldLoader::quat(json{0, 0.7071068, 0, 0.7071068});
    EXPECT_NEAR(glm::angle(q), 1.5707963f, 1e-4f);
    // An array of the wrong length falls back to the identity, as does a value of another type.
    EXPECT_EQ(WorldLoader::quat(json{1, 2}), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(WorldLoader::quat(json("q")), glm::quat(1, 0, 0, 0));
}

// Each broken input stops the load with the culprit named and builds nothing.
TEST_F(Loader, ReportsMissingAndMalformedFiles) {
    struct Case {
        const char* file;
        const char* text;  // null: the file is removed
        const char* named;
    };
    // The five rows are text that does not parse, JSON with an array at the top, a file that is
    // gone, a list that is a number, and a scene that is not a glb.
    const Case cases[] = {{"data/fixtures.json", "{ not json", "data/fixtures.json"},
                          {"data/fixtures.json", "[1, 2]", "data/fixtures.json"},
                          {"data/colliders.json", nullptr, "data/colliders.json"},
                          {"data/colliders.json", "{\"list\": 3}", "data/colliders.json"},
                          {"assets/world/world.baked.glb", "garbage", "assets/world/world.baked"}};
    for (const Case& c : cases) {
        // Restores all three files, so the damage of the previous row is gone and the error can
        // only come from this one.
        write_data();
        if (c.text)
            ASSERT_TRUE(engine::write_text_file_atomic(dir.path() / c.file, c.text));
        else
            std::filesystem::remove(dir.path() / c.file);
        // A new loader for each row, so the null root and the zero count describe this load alone.
        WorldLoader l(space, &mats);
        EXPECT_FALSE(l.load_world(files)) << c.file;
        EXPECT_NE(l.error().find(c.named), std::string::npos) << l.error();
        EXPECT_EQ(l.glb_root(), nullptr);
        EXPECT_EQ(l.collider_count(), 0u);
    }
    WorldLoader unsafe(space, &mats);
    // The second argument picks the scene file, and a path that climbs out of the folder with ".."
    // must make the load return false.
    EXPECT_FALSE(unsafe.load_world(files, "../outside.glb"));
}

}  // namespace
