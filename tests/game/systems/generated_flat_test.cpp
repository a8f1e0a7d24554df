// The simulations and appliances over the world that the generator wrote into the game
// folder: the fire grid against its walls, and every appliance and water fixture built from
// its record in the fixtures data.
#include <gtest/gtest.h>

#include <set>

#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/net/net.h"
#include "game/objects/electronics.h"
#include "game/objects/water_objs.h"
#include "game/systems/fire_system.h"
#include "game/world/physics_space.h"
#include "game/world/world_loader.h"

namespace {

namespace js = engine::js;

// Loads the generated world once per test into a scene tree that owns the loader and the other
// nodes; loader is only a plain pointer into that tree. Without a generated world the tests are
// skipped, not failed.
class GeneratedFlat : public ::testing::Test {
protected:
    void SetUp() override {
        files = std::make_unique<engine::Files>(VALMORA_GAME_DIR,
                                                std::filesystem::temp_directory_path());
        loader = tree->root()->make_child<game::WorldLoader>(space, &mats);
        if (!loader->load_world(*files))
            GTEST_SKIP() << "no generated world in " << VALMORA_GAME_DIR;
        game.set(game::Slot::world_root, tree->root()->make_child<engine::Node3D>("World"));
        game.set_space(nullptr, &space);
        game.set(game::Slot::loader, loader);
        auto fx =
            engine::load_json_file(std::filesystem::path(VALMORA_GAME_DIR) / "data/fixtures.json");
        // A file that cannot be read becomes an empty object, so the failure shows up later in
        // build(), with the name of the class that was not found.
        fixtures = js::obj(fx.value_or(engine::json::object()), "fixtures");
    }
    // The tree goes first because its nodes were made with members such as game and rng. Left to
    // the destructor, members would die in reverse order, and game and rng are declared after the
    // tree.
    void TearDown() override { tree.reset(); }

    // The record's data of the first fixture of a class, and its id.
    std::pair<std::string, engine::json> first_of(const std::string& cls) {
        // Stops at the first record whose class matches. With no match the id is empty, which
        // build() tests for.
        for (auto it = fixtures.begin(); it != fixtures.end(); ++it)
            if (js::str(it.value(), "cls") == cls) return {it.key(), js::obj(it.value(), "data")};
        return {};
    }
    // Fills a fixture the caller owns. It returns nothing because ASSERT needs a void function,
    // and a failed ASSERT leaves only this function, not the test that called it.
    template <class T>
    void build(T& f, const std::string& cls) {
        auto [id, data] = first_of(cls);
        ASSERT_FALSE(id.empty()) << cls;
        game::FixtureEnv env;
        env.game = &game;
        env.loader = loader;
        f.setup(id, data, env);
    }

    engine::physics::PhysicsWorld physics;
    game::PhysicsSpace space{physics};
    game::MatsStore mats;
    std::unique_ptr<engine::SceneTree> tree = std::make_unique<engine::SceneTree>();
    game::Game game{tree.get(), nullptr};
    engine::Rng rng{1};
    std::unique_ptr<engine::Files> files;
    game::WorldLoader* loader = nullptr;
    engine::json fixtures;
};

TEST_F(GeneratedFlat, fire_links_rooms_only_through_their_doorways) {
    game::SimEnv env{game, rng};
    // The same physics world that space wraps and the loader was given, so the grid meets the
    // walls of the generated flat.
    env.physics = &physics;
    game::FireSystem* fire = tree->root()->make_child<game::FireSystem>(env);
    fire->build();
    ASSERT_EQ(fire->nodes().size(), 276u);
    std::set<std::pair<std::string, std::string>> pairs;
    for (auto& n : fire->nodes())
        for (int j : n->n) {
            const std::string& other = fire->nodes()[size_t(j)]->room;
            // Sorting the two names makes both directions of a link one entry: kitchen to hall and
            // hall to kitchen both become hall, kitchen. The expected pairs below are therefore
            // written in alphabetical order.
            if (other != n->room) pairs.insert(std::minmax(n->room, other));
        }
    std::set<std::pair<std::string, std::string>> doors{
        {"hall", "kitchen"}, {"hall", "wardrobe"}, {"entrance", "hall"}, {"bathroom", "entrance"}};
    EXPECT_EQ(pairs, doors);
}

TEST_F(GeneratedFlat, appliances_and_water_fixtures_find_their_nodes) {
    game::Toaster toaster;
    build(toaster, "Toaster");
    EXPECT_NE(toaster.pos, glm::vec3(0.0f));
    // A position outside all rooms gives no value, and the empty fallback turns that into a plain
    // mismatch.
    EXPECT_EQ(game::L::room_at_v(toaster.pos).value_or(""), "kitchen");
    ASSERT_TRUE(toaster.interact("use"));  // lever, led and toasts move without a fault

    game::Fridge fridge;
    build(fridge, "Fridge");
    // The volume is tested on both sides: 5 m above the fridge's position is outside, 0.3 m below
    // it is inside.
    EXPECT_FALSE(fridge.inside(fridge.pos + glm::vec3(0, 5, 0)));
    EXPECT_TRUE(fridge.inside(fridge.pos - glm::vec3(0, 0.3f, 0)));

    game::Stove stove;
    build(stove, "Stove");
    EXPECT_EQ(game::L::room_at_v(stove.pos).value_or(""), "kitchen");
    EXPECT_TRUE(stove.interact("use"));

    game::Faucet faucet;
    build(faucet, "Faucet");
    EXPECT_FALSE(faucet.room().empty());
    EXPECT_GT(faucet.fill_time(), 0.0);
    EXPECT_TRUE(game::L::room_at_v(faucet.overflow_point() + glm::vec3(0, 0.2f, 0)).has_value());

    game::Toilet toilet;
    build(toilet, "Toilet");
    EXPECT_EQ(game::L::room_at_v(toilet.pos).value_or(""), "bathroom");
    toilet.do_break();  // colliders and areas switched off through the loader
    EXPECT_TRUE(toilet.broken);

    game::SmokeDetector detector;
    build(detector, "SmokeDetector");
    detector.set_on(true);
    EXPECT_TRUE(detector.sounding());
}

}  // namespace
