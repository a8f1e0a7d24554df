/*
 * Plays whole days at 60 steps a second against the fake world and checks what the manager says,
 * sounds and reports. A test sets world fields, calls begin() and lets simulated time pass; the
 * day then ends by the client's walk and verdict or by a disaster. Time limits are mostly checked
 * from both sides, with one run that stops just short of the moment and a short one that crosses
 * it. Expected lines are the real Russian texts from the source tree, so editing those tables can
 * break these tests.
 */
#include "game/game/game_manager.h"
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <fstream>

#include "day_harness.h"
#include "engine/core/state_dump.h"
#include "game/core/layout.h"
#include "game/fakes.h"
#include "game/temp_dir.h"

namespace {

using fakes::DayHarness;

// A point that counts as inside the kitchen, and one in the yard that counts as in no room. Moving
// a box from the second to the first is how the tests "carry" it.
const glm::vec3 KITCHEN{12.0f, 6.5f, -27.5f};
const glm::vec3 YARD{0.0f, 0.5f, -10.0f};
// The closing colon matters: lines of the opening call have the speaker "Клиент (по телефону)" and
// so do not match this prefix.
const std::string CLIENT = "say:Клиент:";

class Day : public ::testing::Test {
protected:
    // Built anew for each test, so the clock, the statistics, the log and the random source start
    // from the same state every time.
    DayHarness day{VALMORA_SOURCE_DIR};
    game::GameManager& mgr() { return *day.mgr; }
    fakes::FakeDayWorld& world() { return day.world; }

    // Seven boxes, all in the yard. box_0 and box_1 both belong in the kitchen, and the tests rely
    // on that when they move items[0] and items[1].
    void add_boxes() {
        const char* rooms[] = {"kitchen",  "kitchen",  "hall", "hall",
                               "wardrobe", "bathroom", "hall"};
        for (int i = 0; i < 7; ++i)
            world().add("box_" + std::to_string(i), "box", "box", rooms[i], YARD);
    }
    // Position of the first line equal to the text, or -1. In a chain of "earlier than" checks a
    // missing line therefore fails the comparison with the one before it.
    int index_of(const std::string& line) const {
        auto& log = day.world.log;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == line) return int(i);
        return -1;
    }
};

TEST_F(Day, begin_starts_the_clock_and_makes_the_phone_call) {
    day.run(2.0);
    mgr().begin();
    mgr().begin();  // once
    EXPECT_TRUE(mgr().started());
    // The start is taken from the running clock, not from zero: 2 s had passed, so the 1200 s day
    // ends at 1202. The second begin() must not move it or ring again.
    EXPECT_NEAR(mgr().t0(), 2.0, 1e-9);
    EXPECT_NEAR(mgr().deadline(), 1202.0, 1e-9);
    // The bell comes first and on its own: after 1.45 s there is a ring but no speech, and a
    // second later the whole call has been spoken.
    day.run(1.45);
    EXPECT_EQ(day.sound.count("doorbell"), 1);
    EXPECT_EQ(world().count_prefix("say:"), 0);
    EXPECT_EQ(world().count_prefix("hint:E — взять"), 1);
    day.run(1.0);
    std::vector<std::string> said;
    for (auto& l : world().log)
        if (l.rfind("say:", 0) == 0) said.push_back(l);
    ASSERT_EQ(said.size(), 5u);  // every line of the call
    EXPECT_EQ(said[0], "say:Клиент (по телефону):Алло! Это клиент. Вещи в фургоне во дворе.");
    EXPECT_NE(said[3].find("цвет — мятный"), std::string::npos);
    EXPECT_EQ(world().hint_secs[0], 10.0);
}

TEST(DayCall, a_call_written_as_a_list_speaks_every_line) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data/i18n");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the harness below is built on the directory.
    std::ofstream(dir.path() / "data/i18n/ru.json")
        << R"({"intro": {"lines": ["Раз, {color}.", "Два\nТри"]}, "colors": {"mint": "мятный"}})";
    DayHarness day(dir.path());
    day.world.is_mobile = true;
    day.mgr->begin();
    day.run(3.0);
    std::vector<std::string> said;
    // Cutting after the last colon leaves only the spoken text, which works because none of these
    // lines contains a colon itself.
    for (auto& l : day.world.log)
        if (l.rfind("say:", 0) == 0) said.push_back(l.substr(l.rfind(':') + 1));
    // Two list entries become three lines: the {color} mark is filled with the mint name from the
    // table, and the entry with a line break is split.
    EXPECT_EQ(said, (std::vector<std::string>{"Раз, мятный.", "Два", "Три"}));
    // The small table has no such text, so the key itself arrives as the hint.
    EXPECT_EQ(day.world.count("hint:hints.startMobile"), 1);
}

TEST_F(Day, one_box_then_the_done_button_walks_the_client_to_a_failed_day) {
    add_boxes();
    fakes::FakeDoor door;
    // Only the first of these lies on the client's way. He should open it once and leave the other
    // shut.
    fakes::FakeDoor kitchen_door(glm::vec3(11.5f, 6.0f, -25.2f)),
        far_door(glm::vec3(5.0f, 6.0f, -25.0f));
    world().door = &door;
    world().all_doors = {&kitchen_door, &far_door};
    mgr().begin();
    day.run(20.0);
    world().items[0]->v.pos = KITCHEN;  // carried into its room
    day.run(1.0);

    // The first press only asks; the second, 3 s later, makes the call and freezes the report.
    mgr().press_done();
    EXPECT_EQ(world().count("say::Точно всё готово? Нажми ещё раз — и я поднимаюсь."), 1);
    EXPECT_FALSE(mgr().customer_called());
    day.run(3.0);
    mgr().press_done();
    EXPECT_TRUE(mgr().customer_called());
    EXPECT_EQ(world().count("say::Уже иду, встречай!"), 1);
    ASSERT_TRUE(mgr().report());
    EXPECT_EQ(mgr().report()->earned, 900);
    mgr().press_done();  // nothing more once called

    // The knock falls between 3.4 and 3.6 s after the call, and the bell and the opened door
    // follow within another second.
    day.run(3.4);
    EXPECT_EQ(day.sound.count("knock"), 0);
    day.run(0.2);
    ASSERT_EQ(day.sound.count("knock"), 1);
    // back() also shows that no other sound came after the knock in this short run.
    EXPECT_EQ(day.sound.played.back().options["pos"], engine::json::array({3.5f, 7.0f, -21.6f}));
    EXPECT_TRUE(world().client.spawned);
    EXPECT_NEAR(world().client.yaw, engine::pi<float> / 2, 1e-6);
    ASSERT_EQ(world().client.stops.size(), 9u);
    day.run(1.0);
    EXPECT_EQ(day.sound.count("doorbell"), 2);  // the call's and the door's
    EXPECT_EQ(door.opened, 1);

    // A ceiling, not an expected time: the run stops at the first report.
    bool ended = day.run_until(120.0, [&] { return !world().ends.empty(); });
    ASSERT_TRUE(ended);
    EXPECT_EQ(world().client.arrived, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(kitchen_door.opened, 1);
    EXPECT_EQ(far_door.opened, 0);
    EXPECT_EQ(world().client.mood, "angry");

    const game::RoundReport& r = world().ends[0];
    EXPECT_EQ(r.ending, "fail");
    EXPECT_EQ(r.earned, 900);
    EXPECT_EQ(r.max, 19600);
    EXPECT_EQ(r.total, 270);  // 30 % of what was earned
    EXPECT_TRUE(mgr().ended());

    // The comments, room by room, after the greeting.
    int greet = -1;
    // The first line by the client in person is the greeting, and the comments must come after it.
    for (size_t i = 0; i < world().log.size(); ++i)
        if (world().log[i].rfind(CLIENT, 0) == 0 && greet < 0) greet = int(i);
    ASSERT_GE(greet, 0);
    const int no_sofa = index_of(CLIENT + "А где мой диван?");
    const int tv = index_of(CLIENT + "Мой телевизор разбит!");
    const int paint = index_of(CLIENT + "Стены даже не тронуты.");
    const int boxes = index_of(CLIENT + "Коробки не по своим комнатам…");
    const int beer = index_of(CLIENT + "Пиво на месте. Уважаю.");
    // A single chain checks both presence and order, since a missing line has index -1 and cannot
    // be greater than its predecessor.
    EXPECT_TRUE(greet < no_sofa && no_sofa < tv && tv < paint && paint < boxes && boxes < beer);
    // The greeting and the five comments above make six, so a seventh line has to come from the
    // verdict.
    EXPECT_GT(world().count_prefix(CLIENT), 6);  // the verdict's quote too

    // Nothing more happens after the end.
    world().water = 100.0;
    day.run(10.0);
    EXPECT_EQ(world().ends.size(), 1u);
    EXPECT_EQ(day.sound.count("siren"), 0);
}

// Sets up one fault for each remark the client can make here, then checks the remarks, the pauses
// that give him time to speak, and which count each figure comes from.
TEST_F(Day, the_client_comments_on_what_the_frozen_count_and_the_knock_show) {
    fakes::FakeDoor door;
    world().door = &door;
    world().door_broken = true;
    world().prologue = true;
    world().pro_result = {{"ignoredOut", true}};
    // The sofa is in its room but torn, while the TV merely stands in the hall, so they draw
    // different remarks.
    world().add("sofa", "furniture", "sofa", "hall", {10.6f, 6.5f, -21.5f}).tear = 3;
    world().add("tv", "tv", "tv", "hall", {10.6f, 6.5f, -21.5f});
    world().wrong = 0.2;
    world().beers = 1;
    // A weak fire and a small puddle: enough for a remark, too little for a disaster.
    world().fire_sim = game::FireView{0.2, 0};
    world().water = 4.0;
    day.game.order.wrong = "swamp";
    mgr().begin();
    day.run(1.0);
    mgr().start_customer(false);
    // The remark reads the live figure at the knock and says 6, while the report made at the call
    // keeps 0.
    day.game.stats.add("broken", 6);  // broken after the call, before the knock
    ASSERT_TRUE(day.run_until(120.0, [&] { return !world().ends.empty(); }));
    for (const char* line :
         {"Это что, моя входная дверь?!", "И почему ты не брал трубку?",
          "Диван… весь порван. Прекрасно.", "А телевизор почему не повесил?",
          "Я просил другой цвет! Это же болотный!", "Разбито уже 6 вещей. Ты грузчик или слон?",
          "Почему на кухне гарью пахнет?!", "Тут что, потоп был?!",
          "А где моё пиво? Не хватает 3!"})
        EXPECT_EQ(world().count(CLIENT + line), 1) << line;
    const auto& stops = world().client.stops;
    // Each remark adds 3.4 s to the stop's base pause. Two remarks at the door give 1.5 + 6.8 =
    // 8.3 s, five give 0.5 + 17 = 17.5 s, and three give 0.5 + 10.2 = 10.7 s.
    EXPECT_NEAR(*stops[1].wait, 1.5 + 3.4 * 2, 1e-9);  // door, ignored calls
    EXPECT_NEAR(*stops[4].wait, 0.5 + 3.4 * 5, 1e-9);  // sofa, TV, paint, boxes, breakage
    EXPECT_NEAR(*stops[6].wait, 0.5 + 3.4 * 3, 1e-9);  // fire, flood, beer
    // No remarks belong to this stop, so it has no pause of its own.
    EXPECT_FALSE(stops[2].wait);
    EXPECT_EQ(*stops[4].face, glm::vec2(14.6f, -21.6f));
    // Long enough to keep him at the last stop until the end of the day, which does not wait for
    // it to run out.
    EXPECT_EQ(*stops[8].wait, 999.0);
    // The report was frozen at the call: the later breakage does not change it.
    EXPECT_EQ(world().ends[0].stats["broken"], 0);
}

TEST_F(Day, done_presses_six_seconds_apart_call_six_and_a_half_ask_again) {
    mgr().begin();
    day.run(1.0);
    mgr().press_done();
    // Past the 6 s window, so the press counts as a new first one and asks again. The window
    // restarts there, and the third press, 6 s later, still falls inside it.
    day.run(6.5);
    mgr().press_done();
    EXPECT_FALSE(mgr().customer_called());
    EXPECT_EQ(world().count_prefix("say::Точно всё готово?"), 2);
    day.run(6.0);
    mgr().press_done();
    EXPECT_TRUE(mgr().customer_called());
}

TEST_F(Day, the_deadline_brings_the_client_with_the_lateness_fine) {
    mgr().begin();
    // The day started at 0, so the call has to come within the 0.2 s around 1200 s and not before
    // 1199.9 s.
    ASSERT_FALSE(day.run_until(1199.9, [&] { return mgr().customer_called(); }));
    ASSERT_TRUE(day.run_until(0.2, [&] { return mgr().customer_called(); }));
    EXPECT_EQ(world().count("toast:bad:Клиент устал ждать и едет сам!"), 1);
    EXPECT_EQ(world().count("say::Время вышло. Я сам поднимаюсь!"), 1);
    const auto& fines = mgr().report()->lines;
    ASSERT_FALSE(fines.empty());
    // The fine is the last line of the report, after whatever the tasks gave.
    EXPECT_EQ(fines.back().text, "Опоздание");
    EXPECT_EQ(fines.back().value, -1500);
    // The client who comes unasked knocks about 1.5 s after the call, sooner than the 3.5 s or so
    // after the done button.
    day.run(1.45);
    EXPECT_EQ(day.sound.count("knock"), 0);
    day.run(0.1);
    EXPECT_EQ(day.sound.count("knock"), 1);
    ASSERT_TRUE(day.run_until(120.0, [&] { return !world().ends.empty(); }));
    // With nothing earned, the fine does not push the total below zero.
    EXPECT_EQ(world().ends[0].total, 0);
}

TEST_F(Day, a_flood_past_its_limit_ends_the_day_after_the_neighbours_call) {
    mgr().begin();
    // Exactly the limit, held for 30 s, is still no flood; 45.5 sets it off in a single step.
    world().water = 45.0;
    day.run(30.0);
    EXPECT_FALSE(mgr().customer_called());
    world().water = 45.5;
    day.step();
    EXPECT_TRUE(mgr().customer_called());
    ASSERT_EQ(day.sound.count("siren"), 1);
    EXPECT_EQ(day.sound.played.back().options["kind"], "flood");
    EXPECT_EQ(world().count("say:Соседи:Вы нас заливаете! Весь потолок мокрый!"), 1);
    mgr().press_done();  // the client is not called any more
    // The end follows the siren by about 5.5 s, which leaves the neighbours time to be heard.
    day.run(5.45);
    EXPECT_TRUE(world().ends.empty());
    day.run(0.1);
    ASSERT_EQ(world().ends.size(), 1u);
    EXPECT_EQ(world().ends[0].ending, "flood");
    EXPECT_EQ(world().ends[0].total, 0);
    // 45.5 * 150 = 6825 on top of the fixed 15000, so the debt is 21825.
    EXPECT_EQ(world().ends[0].debt, 15000 + 6825);  // 45.5 m² of water at 150
    EXPECT_FALSE(world().client.spawned);
    // Carries the clock far past the 1200 s deadline, where a day still running would bring the
    // client and his toast.
    day.run(2000.0);  // no late arrival after the end
    EXPECT_EQ(world().count_prefix("toast:bad:"), 0);
}

TEST_F(Day, strong_fire_for_more_than_25_seconds_or_38_spots_is_a_fire) {
    mgr().begin();
    world().fire_sim = game::FireView{6.0, 0};
    day.run(20.0);
    // Weak fire runs the timer backwards at half speed: 20 - 10 * 0.5 = 15. Ten more seconds of
    // strong fire bring it to 25, and the limit has to be exceeded, not just reached.
    world().fire_sim->total = 1.0;  // 10 s of weak fire take 5 s off
    day.run(10.0);
    EXPECT_NEAR(mgr().fire_t(), 15.0, 1e-6);
    world().fire_sim->total = 6.0;
    day.run(10.0);
    EXPECT_EQ(day.sound.count("siren"), 0);  // exactly 25 s
    day.step();
    EXPECT_EQ(day.sound.count("siren"), 1);
    day.run(6.0);
    ASSERT_EQ(world().ends.size(), 1u);
    EXPECT_EQ(world().ends[0].ending, "fire");

    // Needs a fresh day, because the first has already ended. Burnt spots have their own limit,
    // with no fire burning: 37 pass, and 38 act at once.
    DayHarness spots(VALMORA_SOURCE_DIR);
    spots.mgr->begin();
    spots.world.fire_sim = game::FireView{0.0, 37};
    spots.run(1.0);
    EXPECT_FALSE(spots.mgr->customer_called());
    spots.world.fire_sim->burnt = 38;
    spots.step();
    EXPECT_TRUE(spots.mgr->customer_called());
}

TEST_F(Day, a_disaster_during_the_walk_and_the_verdict_end_the_day_once) {
    mgr().begin();
    day.run(5.0);
    mgr().start_customer(false);
    // Let him reach his last stop, then set the kitchen on fire just before the verdict ends.
    ASSERT_TRUE(day.run_until(120.0, [&] { return world().client.arrived.size() == 9; }));
    day.run(1.0);
    // 40 burnt spots are over the limit, so the siren sounds although the client is already in the
    // flat. Its delayed end then finds the day finished.
    world().fire_sim = game::FireView{0.0, 40};
    day.step();
    EXPECT_EQ(day.sound.count("siren"), 1);
    // Long enough for both the verdict and the fire's ending to fall due, so a second report would
    // show.
    day.run(10.0);
    ASSERT_EQ(world().ends.size(), 1u);
    EXPECT_EQ(world().ends[0].ending, "fail");  // the verdict came first, with the frozen report
}

// A hint whose time has come waits until its condition holds, and then appears at the next check.
// The clock runs through 54.9, about 155, 205, 505 and 755 s, all before the 1200 s deadline.
TEST_F(Day, hints_come_at_their_times_when_their_conditions_hold) {
    mgr().begin();
    world().the_player->holding = true;
    day.run(44.9);
    day.run(10.0);
    EXPECT_FALSE(mgr().hint_shown("carry"));  // hands full
    world().the_player->holding = false;
    // One step is enough: the time was already due and only the full hands held the hint back.
    day.step();
    EXPECT_EQ(world().count("hint:Подойди к фургону и нажми E на вещи, чтобы взять её"), 1);

    world().the_player->pos.y = 6.0f;  // upstairs at 150 s
    day.run(100.0);
    EXPECT_FALSE(mgr().hint_shown("elevator"));
    world().the_player->pos.y = 0.0f;
    day.step();
    EXPECT_TRUE(mgr().hint_shown("elevator"));
    day.run(50.0);
    EXPECT_EQ(world().count_prefix("hint:Квартира на третьем этаже"), 1);  // never twice

    world().cov = 0.1;  // painted enough: no paint hint
    day.run(300.0);
    EXPECT_FALSE(mgr().hint_shown("paint"));
    // Coverage of 0.1 suppresses the hint and 0.05 does not, so the threshold lies between the two
    // or at one of them.
    world().cov = 0.05;
    day.run(0.5);
    EXPECT_TRUE(mgr().hint_shown("paint"));
    day.run(250.0);
    EXPECT_TRUE(mgr().hint_shown("done"));
    EXPECT_EQ(world().hint_secs.back(), 8.0);
}

TEST_F(Day, carry_hint_never_comes_once_something_was_thrown) {
    mgr().begin();
    day.game.stats.add("thrown");
    day.run(100.0);
    EXPECT_FALSE(mgr().hint_shown("carry"));
}

// begin() is not called, so these reactions must work before the day starts. A new manager has to
// tell each joke again, while the same one tells it once for three events.
TEST_F(Day, jokes_once_each_and_again_after_a_restart) {
    for (int round = 0; round < 2; ++round) {
        if (round) day.make_manager();
        world().log.clear();
        for (int i = 0; i < 3; ++i) {
            day.game.emit_event("fridge:open");
            day.game.emit_event("beer:open");
            day.game.emit_event("player:climb");
            day.game.emit_event("toaster:on");
            day.game.emit_event("fire:node");
        }
        EXPECT_EQ(world().count("say::Холодильник. Пиво клиента. Держись."), 1) << round;
        EXPECT_EQ(world().count("say::Ловкость рук и никакого лифта."), 1);
        EXPECT_EQ(world().count("say::Тостик бы сейчас."), 1);
        // Four of the five events answer at once. The fifth line appears after the run below,
        // which is just longer than its delay.
        EXPECT_EQ(world().count_prefix("say::"), 4);  // the fire joke comes 1.5 s later
        day.run(1.6);
        EXPECT_EQ(world().count_prefix("say::"), 5);
    }
}

TEST_F(Day, event_reactions_toasts_and_chances) {
    day.game.emit_event("tv:mounted");
    day.game.emit_event("painting:hung");
    EXPECT_EQ(world().count("toast:good:Телевизор висит!"), 1);
    EXPECT_EQ(world().count("toast:good:Картина на месте"), 1);

    world().log.clear();
    // About one flush in two gets a line, so the bounds lie evenly around 100. Unlike the jokes
    // above, this line may repeat, and the harness's fixed seed keeps the count the same between
    // runs.
    for (int i = 0; i < 200; ++i) day.game.emit_event("toilet:flush");
    int flushes = world().count_prefix("say::");
    EXPECT_GT(flushes, 70);
    EXPECT_LT(flushes, 130);

    world().log.clear();
    // Only breaking something fragile gets a remark; broken furniture and a broken door must stay
    // without one. The props live to the end of the test, as the events refer to them.
    fakes::FakeProp chair("furniture", "furniture"), vase("fragile", "fragile");
    for (int i = 0; i < 50; ++i) day.game.emit_event("prop:broken", game::Var::ref(&chair));
    for (int i = 0; i < 50; ++i)
        day.game.emit_event("fixture:broken", engine::json{{"kind", "door"}});
    EXPECT_EQ(world().count_prefix("say::"), 0);
    for (int i = 0; i < 100; ++i) day.game.emit_event("prop:broken", game::Var::ref(&vase));
    EXPECT_GT(world().count_prefix("say::"), 50);

    // beer:open has not been sent before in this test, so the silence comes from the absent HUD
    // and not from the once-only rule.
    world().hud = false;  // jokes need a HUD
    world().log.clear();
    day.game.emit_event("beer:open");
    EXPECT_TRUE(world().log.empty());
}

TEST_F(Day, a_second_death_of_the_day_tells_no_first_death_joke) {
    // The joke depends on the day's death count, not on whether this manager has seen a death.
    day.game.stats.add("deaths", 2);  // a resident died earlier
    day.game.emit_event("player:died", std::string("fall"));
    day.run(6.0);
    EXPECT_EQ(world().count("say::Ну, с кем не бывает. Вставай, работа ждёт."), 0);

    day.make_manager();
    // The statistics belong to the hub and outlive the manager, so the count is set back by hand.
    // With 1 the joke comes about 5 s after the event.
    day.game.stats.set("deaths", 1);
    day.game.emit_event("player:died", std::string("fall"));
    day.run(4.9);
    EXPECT_EQ(world().count("say::Ну, с кем не бывает. Вставай, работа ждёт."), 0);
    day.run(0.2);
    EXPECT_EQ(world().count("say::Ну, с кем не бывает. Вставай, работа ждёт."), 1);
}

TEST_F(Day, nothing_runs_during_the_prologue_or_on_a_network_client) {
    world().prologue = world().prologue_running = true;
    mgr().begin(true);
    // Enough water for a flood and enough time for the deadline; neither may act while the
    // prologue runs.
    world().water = 100.0;
    day.run(2000.0);
    EXPECT_FALSE(mgr().customer_called());

    struct ClientNet : game::Net {
        using game::Net::Net;
        bool client() const override { return true; }
    };
    DayHarness other(VALMORA_SOURCE_DIR);
    ClientNet net(other.game);
    // The harness made its manager with the ordinary gateway, so that one is freed first, and the
    // empty frame carries out the deletion. From here on the local mgr is used, and other.step()
    // must not be called, as it would reach for the old one.
    other.mgr->queue_free();
    other.tree.frame(0);
    auto* mgr = other.tree.root()->add_child(std::make_unique<game::GameManager>(
        game::DayServices{other.game, net, other.i18n, other.rng, &other.sound}, other.world));
    mgr->begin();
    // Pressed twice because a single press only asks; on a network client not even the question
    // appears in the log.
    mgr->press_done();
    mgr->press_done();
    mgr->start_customer(false);
    mgr->disaster("fire");
    EXPECT_FALSE(mgr->customer_called());
    EXPECT_TRUE(other.world.log.empty());
}

TEST_F(Day, estimate_and_state_dump) {
    add_boxes();
    world().items[0]->v.pos = KITCHEN;
    world().items[1]->v.pos = {10.6f, 6.5f, -21.5f};  // a kitchen box in the hall
    mgr().begin();
    // 30 % of 1300 is 390. The one-box day above earned 900, and the second box, in the flat but
    // in the wrong room, accounts for the other 400.
    EXPECT_EQ(mgr().estimate(), 390);  // no snapshot yet: a fresh count, 1300 earned, fail
    day.run(1.0);
    ASSERT_TRUE(mgr().snapshot());

    engine::StateDump dump;
    mgr().add_dump_sections(dump);
    engine::json j = dump.build();
    ASSERT_EQ(j["tasks"].size(), 11u);
    // Counts only boxes in their own rooms, so the one left in the hall is not included, whereas
    // boxesIn below counts both.
    EXPECT_EQ(j["tasks"][0]["prog"], "1/7");
    EXPECT_TRUE(j["report"].is_null());

    mgr().disaster("fire");
    day.run(6.0);
    j = dump.build();
    EXPECT_EQ(j["report"]["ending"], "fire");
    EXPECT_EQ(j["report"]["T"]["boxesIn"], 2);
    EXPECT_EQ(j["report"]["earned"], 1300);
    // What was earned is taken off the fixed sum: 15000 - 1300 = 13700.
    EXPECT_EQ(mgr().dump_state()["report"]["debt"], 15000 - 1300);
}

}  // namespace
