/*
 * Checks the four pockets: which slot an item goes to, when the change signal and the click sound
 * come, and that calls with a bad slot do nothing. The tests count signals through a connected
 * lambda and sounds through the fake audio, so a refused call shows as a count that stays. The
 * last test puts an item into the inventory of the player's world and reads it back from the
 * player's state section.
 */
#include <gtest/gtest.h>

#include "game/fakes.h"
#include "game/player/inventory.h"

namespace {

using game::Inventory;
using game::make_item;

TEST(Inventory, add_fills_the_active_slot_first_then_the_lowest_and_refuses_a_fifth) {
    fakes::FakeAudio audio;
    Inventory inv(&audio);
    int changes = 0;
    inv.changed.connect(nullptr, [&]() { ++changes; });
    inv.select(2);
    EXPECT_TRUE(inv.add(make_item("a")));
    EXPECT_EQ(inv.slots[2]->def_id, "a");
    EXPECT_TRUE(inv.add(make_item("b")));
    // With slot 2 taken, b goes to 0 and the two c to 1 and 3.
    EXPECT_EQ(inv.slots[0]->def_id, "b");
    EXPECT_TRUE(inv.add(make_item("c")));
    EXPECT_TRUE(inv.add(make_item("c")));
    EXPECT_TRUE(inv.full());
    EXPECT_FALSE(inv.add(make_item("e")));
    EXPECT_FALSE(inv.add(nullptr));
    EXPECT_EQ(inv.count("c"), 2);
    EXPECT_EQ(changes, 5);  // the select and four adds
}

TEST(Inventory, select_cycle_swap_and_remove) {
    fakes::FakeAudio audio;
    Inventory inv(&audio);
    int changes = 0;
    inv.changed.connect(nullptr, [&]() { ++changes; });
    inv.select(0);  // already active: no click, no notice
    inv.select(7);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(audio.played.empty());
    // The slots wrap round: -1 from 0 gives 3, and +1 from 3 gives 0.
    inv.cycle(-1);
    EXPECT_EQ(inv.active, 3);
    inv.cycle(1);
    EXPECT_EQ(inv.active, 0);
    EXPECT_EQ(audio.played.size(), 2u);

    inv.add(make_item("x"));
    inv.swap(0, 3);
    EXPECT_EQ(inv.slots[3]->def_id, "x");
    EXPECT_EQ(inv.active_item(), nullptr);
    int before = changes;
    // A swap with itself or with a slot out of range sends no signal.
    inv.swap(1, 1);
    inv.swap(-1, 2);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(inv.remove(3)->def_id, "x");
    EXPECT_EQ(inv.remove(9), nullptr);
    inv.add(make_item("y"));
    // Leaves slot 0 so that clear() is seen to reset the active slot too.
    inv.select(2);
    inv.clear();
    EXPECT_EQ(inv.active, 0);
    EXPECT_EQ(inv.active_item(), nullptr);
}

TEST(Inventory, records_are_shared_so_tools_change_them_in_place) {
    Inventory inv;
    auto beer = make_item("beer");
    inv.add(beer);
    inv.active_item()->state["sips"] = 2;
    EXPECT_EQ(beer->state["sips"], 2);
    EXPECT_EQ(inv.to_json()["slots"][0]["defId"], "beer");
}

}  // namespace

#include "game/player/player_world.h"

namespace {

TEST(PlayerDump, the_player_section_lists_its_state) {
    player_test::World w;
    // Before the spawn the hub has no player, so the section is null.
    EXPECT_TRUE(game::Player::state_section(*w.game).is_null());
    w.ground();
    game::Player& p = w.spawn({1, 0, 2}, 0.5f);
    w.inv->add(game::make_item("beer"));
    w.step();
    engine::json d = game::Player::state_section(*w.game);
    EXPECT_NEAR(d["position"][0].get<double>(), 1.0, 1e-3);
    EXPECT_NEAR(d["yaw"].get<double>(), 0.5, 1e-4);
    EXPECT_EQ(d["hp"], 100.0);
    EXPECT_EQ(d["dead"], false);
    // The beer is in a pocket, and held speaks of the hands only.
    EXPECT_TRUE(d["held"].is_null());
    EXPECT_EQ(d["slots"][0], "beer");
    EXPECT_EQ(d["active_slot"], 0);
    EXPECT_EQ(d["prompts"].back()["k"], "G");
    EXPECT_EQ(&p, w.game->get<game::Player>(game::Slot::player));
}

}  // namespace
