/*
 * Feeds the HUD a made-up world of pockets, tasks, prompts and clock values and compares the
 * texts, visibility and slots it comes up with. The caption and the task card refresh on a timer
 * of about 0.3 s, so a test changes the world, runs slightly longer than that, and then reads.
 * Calling render_inventory directly gives the caption without waiting. The last test goes through
 * the game's slot lookup and the player's own interface instead of the HUD object.
 */
#include "gameui_fixture.h"

#include <functional>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"

using game::HUD;
using game::HudItem;

TEST_F(GameUiFixture, item_hints_name_the_paint_charge_and_sips) {
    use_game_defs({"roller", "extinguisher", "beer", "bulb", "sock"});
    HUD& hud = make_hud();
    struct Case {
        HudItem item;
        std::string hint;
    };
    // A missing value does not mean the same for each item: a roller without an amount is dry, an
    // extinguisher without a charge is full. Fractions are shown as rounded percents, 0.456 as
    // 46%. A beer with 4 sips counts as empty, and an id without a definition gets the throwing
    // hint.
    const std::vector<Case> cases = {
        {{"roller", {{"color", "mint"}, {"amount", 0.456}}}, "мятный · 46% · ЛКМ — красить"},
        {{"roller", {{"color", "mint"}, {"amount", 0.0}}}, "валик сухой"},
        {{"roller", engine::json::object()}, "валик сухой"},
        {{"extinguisher", engine::json::object()}, "100% · ЛКМ — тушить"},
        {{"extinguisher", {{"charge", 0.333}}}, "33% · ЛКМ — тушить"},
        {{"beer", {{"sips", 4}}}, "ЛКМ — выбросить пустую"},
        {{"beer", {{"sips", 3}}}, "ЛКМ — глотнуть"},
        {{"bulb", engine::json::object()}, "вкрути в пустой патрон"},
        {{"sock", engine::json::object()}, "ЛКМ — бросить"},
        {{"nothing", engine::json::object()}, "ЛКМ — бросить"},  // no definition
    };
    for (const Case& c : cases) EXPECT_EQ(hud.item_action_hint(c.item), c.hint) << c.item.def_id;
    EXPECT_EQ(hud._item_name({"nothing", {}}), "nothing");
    world.defs.clear();
    EXPECT_EQ(hud._item_name({"roller", {}}), "Валик");
}

// With its definition at hand the HUD names an item by its kind and state, in the hotbar's
// caption and in the pockets panel alike; without one it keeps the source's plain name.
TEST_F(GameUiFixture, pocket_items_are_named_by_their_kind_and_state) {
    use_game_defs({"box_kitchen1", "box_hall2", "bucket_ok", "beer", "roller"});
    HUD& hud = make_hud();
    struct Case {
        HudItem item;
        std::string name;
    };
    // The bucket's colour is part of its name, while the roller's colour and amount stay out of
    // its name and appear in the action hint.
    const std::vector<Case> cases = {
        {{"box_kitchen1", {}}, "Коробка: КУХНЯ"},
        {{"box_hall2", {}}, "Коробка: ЗАЛ (Книги)"},
        {{"bucket_ok", {{"color", "mint"}}}, "Ведро краски (мятный)"},
        {{"beer", {{"sips", 4}}}, "Пустая бутылка"},
        {{"roller", {{"color", "mint"}, {"amount", 1.0}}}, "Валик"},
        {{"extinguisher", {}}, "Огнетушитель"},  // no definition: the source's name
    };
    for (const Case& c : cases) EXPECT_EQ(hud._item_name(c.item), c.name) << c.item.def_id;

    world.inventory = true;
    world.pockets[0] = HudItem{"box_kitchen1", {}};
    hud.toggle_inventory(true);
    hud.render_inventory();
    EXPECT_NE(hud.caption_text().find("Коробка: КУХНЯ"), std::string::npos) << hud.caption_text();
    std::function<bool(const engine::Node&)> has_name = [&](const engine::Node& n) {
        if (auto* l = dynamic_cast<const engine::ui::Label*>(&n))
            if (l->text().find("\nКоробка: КУХНЯ") != std::string::npos)
                return true;  // under the icon
        for (const auto& c : n.children())
            if (has_name(*c)) return true;
        return false;
    };
    EXPECT_TRUE(has_name(hud.root())) << "the pockets panel";
}

// The roller's paint and the extinguisher's charge fall while they are used, with no change
// to the pockets: the caption follows them all the same, within the card's 0.3 s.
TEST_F(GameUiFixture, the_caption_follows_the_active_items_amount_while_it_is_used) {
    use_game_defs({"roller", "extinguisher"});
    HUD& hud = make_hud();
    world.inventory = true;
    world.pockets[0] = HudItem{"roller", {{"color", "mint"}, {"amount", 0.8}}};
    world.pockets[1] = HudItem{"extinguisher", {{"charge", 1.0}}};
    hud.render_inventory();
    EXPECT_NE(hud.caption_text().find("80%"), std::string::npos) << hud.caption_text();
    // The state is changed in place and render_inventory is not called again, so the new figure
    // can only arrive through the timed refresh; 0.35 s covers one period of 0.3 s.
    world.pockets[0]->state["amount"] = 0.42;
    run(0.35);
    EXPECT_NE(hud.caption_text().find("42%"), std::string::npos) << hud.caption_text();
    world.active = 1;
    world.pockets[1]->state["charge"] = 0.25;
    run(0.35);
    EXPECT_NE(hud.caption_text().find("Огнетушитель"), std::string::npos) << hud.caption_text();
    EXPECT_NE(hud.caption_text().find("25%"), std::string::npos) << hud.caption_text();
    // The active index still points at slot 1, so emptying that slot must clear the caption even
    // though slot 0 holds the roller.
    world.pockets[1].reset();
    run(0.35);
    EXPECT_EQ(hud.caption_text(), "");
}

TEST_F(GameUiFixture, task_card_and_clock_wait_for_the_day_and_refresh_every_0_3_s) {
    HUD& hud = make_hud();
    world.rows = {{"boxes", "📦", "Коробки по комнатам", "3/7", false, false},
                  {"paint", "🖌", "Покрасить зал", "0%", false, true}};
    // Before the day starts, a full second brings no request for tasks at all, and the prologue
    // keeps the card hidden even after the start.
    run(1.0);
    EXPECT_FALSE(hud.task_card_shown());
    EXPECT_EQ(world.task_calls, 0);
    world.started = true;
    world.prologue = true;
    run(0.5);
    EXPECT_FALSE(hud.task_card_shown());
    world.prologue = false;
    run(0.3);
    EXPECT_TRUE(hud.task_card_shown());
    const int calls = world.task_calls;
    run(0.9);
    // Three periods of 0.3 s fit in 0.9 s; the margin of one allows for where the timer stood at
    // the start. The 2 s of pause below would add about six calls if the refresh went on.
    EXPECT_NEAR(world.task_calls - calls, 3, 1);
    game.state = game::GameState::paused;
    run(2.0);
    EXPECT_NEAR(world.task_calls - calls, 3, 1);
}

TEST_F(GameUiFixture, clock_shows_time_left_breakage_beers_and_the_estimate) {
    HUD& hud = make_hud();
    world.started = true;
    world.est = 12300;
    game.stats.set("broken", 3);
    game.time = 100;
    // The time left is rounded down: 119.5 s reads 1:59, where rounding to the nearest second
    // would read 2:00. The due time of 1e9 set later reads as no limit.
    world.due = 100 + 119.5;
    run(0.35);
    EXPECT_EQ(hud.clock_text(), "⏱ 1:59\nСломано: 3\nСмета: 12\u202F300 ₽");
    game.stats.set("beers", 2);
    world.due = 1e9;
    run(0.35);
    EXPECT_EQ(hud.clock_text(),
              "⏱ ∞\nСломано: 3 · 🍺 2\nСмета: 12\u202F300 ₽");
}

TEST_F(GameUiFixture, prompts_show_only_while_playing) {
    HUD& hud = make_hud();
    // A prompt without a key is shown as its bare text, without the spaces put around a key.
    world.prompt_list = {{"E", "Взять: Коробка"}, {"", "только текст"}};
    run(1.0 / 60.0);
    EXPECT_EQ(hud.prompt_texts().size(), 2u);
    EXPECT_EQ(hud.prompt_texts()[1], "только текст");
    game.state = game::GameState::paused;
    run(1.0 / 60.0);
    EXPECT_TRUE(hud.prompt_texts().empty());
}

TEST_F(GameUiFixture, dragging_the_active_item_swaps_slots_and_follows_it) {
    world.inventory = true;
    world.pockets = {HudItem{"roller", {{"color", "mint"}, {"amount", 0.5}}}, std::nullopt,
                     HudItem{"beer", {}}, std::nullopt};
    HUD& hud = make_hud();
    EXPECT_TRUE(hud.toggle_inventory());
    EXPECT_FALSE(world.captured);
    run(1.0 / 60.0);
    auto* inv = hud.root().find_child("Inventory");
    ASSERT_NE(inv, nullptr);
    std::vector<engine::ui::Control*> slots;
    for (auto& c : inv->find_child_of_type<engine::ui::HBox>()->children())
        slots.push_back(dynamic_cast<engine::ui::Control*>(c.get()));
    auto centre = [&](int i) { return slots[size_t(i)]->global_rect().center(); };
    // The pointer moves onto the slot before the press, so that the press lands there, then moves
    // with the button down and releases. The event object is reused, so button and down keep their
    // values from one step to the next.
    auto drag = [&](int from, glm::vec2 to) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::mouse_motion;
        e.position = centre(from);
        ui.handle_input(e);
        e.type = engine::InputEvent::Type::mouse_button;
        e.button = 1;
        e.down = true;
        ui.handle_input(e);
        e.type = engine::InputEvent::Type::mouse_motion;
        e.position = to;
        ui.handle_input(e);
        e.type = engine::InputEvent::Type::mouse_button;
        e.down = false;
        ui.handle_input(e);
    };
    drag(0, centre(2));
    EXPECT_EQ(world.pockets[2]->def_id, "roller");
    EXPECT_EQ(world.pockets[0]->def_id, "beer");
    EXPECT_EQ(world.active, 2);
    EXPECT_EQ(sound.count("uiClick"), 1);
    // A press and release on the same slot count as a click, which makes slot 1 active even though
    // it is empty.
    drag(1, centre(1));
    EXPECT_EQ(world.active, 1);
    drag(0, {5, 5});
    EXPECT_EQ(world.pockets[0]->def_id, "beer");
    EXPECT_FALSE(hud.toggle_inventory());
    EXPECT_TRUE(world.captured);
}

TEST_F(GameUiFixture, controls_list_lines_split_at_the_bar) {
    // Only the first two fields of a line are used: "Q|повернуть|лишнее" loses its third, and "F1"
    // without a bar stays as it is.
    i18n.set_override("controls.list", "E|взять\nF1\nQ|повернуть|лишнее");
    HUD& hud = make_hud();
    EXPECT_EQ(hud._controls_text(), "E — взять\nF1\nQ — повернуть");
    i18n.set_override("controls.list");
}

TEST_F(GameUiFixture, the_hud_shows_only_in_play_states) {
    HUD& hud = make_hud();
    using game::GameState;
    for (GameState st : {GameState::boot, GameState::menu, GameState::ending}) {
        game.state = st;
        run(1.0 / 60.0);
        EXPECT_FALSE(hud.root().is_visible()) << to_string(st);
    }
    for (GameState st : {GameState::playing, GameState::paused, GameState::cutscene}) {
        game.state = st;
        run(1.0 / 60.0);
        EXPECT_TRUE(hud.root().is_visible()) << to_string(st);
    }
}

TEST_F(GameUiFixture, the_player_reaches_the_hud_through_the_hub_for_death_flashes_and_names) {
    HUD& hud = make_hud();
    game.state = game::GameState::playing;
    auto* ph = game.get<game::PlayerHud>(game::Slot::hud);
    ASSERT_NE(ph, nullptr) << "the player's hooks find no HUD: no death screen, no flashes";
    // The death screen covers the client's call; the line goes on underneath.
    hud.say_grouped("Алло! Это клиент.", "Клиент", "call");
    hud.say_grouped("Вещи в фургоне во дворе.", "Клиент", "call");
    run(0.5);
    auto* panel = hud.root().find_child("Subtitle");
    ASSERT_NE(panel, nullptr);
    // A missing control counts as not shown, so the panel has to be seen visible once before a
    // false result means that it was hidden.
    auto shown = [&](const char* name) {
        auto* c = dynamic_cast<engine::ui::Control*>(hud.root().find_child(name));
        return c && c->is_visible();
    };
    ASSERT_TRUE(shown("Subtitle"));
    ph->show_death("Разбился при падении");
    EXPECT_TRUE(hud.death_shown());
    run(0.5);
    EXPECT_FALSE(shown("Subtitle"));
    EXPECT_FALSE(hud.root().find_child_of_type<engine::ui::Button>()->is_visible())
        << "no Next button";
    // The first line has 17 characters: 0.65 s of typing and a 3.0 s hold end at about 3.65 s. By
    // now 4.5 s have passed, so the second line is current only if the queue ran on under the
    // death screen.
    run(3.5);
    ASSERT_TRUE(hud.current_line());
    EXPECT_EQ(hud.current_line()->text, "Вещи в фургоне во дворе.")
        << "the call goes on underneath";
    ph->hide_death();
    EXPECT_FALSE(hud.death_shown());
    run(0.1);
    EXPECT_TRUE(shown("Subtitle"));
    ph->flash("hurt", 0.7);
    EXPECT_NEAR(hud.red_level(), 0.7, 1e-9);
    game::ItemRecord roller{"roller", engine::json::object()};
    EXPECT_EQ(ph->item_name(roller),
              hud._item_name(HudItem{"roller"}));  // the pockets' names, not the id
}
