// Checks over the world that the generator wrote into the game folder: references, rooms,
// walls, spawn points, and a walk from the yard up to the flat and through every room.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtx/intersect.hpp>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_node.h"
#include "engine/io/files.h"
#include "engine/physics/character_body.h"
#include "engine/physics/physics_world.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/core/phys.h"
#include "game/prologue/road.h"
#include "game/world/physics_space.h"
#include "game/world/truck_model.h"
#include "game/world/world_body.h"
#include "game/world/world_loader.h"
#include "game/world/yard_fix.h"
#include "support/ground_cover.h"
#include "support/wall_faces.h"

namespace {

using engine::json;
using game::L;
namespace js = engine::js;

// Loads the generated world once and shares it between the tests of this suite. The members are
// static for that reason: a test that changes the physics world, as the walk does with the doors,
// changes it for those that run later and has to put it back.
class GeneratedWorld : public ::testing::Test {
protected:
    // The order follows who refers to whom: the space is built on the physics world, and the
    // loader on the space and the materials. The yard fix needs a loaded world, so it is skipped
    // when the load fails. A missing or unreadable props file becomes an empty list here, which
    // the spawn test then catches by its count.
    static void SetUpTestSuite() {
        files = std::make_unique<engine::Files>(VALMORA_GAME_DIR,
                                                std::filesystem::temp_directory_path());
        physics = std::make_unique<engine::physics::PhysicsWorld>();
        space = std::make_unique<game::PhysicsSpace>(*physics);
        mats = std::make_unique<game::MatsStore>();
        loader = std::make_unique<game::WorldLoader>(*space, mats.get());
        loaded = loader->load_world(*files);
        if (loaded) game::YardFix::apply(*loader, *mats);
        auto props = engine::load_json_file(std::filesystem::path(VALMORA_GAME_DIR) /
                                            "data/spawned_props.json");
        spawned = props.value_or(json::array());
    }
    // Takes the three apart in the reverse of their building order, so the loader is gone before
    // the space it refers to, and the space before the physics world. The materials are left alone
    // and so outlive the loader that was given a pointer to them.
    static void TearDownTestSuite() {
        loader.reset();
        space.reset();
        physics.reset();
    }
    void SetUp() override {
        // A skip during set-up keeps the test's body from running, so the bodies may use the
        // loader's data without checking for it.
        if (!loaded) GTEST_SKIP() << "no generated world in " << VALMORA_GAME_DIR;
    }
    // Tests the stretch between two points, not an endless ray, and against world geometry alone.
    // An empty result means nothing was met before the end point.
    static std::optional<engine::physics::RayHit> ray(const glm::vec3& from, const glm::vec3& to) {
        engine::physics::RayQuery q;
        q.from = from;
        q.to = to;
        q.mask = game::Phys::WORLD;
        return physics->ray_cast(q);
    }

    static inline std::unique_ptr<engine::Files> files;
    static inline std::unique_ptr<engine::physics::PhysicsWorld> physics;
    static inline std::unique_ptr<game::PhysicsSpace> space;
    static inline std::unique_ptr<game::MatsStore> mats;
    static inline std::unique_ptr<game::WorldLoader> loader;
    static inline json spawned;
    static inline bool loaded = false;
};

TEST_F(GeneratedWorld, EveryReferenceOfTheDataResolves) {
    const json& fx = loader->fixtures_data();
    const size_t lamp_count = loader->lamp_data().size();
    // Walks a fixture record: node, body and fixture references, and lamp indexes.
    std::function<void(const json&, const std::string&)> walk = [&](const json& v,
                                                                    const std::string& where) {
        if (v.is_object()) {
            // An object with a single key of this kind is a reference. The size test matters,
            // since a larger record may have a field of the same name that is plain data.
            if (v.size() == 1 && v.contains("node")) {
                EXPECT_NE(loader->node(v), nullptr) << where << " " << v.dump();
            } else if (v.size() == 1 && v.contains("rapier")) {
                // A physics reference may lead to a whole body or to one collider, and either will
                // do.
                EXPECT_TRUE(loader->body(v) || loader->collider(v).valid())
                    << where << " " << v.dump();
            } else if (v.size() == 1 && v.contains("lamp")) {
                EXPECT_LT(js::integer(v, "lamp", -1), (long long)lamp_count) << where;
            } else if (v.size() == 1 && v.contains("ref")) {
                EXPECT_TRUE(fx.contains(js::str(v, "ref"))) << where;
            }
            // Goes on into the fields whether or not the object was a reference, and adds each key
            // to the path, so a failure reads like "fx3.pivot". Items of an array keep the array's
            // own path.
            for (auto& [k, c] : v.items()) walk(c, where + "." + k);
        } else if (v.is_array()) {
            for (const json& c : v) walk(c, where);
        }
    };
    // The full list of fixture classes that the data may name. A class new to the generator has to
    // be added here or its fixtures fail.
    const std::set<std::string> kinds = {"WallPanel",     "Toaster",     "Fridge",     "Stove",
                                         "SmokeDetector", "Faucet",      "Toilet",     "Elevator",
                                         "Door",          "LockedDoor",  "SashWindow", "Railing",
                                         "Button",        "CeilingLamp", "Mailboxes",  "TrashBin",
                                         "Mirror",        "Hook",        "TVMount"};
    for (auto& [id, rec] : fx.items()) {
        EXPECT_TRUE(kinds.count(js::str(rec, "cls"))) << id;
        walk(js::obj(rec, "data"), id);
    }
    for (const char* id : {"fx3", "fx71"})
        EXPECT_EQ(js::str(js::obj(fx, id), "cls"), "Button") << id;
    // These ids are fixed: 79 to 104 are 26 buttons, and the last eight of them, from 97 on, must
    // also have a model node named after them.
    for (int i = 79; i <= 104; ++i)
        EXPECT_EQ(js::str(js::obj(fx, "fx" + std::to_string(i)), "cls"), "Button") << i;
    for (int i = 97; i <= 104; ++i)
        EXPECT_NE(loader->node_named("fx" + std::to_string(i) + "_model"), nullptr);
    int elevators = 0;
    // The comparison gives true or false, which adds one or nothing to the count.
    for (auto& [id, rec] : fx.items()) elevators += js::str(rec, "cls") == "Elevator";
    EXPECT_EQ(elevators, 1);
    // Hits, world keys and lamps.
    auto data =
        engine::load_json_file(std::filesystem::path(VALMORA_GAME_DIR) / "data/fixtures.json");
    ASSERT_TRUE(data);
    for (const json& h : js::arr(*data, "hits")) {
        EXPECT_NE(loader->node_named(js::str(h, "name")), nullptr) << h.dump();
        EXPECT_TRUE(fx.contains(js::str(h, "owner"))) << h.dump();
    }
    // The file is read afresh here so that the loader's result can be held against it: equal
    // counts mean no hit was dropped or made twice.
    EXPECT_EQ(loader->hit_areas().size(), js::arr(*data, "hits").size());
    // A world key holds one fixture id or a list of them. Values of another shape pass through
    // here; the street lamps, an object with a lamp list, are checked further down.
    for (auto& [key, v] : loader->world_keys().items()) {
        if (v.is_string()) {
            EXPECT_TRUE(fx.contains(v.get<std::string>())) << key;
        } else if (v.is_array()) {
            for (const json& id : v) EXPECT_TRUE(fx.contains(js::as_str(id))) << key;
        }
    }
    for (const char* key : {"lampSwitch", "doneButton", "aptDoor", "doors", "hooks", "tvMount",
                            "fridge", "toaster", "smokeDetector", "streetLamps"})
        EXPECT_TRUE(loader->world_keys().contains(key)) << key;
    for (const json& l : js::arr(js::obj(loader->world_keys(), "streetLamps"), "lamps"))
        EXPECT_LT(js::integer(l, "lamp", -1), (long long)lamp_count);
    for (const json& lamp : loader->lamp_data())
        for (const json& b : js::arr(lamp, "bulbs"))
            EXPECT_NE(loader->node(b), nullptr) << b.dump();
    for (const json& n : js::arr(*data, "hiddenMeshes")) EXPECT_NE(loader->node(n), nullptr);
    // The client's kitchen door hinges within 0.4 m of (11.4, -25).
    bool kitchen_door = false;
    for (const json& id : js::arr(loader->world_keys(), "doors")) {
        // Follows the door's id to its fixture, on to that fixture's data, and to the node its
        // pivot names. A pivot that isn't a 3D node is passed over. The distance is taken on the
        // ground plane, so height plays no part.
        auto* pivot = dynamic_cast<engine::Node3D*>(
            loader->node(js::get(js::obj(js::obj(fx, js::as_str(id)), "data"), "pivot")));
        if (pivot &&
            glm::distance(glm::vec2(pivot->global_position().x, pivot->global_position().z),
                          glm::vec2(11.4f, -25.0f)) < 0.4f)
            kitchen_door = true;
    }
    EXPECT_TRUE(kitchen_door);
}

TEST_F(GeneratedWorld, CarriesTheMaterialsTheGameAsksFor) {
    std::set<std::string> names;
    // Visits the whole scene with a stack of its own instead of recursion, in no order that
    // matters, as the names end up in a set.
    std::vector<engine::Node*> stack{loader->glb_root()};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n); m && m->mesh())
            for (auto& s : m->mesh()->surfaces)
                names.insert(s.material ? s.material->name : s.material_name);
        for (auto& c : n->children()) stack.push_back(c.get());
    }
    for (const char* must : {"wood", "woodDark", "carpet", "fabric", "fabricTorn1", "fabricTorn2",
                             "fabricTorn3", "wpHall", "windowLit", "glass", "bulbOn", "paintGreen"})
        EXPECT_TRUE(names.count(must)) << must;
    // The check runs both ways: the names above must occur in the scene, and each name in the
    // scene must be known to the material store.
    for (const std::string& n : names) EXPECT_TRUE(game::Mats::has(*mats, n)) << n;
    auto wp = mats->find("wpHall");
    ASSERT_TRUE(wp);
    ASSERT_TRUE(wp->albedo_texture);
    EXPECT_FALSE(wp->albedo_texture->image.empty());
}

// Out of the flat's back windows and over the roofs the land runs on past the yard's asphalt,
// and it stays well clear of where the prologue's river runs, since it lies above the water.
TEST_F(GeneratedWorld, TheLandRunsOnPastTheYardAndStopsShortOfTheRiver) {
    // Reads the scene file again rather than using the loaded nodes, because the checks need the
    // raw triangles. Vertex positions are compared with world coordinates as they are stored, with
    // no node transform applied.
    auto asset = engine::assets::load_model(std::filesystem::path(VALMORA_GAME_DIR) /
                                            game::WorldLoader::DEFAULT_SCENE);
    ASSERT_TRUE(asset);
    const test_support::GroundCover ground(*asset);
    // Points are x and z on the ground, spread to all sides of the yard and far beyond it.
    for (glm::vec2 p : {glm::vec2(0, -70), glm::vec2(11.5f, -200), glm::vec2(-600, -50),
                        glm::vec2(700, -900), glm::vec2(-300, 400), glm::vec2(1200, 20)})
        EXPECT_TRUE(ground.covers(p)) << "no ground at " << p.x << ", " << p.y;
    for (const auto& mesh : asset->meshes)
        for (const auto& surf : mesh->surfaces)
            for (const glm::vec3& v : surf.positions) {
                // Geometry lower than a metre under the yard must end before z 650. The assertion
                // stops at the first vertex that breaks this, instead of reporting each one of a
                // large mesh.
                if (v.y < -1.0f) {
                    ASSERT_LT(v.z, 650.0f) << v.x << ", " << v.y;
                }
            }
}

// Out of the flat's back windows one sees the garages behind the house, trees and the blocks
// of the next streets, not bare lawn; and none of it stands on the prologue's road or its
// fields, which lie round the same yard.
TEST_F(GeneratedWorld, TheBackWindowsLookOutOnGaragesTreesAndBlocksClearOfTheRoad) {
    auto asset = engine::assets::load_model(std::filesystem::path(VALMORA_GAME_DIR) /
                                            game::WorldLoader::DEFAULT_SCENE);
    ASSERT_TRUE(asset);
    const game::Road road = game::Road::from_layout();
    struct Tri {
        glm::vec3 a, b, c;
    };
    std::vector<Tri> scenery;
    for (const char* name : {"yard_garages", "yard_trees", "yard_far_blocks"}) {
        const int n = asset->find_node(name);
        // The index is negative when no node has the name, so it must be checked before it is used
        // to look up the node; the same goes for the mesh below.
        ASSERT_GE(n, 0) << name;
        const int m = asset->nodes[size_t(n)].mesh;
        ASSERT_GE(m, 0) << name;
        for (const auto& surf : asset->meshes[size_t(m)]->surfaces) {
            // The road's projection gives the distance from its line, and each vertex must lie
            // more than 190 m away.
            for (const glm::vec3& v : surf.positions)
                ASSERT_GT(road.project({v.x, v.z}).d, 190.0f)
                    << name << " at " << v.x << ", " << v.z;
            // Three indices make a triangle. They are gathered from all three meshes into one
            // list, so the rays below don't care which of them they meet.
            for (size_t i = 0; i + 2 < surf.indices.size(); i += 3)
                scenery.push_back({surf.positions[surf.indices[i]],
                                   surf.positions[surf.indices[i + 1]],
                                   surf.positions[surf.indices[i + 2]]});
        }
    }
    // Rays out of the kitchen window, a fan across the view a standing player has.
    auto hits = [&](glm::vec3 o, glm::vec3 d) {
        glm::vec2 bary;
        float dist = 0.0f;
        for (const Tri& t : scenery)
            if (glm::intersectRayTriangle(o, d, t.a, t.b, t.c, bary, dist) && dist > 0 &&
                dist < 700.0f)
                return true;
        return false;
    };
    // Eye height is 1.6 m above the flat's floor. The point is moved half a metre out past the
    // house's back face, and the rays then run toward negative z.
    const glm::vec3 eye(11.5f, L::APT_Y + 1.6f, L::BLD.z0 - 0.5f);
    int seen = 0, rays = 0;
    // Yaw takes 13 values from -30 to 30 and pitch takes four, -5, -3, -1 and 1, which makes 52
    // rays. A third, in whole numbers, is 17, so at least 18 must meet something.
    for (float yaw = -30.0f; yaw <= 30.0f; yaw += 5.0f)
        for (float pitch = -5.0f; pitch <= 1.0f; pitch += 2.0f, ++rays) {
            const float y = glm::radians(yaw), p = glm::radians(pitch);
            seen += hits(eye, {std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p)});
        }
    EXPECT_GT(seen, rays / 3) << seen << " of " << rays << " rays meet something";
    // The far blocks stand hundreds of metres out: their panes lie in their walls.
    const test_support::WallFaces far(*asset, "yard_far_blocks");
    ASSERT_TRUE(far.found);
    EXPECT_EQ(far.close_overlaps(0.5f), 0);
}

TEST_F(GeneratedWorld, EveryRoomHasAFloorAndWalls) {
    for (const game::Room& room : L::ROOMS) {
        const game::Rect& r = room.rect;
        const glm::vec3 c((r.x0 + r.x1) / 2, L::APT_Y, (r.z0 + r.z1) / 2);
        // Starts a metre above the expected floor and ends a metre below it, so a floor at the
        // wrong height is still found and reported by the next check.
        auto floor = ray(c + glm::vec3(0, 1, 0), c - glm::vec3(0, 1, 0));
        ASSERT_TRUE(floor) << room.key;
        EXPECT_NEAR(floor->point.y, L::APT_Y, 0.01f) << room.key;
        // Raised by a centimetre so that the lookup isn't made right on the floor's own height,
        // where rounding could put the point below the room.
        EXPECT_EQ(L::room_at_v(floor->point + glm::vec3(0, 0.01f, 0)).value_or(""), room.key);
        // The balcony needs just its floor; it has no full set of walls and no ceiling to test
        // for.
        if (room.key == "balcony") continue;
        const glm::vec3 eye = c + glm::vec3(0, 1.6f, 0);
        // Half the room's size plus 0.35 m, so the ray reaches a little past the room's rectangle
        // and meets a wall that stands on or just outside its edge.
        const float hx = (r.x1 - r.x0) / 2 + 0.35f, hz = (r.z1 - r.z0) / 2 + 0.35f;
        for (glm::vec3 d :
             {glm::vec3(hx, 0, 0), glm::vec3(-hx, 0, 0), glm::vec3(0, 0, hz), glm::vec3(0, 0, -hz)})
            EXPECT_TRUE(ray(eye, eye + d)) << room.key << " toward " << d.x << "," << d.z;
        // From 1.6 m up, two more metres reach 3.6 m above the floor, and the first thing met must
        // be the ceiling.
        auto ceiling = ray(eye, eye + glm::vec3(0, 2, 0));
        ASSERT_TRUE(ceiling) << room.key;
        EXPECT_NEAR(ceiling->point.y, L::APT_Y + L::CEIL, 0.02f) << room.key;
    }
}

// The hall's paintable walls, as the paint system lays them out.
TEST_F(GeneratedWorld, PaintWallsLieOnTheHallWalls) {
    // A hole in a wall, in metres: u runs along the wall from its origin, v upward from the floor.
    struct Opening {
        float u0, u1, v0, v1;
    };
    // The origin is the wall's lower corner, u the direction along it and the normal points into
    // the hall. A point of the wall is origin + u * distance, raised by its height.
    struct Wall {
        glm::vec3 origin, u, normal;
        float length;
        std::vector<Opening> openings;
    };
    const float y0 = L::APT_Y;
    // The four walls close the hall: the long ones run 8.44 m between x 14.7 and 6.26, the short
    // ones 6.64 m between z -18.3 and -24.94.
    const Wall walls[] = {
        {{14.7f, y0, -18.303f},
         {-1, 0, 0},
         {0, 0, -1},
         8.44f,
         {{1.6f, 4.0f, 0.85f, 2.35f}, {4.3f, 5.2f, 0, 2.2f}, {5.9f, 7.7f, 0.85f, 2.35f}}},
        {{14.697f, y0, -24.94f}, {0, 0, 1}, {-1, 0, 0}, 6.64f, {}},
        {{6.26f, y0, -24.937f},
         {1, 0, 0},
         {0, 0, 1},
         8.44f,
         {{0.74f, 1.64f, 0, 2.1f}, {5.14f, 6.14f, 0, 2.1f}}},
        {{6.263f, y0, -18.3f}, {0, 0, -1}, {1, 0, 0}, 6.64f, {{3.7f, 5.3f, 0, 2.3f}}}};
    for (const Wall& w : walls)
        for (float u = 0.17f; u < w.length - 0.1f; u += 0.3f)  // off the pieces' shared edges
            for (float v : {0.5f, 1.5f, 2.6f}) {
                bool in_opening = false;
                // Openings are widened by 0.1 m so that no probe grazes a frame. On the first wall
                // the probe at u 1.67 falls within the first window's 1.5 to 4.1; at height 1.5 it
                // is skipped, while at 0.5 and 2.6 it passes under and over the window and is
                // tested.
                for (const Opening& o : w.openings)
                    in_opening |=
                        u > o.u0 - 0.1f && u < o.u1 + 0.1f && v > o.v0 - 0.1f && v < o.v1 + 0.1f;
                if (in_opening) continue;
                const glm::vec3 p = w.origin + w.u * u + glm::vec3(0, v, 0);
                // Runs from 0.3 m inside the hall to 0.3 m behind the wall's plane, so the first
                // face met is the one seen from the room.
                auto hit = ray(p + w.normal * 0.3f, p - w.normal * 0.3f);
                ASSERT_TRUE(hit) << "u " << u << " v " << v << " at " << p.x << "," << p.y << ","
                                 << p.z;
                // Measures how far the hit lies from the paint plane along the normal; paint laid
                // there must be within 0.12 m of the real wall.
                EXPECT_NEAR(glm::dot(hit->point - w.origin, w.normal), 0.0f, 0.12f)
                    << "u " << u << " v " << v;
            }
    for (const Wall& w : walls)
        for (const Opening& o : w.openings) {
            // The middle of the opening. For the first one that is u 2.8 and v 1.6, so x is 14.7 -
            // 2.8 = 11.9.
            const glm::vec3 p =
                w.origin + w.u * ((o.u0 + o.u1) / 2) + glm::vec3(0, (o.v0 + o.v1) / 2, 0);
            auto hit = ray(p + w.normal * 0.3f, p - w.normal * 0.3f);
            // Doors and windows stand in their openings (as kinematic or owned bodies), never wall.
            if (hit) {
                EXPECT_NE(space->node_of(hit->body), loader->static_body());
            }
        }
}

TEST_F(GeneratedWorld, NoColliderOverlapsASpawnPoint) {
    // True when the shape, placed unturned at the point, touches no world collider.
    auto clear = [&](const engine::physics::ShapeDesc& s, const glm::vec3& at) {
        engine::physics::ShapeQuery q;
        q.shape = s;
        q.from = {at, glm::quat(1, 0, 0, 0)};
        q.mask = game::Phys::WORLD;
        return physics->overlap(q).empty();
    };
    int yard = 0;
    for (const json& p : spawned) {
        const glm::vec3 pos = game::WorldLoader::v3(js::obj(p, "pos"));
        // x 300 divides the yard's props from the others, so nothing may sit exactly on it. Props
        // beyond it are left out of this test.
        EXPECT_NE(pos.x, 300.0f);
        if (pos.x > 300.0f) continue;
        ++yard;
        EXPECT_TRUE(clear(engine::physics::ShapeDesc::sphere(0.03f), pos)) << js::str(p, "id");
    }
    // Keeps the loop above from passing on nothing: with an empty props list it would have tested
    // no point at all.
    EXPECT_GE(yard, 20);
    // A capsule of radius 0.3 and half height 0.6 reaches 0.9 m below its centre. Lifting the
    // centre by 0.95 leaves 5 cm under it, so the floor itself doesn't count as an overlap.
    for (const game::SpawnPoint& s : {L::SPAWN, L::RESPAWN})
        EXPECT_TRUE(
            clear(engine::physics::ShapeDesc::capsule(0.3f, 0.6f), {s.x, s.y + 0.95f, s.z}));
}

TEST_F(GeneratedWorld, YardObstaclesAreRectangles) {
    auto obs = engine::load_json_file(std::filesystem::path(VALMORA_GAME_DIR) /
                                      "data/yard_obstacles.json");
    ASSERT_TRUE(obs && obs->is_array());
    EXPECT_GT(obs->size(), 20u);
    for (const json& o : *obs) {
        // Five values to a record: the first two are the lower corner and the next two the upper,
        // so each pair must be in order. The fifth has to be there, but its value isn't checked.
        ASSERT_TRUE(o.is_array() && o.size() == 5) << o.dump();
        EXPECT_LE(o[0].get<float>(), o[2].get<float>());
        EXPECT_LE(o[1].get<float>(), o[3].get<float>());
    }
}

// A capsule of the player's size walks with gravity and an auto-step of 0.32 m made from
// motion tests; the doors are out of the colliders for the walk.
class Walker {
public:
    // The body takes its description when it is constructed, so a function called on the spot
    // fills one in within the initialiser. Collisions are tested against the world's colliders.
    explicit Walker(engine::physics::PhysicsWorld& w, const glm::vec3& feet)
        : _body(w, [&] {
              engine::physics::CharacterDesc d;
              d.position = feet;
              d.radius = 0.3f;
              d.half_height = 0.6f;
              d.layer = game::Phys::PLAYER;
              d.mask = game::Phys::WORLD;
              return d;
          }()) {}

    glm::vec3 pos() const { return _body.position(); }

    // Walks straight toward (x, z); false when it falls or makes no headway for 3 s.
    bool walk_to(float x, float z, std::string* why) {
        // Runs in fixed steps of a 60th of a second, 2400 at most, which is 40 s of walking for
        // one stop.
        const float dt = 1.0f / 60.0f;
        float best = 1e9f, since_best = 0.0f;
        for (int i = 0; i < 60 * 40; ++i) {
            glm::vec3 p = _body.position();
            glm::vec2 d(x - p.x, z - p.z);
            const float dist = glm::length(d);
            if (dist < 0.2f) return true;
            // Headway means coming at least 5 cm nearer than ever before on this leg. Sliding to
            // and fro along a wall doesn't count, so the clock in the branch below runs on and
            // ends the attempt after 3 s.
            if (dist < best - 0.05f) {
                best = dist;
                since_best = 0.0f;
            } else if ((since_best += dt) > 3.0f) {
                *why = "stuck";
                return false;
            }
            // Walks at 3 m/s, 5 cm a step, and slower if that would overshoot. The division can't
            // be by zero, as a distance under 0.2 has already returned.
            const glm::vec2 v = d / dist * std::min(3.0f, dist / dt);
            const glm::vec3 step(v.x * dt, 0, v.y * dt);
            if (!_step_up(step)) {
                // On the floor a small downward speed keeps the body in contact with it, on stairs
                // going down as well; in the air the fall speed builds up with gravity. When the
                // step-up has moved the body, this is left out for the frame.
                _vy = _body.is_on_floor() ? -1.0f : _vy - 9.8f * dt;
                _body.move_and_slide({v.x, _vy, v.y}, dt);
            }
            if (_body.position().y < -1.0f) {
                *why = "fell";
                return false;
            }
        }
        *why = "timeout";
        return false;
    }

private:
    // Blocked by something low: rise, move, and settle on its top.
    bool _step_up(const glm::vec3& step) {
        // Tries the whole move with motion tests first, and the body is placed just once at the
        // end, so each early return leaves it where it was for the ordinary slide to handle.
        const glm::vec3 p = _body.position();
        // Tested from a centimetre up, so that the floor underfoot isn't taken for the obstacle.
        auto ahead = _body.test_move(p + glm::vec3(0, 0.01f, 0), step);
        // A face whose normal points up by more than 0.7, a slope gentler than about 45 degrees,
        // is left to the ordinary slide, which can walk it.
        if (!ahead.collided || std::abs(ahead.collision.normal.y) > 0.7f) return false;
        // The rise may end early under something low, so the next stage starts from the height
        // really gained.
        auto up = _body.test_move(p, {0, 0.32f, 0});
        const glm::vec3 p1 = p + up.travel;
        auto fwd = _body.test_move(p1, step);
        // Less than half the step free at the raised height means a wall, not a stair.
        if (glm::length(fwd.travel) < glm::length(step) * 0.5f) return false;
        const glm::vec3 p2 = p1 + fwd.travel;
        // Looks down 0.4 m, which is 0.08 more than the greatest rise, so ground slightly lower
        // than the start is still found.
        auto down = _body.test_move(p2, {0, -0.4f, 0});
        if (!down.collided || down.collision.normal.y < 0.5f)
            return false;  // an edge under the rounded bottom counts
        const glm::vec3 p3 = p2 + down.travel;
        // A gain of less than 2 cm is no step. Without this the body would be set down at much the
        // same height and the slide would be skipped for nothing.
        if (p3.y < p.y + 0.02f) return false;
        _body.set_position(p3);
        // Clears the fall speed, so that none gathered before the step carries on from its top.
        _vy = 0.0f;
        return true;
    }

    engine::physics::CharacterBody _body;
    float _vy = 0.0f;
};

TEST_F(GeneratedWorld, WalksFromTheYardUpToTheFlatAndThroughEveryRoom) {
    // Doors out of the way.
    std::vector<std::pair<engine::physics::BodyId, int>> off;
    // Switches off the colliders of bodies whose id begins with "door_" and notes each body and
    // shape, so that the same ones can be switched on again after the walk.
    for (auto& [id, b] : loader->bodies())
        if (id.rfind("door_", 0) == 0)
            for (int s = 0; s < physics->shape_count(b->id()); ++s) {
                physics->set_shape_enabled(b->id(), s, false);
                off.emplace_back(b->id(), s);
            }
    // Starts 5 cm above the spawn point, so the capsule doesn't begin inside the floor and settles
    // by itself.
    Walker w(*physics, {L::SPAWN.x, L::SPAWN.y + 0.05f, L::SPAWN.z});
    struct Stop {
        float x, z;
        const char* room;  // checked on arrival; "" for none
        float y;           // expected floor height, or below -50 for any
    };
    const float F2 = L::floor_y(2), F3 = L::floor_y(3);
    // From the yard through the entrance and up to the flat. Each storey is climbed in two
    // flights: at x -1 up to a landing 1.5 m higher, across to x 1, and back up to the next floor.
    const Stop stairs[] = {{0.0f, -16.2f, "", 0.12f},      {0.0f, -19.5f, "", 0.0f},
                           {-1.0f, -23.4f, "", 0.0f},      {-1.0f, -28.4f, "", 1.5f},
                           {1.0f, -28.4f, "", 1.5f},       {1.0f, -23.6f, "", F2},
                           {-1.0f, -23.6f, "", F2},        {-1.0f, -28.4f, "", F2 + 1.5f},
                           {1.0f, -28.4f, "", F2 + 1.5f},  {1.0f, -23.6f, "", F3},
                           {1.0f, -21.15f, "", F3},        {2.9f, -21.15f, "", F3},
                           {4.6f, -21.15f, "entrance", F3}};
    // The walker heads straight for each stop and finds no way round walls, so each doorway gets
    // one stop before it and one behind, in line with its middle. The kitchen door, 5.14 to 6.14 m
    // along the hall wall from x 6.26, has its middle at x 11.9, and both stops use that. The way
    // back out repeats the stops in reverse.
    const Stop rooms[] = {{5.5f, -22.8f, "entrance", F3}, {7.5f, -22.8f, "hall", F3},
                          {10.5f, -21.5f, "hall", F3},    {11.9f, -24.4f, "hall", F3},
                          {11.9f, -25.7f, "kitchen", F3}, {11.5f, -27.8f, "kitchen", F3},
                          {11.9f, -25.7f, "kitchen", F3}, {11.9f, -24.4f, "hall", F3},
                          {7.45f, -24.4f, "hall", F3},    {7.45f, -25.7f, "wardrobe", F3},
                          {7.1f, -27.6f, "wardrobe", F3}, {7.45f, -25.7f, "wardrobe", F3},
                          {7.45f, -24.4f, "hall", F3},    {9.95f, -19.0f, "hall", F3},
                          {9.95f, -17.5f, "balcony", F3}, {11.5f, -17.3f, "balcony", F3},
                          {9.95f, -17.5f, "balcony", F3}, {9.95f, -19.0f, "hall", F3},
                          {7.5f, -22.8f, "hall", F3},     {5.5f, -22.8f, "entrance", F3},
                          {4.9f, -24.4f, "entrance", F3}, {4.9f, -25.7f, "bathroom", F3},
                          {4.0f, -27.0f, "bathroom", F3}};
    std::vector<Stop> path(std::begin(stairs), std::end(stairs));
    path.insert(path.end(), std::begin(rooms), std::end(rooms));
    for (const Stop& s : path) {
        std::string why;
        // Each leg begins where the last one ended, so a failed leg ends the test rather than
        // letting the later ones start from the wrong place.
        ASSERT_TRUE(w.walk_to(s.x, s.z, &why))
            << why << " on the way to (" << s.x << ", " << s.z << ") at " << w.pos().x << ", "
            << w.pos().y << ", " << w.pos().z;
        EXPECT_NEAR(w.pos().y, s.y, 0.2f) << "at (" << s.x << ", " << s.z << ")";
        if (*s.room) {
            // Looks the room up 10 cm above the feet, since the feet may rest a little under the
            // nominal floor height.
            EXPECT_EQ(L::room_at_v(w.pos() + glm::vec3(0, 0.1f, 0)).value_or("none"), s.room);
        }
    }
    for (auto [id, s] : off) physics->set_shape_enabled(id, s, true);
}

// The parked truck's colliders are laid out for the truck model: the bed's top at `FY`, its
// rear edge at `RZ`, the inner walls at +-1.115 m and the roof's underside at 3.08 m.
TEST_F(GeneratedWorld, TruckCollidersFitTheTruckModel) {
    using game::TruckModel;
    const float x = L::TRUCK.x, mid = (TruckModel::RZ + TruckModel::FZ) / 2;
    // Probes the bed 3 cm inside its rear edge, in the middle and 10 cm short of the front, so a
    // floor that is too short at either end leaves a ray without a hit.
    for (float z : {TruckModel::RZ + 0.03f, mid, TruckModel::FZ - 0.1f}) {
        auto floor = ray({x + 0.3f, 2.0f, z}, {x + 0.3f, 0.0f, z});
        ASSERT_TRUE(floor) << z;
        EXPECT_NEAR(floor->point.y, TruckModel::FY, 1e-3f) << z;
    }
    for (float s : {-1.0f, 1.0f}) {
        // Goes out from the truck's centre line to each side, so what it meets is the inner face
        // of the wall.
        auto wall = ray({x, 2.0f, mid}, {x + s * 2.0f, 2.0f, mid});
        ASSERT_TRUE(wall);
        EXPECT_NEAR(wall->point.x, x + s * 1.115f, 1e-3f);
    }
    auto roof = ray({x, 2.0f, mid}, {x, 4.0f, mid});
    ASSERT_TRUE(roof);
    EXPECT_NEAR(roof->point.y, TruckModel::FY + 2.13f, 1e-3f);
    auto front = ray({x, 2.0f, mid}, {x, 2.0f, mid + 3.0f});
    ASSERT_TRUE(front);
    // The front wall's inner face stands 4 cm behind the front end of the model's bed.
    EXPECT_NEAR(front->point.z, TruckModel::FZ - 0.04f, 1e-3f);
    // Nothing closes the rear above the bed: the doors' gate does that.
    EXPECT_FALSE(ray({x, 2.0f, mid}, {x, 2.0f, TruckModel::RZ - 1.0f}));
}

}  // namespace
