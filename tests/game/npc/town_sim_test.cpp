#include "game/npc/town_sim.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/files.h"
#include "game/core/game.h"
#include "game/npc/town_map.h"

using engine::json;

namespace {

game::TownMap empty_yard() {
    game::TownMap m;
    m.build(json::array());
    return m;
}

struct SimFixture {
    game::Game game{nullptr, nullptr};
    game::TownMap map = empty_yard();
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    game::TownSim sim{game, map, files, 3, {}};
};

}  // namespace

TEST(TownSim, StepsTheCoreAt20Hz) {
    SimFixture f;
    EXPECT_TRUE(f.map.rects().empty());  // a built map is kept as it is
    for (int i = 0; i < 2; ++i) f.sim.update(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(f.sim.core().t(), 0.0);
    f.sim.update(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(f.sim.core().t(), 0.05);
    for (int i = 0; i < 57; ++i) f.sim.update(1.0 / 60.0);
    EXPECT_NEAR(f.sim.core().t(), 1.0, 1e-9);
}

TEST(TownSim, RulesAndLeavingPeers) {
    SimFixture f;
    f.sim.set_rules("aggressive", false);
    EXPECT_EQ(f.sim.core().aggro(), "aggressive");
    EXPECT_FALSE(f.sim.core().fines());
    f.sim.set_rules("furious", true);  // unknown: the temper stays
    EXPECT_EQ(f.sim.core().aggro(), "aggressive");
    EXPECT_TRUE(f.sim.core().fines());

    f.sim.core().set_player("p2", {0, 0, 0}, 0.0, true);
    f.sim.core().set_player("p3", {1, 0, 0}, 0.0, true);
    f.sim.forget_player(3);
    EXPECT_TRUE(f.sim.core().players().find("p2"));
    EXPECT_FALSE(f.sim.core().players().find("p3"));
}

TEST(TownSim, DumpKeepsTheLast64Events) {
    SimFixture f;
    for (int i = 0; i < 80; ++i)
        f.sim.apply_input(game::TownInput::from_json({{"k", "pet"}, {"n", 8}}));
    const json d = f.sim.dump();
    ASSERT_EQ(d["events"].size(), game::TownSim::EVENT_LOG);
    EXPECT_EQ(d["events"].back()["k"], "snd");
    EXPECT_EQ(d["npcs"].size(), 8u);
    for (const char* key : {"t", "aggro", "fines", "dog"}) EXPECT_TRUE(d.contains(key)) << key;
    for (const char* key : {"pos",   "n",       "type",  "yaw",     "mode",   "anim",    "one",
                            "speed", "hp",      "alive", "removed", "anger",  "angerBy", "grudge",
                            "aggro", "carrier", "seat",  "si",      "rounds", "task"})
        EXPECT_TRUE(d["npcs"][0].contains(key)) << key;
    for (const char* key : {"pos", "anim", "chaseP", "barkN", "home"})
        EXPECT_TRUE(d["dog"].contains(key)) << key;
}
