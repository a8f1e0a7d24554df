/*
 * Checks how the state of the flat becomes task counts, the rows of the task card and the toasts
 * for finished tasks. The tests place items in a fake world; count_tasks reads it into a TaskState
 * and task_rows turns that into rows with done, bad and progress values. Toasts need time to pass,
 * so they run through a day harness instead. The last test is separate from the world and looks up
 * the day's text keys in the Russian and English tables.
 */
#include "game/game/tasks.h"

#include <gtest/gtest.h>

#include "day_harness.h"
#include "fake_day_world.h"

namespace {

using fakes::FakeDayWorld;
using game::TaskRow;
using game::TaskState;

// HALL and KITCHEN lie in different rooms of the flat. BALCONY is at the same height but counts as
// outside it, so height alone can't decide whether an item was brought in. YARD is far below.
const glm::vec3 HALL{10.6f, 6.5f, -21.5f};
const glm::vec3 KITCHEN{12.0f, 6.5f, -27.5f};
const glm::vec3 BALCONY{11.0f, 6.5f, -17.3f};
const glm::vec3 YARD{0.0f, 0.5f, -10.0f};

class Tasks : public ::testing::Test {
protected:
    FakeDayWorld world;
    engine::Files files{VALMORA_SOURCE_DIR, std::filesystem::temp_directory_path()};
    engine::Rng rng{1};
    // Built from files and rng, so it must stay declared after them.
    game::I18n i18n{files, true, rng};

    // Returns a snapshot: a TaskState taken earlier doesn't follow later changes to the world, so
    // tests count again after each change.
    TaskState count() { return game::count_tasks(world, "mint"); }
    // Recounts the world on each call, so a test can change an item and ask for the row at once.
    // An unknown id records a failure and returns a blank row, which lets the rest of the test run
    // on.
    TaskRow row(const std::string& id) {
        for (auto& r : game::task_rows(count(), i18n, "мятный"))
            if (r.id == id) return r;
        ADD_FAILURE() << id;
        return {};
    }
};

TEST_F(Tasks, boxes_count_in_the_flat_and_right_in_their_room) {
    world.add("box_kitchen", "box", "box", "kitchen", KITCHEN);
    world.add("box_hall", "box", "box", "hall", KITCHEN);   // wrong room
    world.add("box_hall2", "box", "box", "hall", BALCONY);  // not in the flat
    world.add("box_kitchen2", "box", "box", "kitchen", KITCHEN).charred = true;
    world.add("box_yard", "box", "box", "kitchen", YARD);
    TaskState t = count();
    // The first two boxes count as in the flat, but only the first lies in its own room. The
    // charred box is left out although its place is right. The row shows the boxes in the right
    // room, hence 1/7 and not 2/7.
    EXPECT_EQ(t.boxes_in, 2);
    EXPECT_EQ(t.boxes_right, 1);
    EXPECT_EQ(row("boxes").prog, "1/7");
}

TEST_F(Tasks, fragile_items_whole_in_the_flat_or_broken) {
    EXPECT_EQ(count().fragile_broken, 2);  // neither exists
    EXPECT_EQ(row("fragile").prog, "0/2");
    EXPECT_TRUE(row("fragile").bad);

    // add returns a reference to the new item, so its flags can be set in place.
    world.add("vase", "fragile", "fragile", "", HALL).broken = true;
    world.add("flower", "fragile", "fragile", "", HALL);
    TaskState t = count();
    EXPECT_EQ(t.fragile_in, 1);
    EXPECT_EQ(t.fragile_broken, 1);
    EXPECT_EQ(row("fragile").prog, "1/2");
    EXPECT_TRUE(row("fragile").bad);

    world.add("vase", "fragile", "fragile", "", YARD);  // a whole second vase, outside
    t = count();
    // fragile_broken counts the names with no whole item anywhere, while fragile_in counts whole
    // ones inside the flat. The vase in the yard therefore clears the broken count without raising
    // fragile_in, and the two numbers need not add up to 2.
    EXPECT_EQ(t.fragile_broken, 0);
    EXPECT_EQ(t.fragile_in, 1);
    EXPECT_FALSE(row("fragile").bad);
}

TEST_F(Tasks, sofa_table_and_tv_rows) {
    auto& sofa = world.add("sofa", "furniture", "sofa", "hall", HALL);
    world.add("sofa", "furniture", "sofa", "hall", YARD);  // only the first counts
    // A torn sofa makes the row bad, whereas one on its side is merely not done yet, since it can
    // still be set upright. sofa_in ignores the tilt and stays true in that case.
    sofa.tear = 3;
    EXPECT_TRUE(row("sofa").bad);
    EXPECT_FALSE(row("sofa").done);
    sofa.tear = 0;
    sofa.upright = 0.2f;  // on its side
    EXPECT_FALSE(row("sofa").bad);
    EXPECT_FALSE(row("sofa").done);
    EXPECT_TRUE(count().sofa_in);
    sofa.upright = 0.76f;
    EXPECT_TRUE(row("sofa").done);

    auto& table = world.add("table", "furniture", "table", "hall", HALL);
    EXPECT_TRUE(count().table_ok);
    table.charred = true;
    EXPECT_FALSE(count().table_ok);

    EXPECT_TRUE(row("tv").bad);  // no TV at all
    auto& tv = world.add("tv", "tv", "tv", "hall", HALL);
    // With a mount present and the TV whole but not on it, the row is neither bad nor done. It
    // turns done only when mounted points to the TV.
    world.has_mount = true;
    EXPECT_FALSE(row("tv").bad);
    EXPECT_FALSE(row("tv").done);
    world.mounted = world.item("tv");
    EXPECT_TRUE(row("tv").done);
    // The mount still points to the TV here, so the count has to look at the removed flag and not
    // just at the pointer.
    world.item("tv")->removed = true;  // removed while still on the mount
    EXPECT_FALSE(count().tv_ok);
    // Undoes the removal and empties the mount, so that the broken flag alone accounts for the bad
    // row below.
    world.item("tv")->removed = false;
    world.mounted = nullptr;
    tv.broken = true;
    EXPECT_TRUE(row("tv").bad);
}

TEST_F(Tasks, paintings_carpet_paint_and_rules_limits) {
    auto& a = world.add("painting_a", "painting", "painting", "", HALL);
    world.add("painting_b", "painting", "painting", "", HALL);
    // items holds the paintings in the order they were added. The null entry is an empty hook,
    // which the count must skip without reading it.
    world.hooks = {world.items[0].get(), world.items[1].get(), nullptr};
    EXPECT_EQ(row("paintings").prog, "2/2");
    EXPECT_TRUE(row("paintings").done);
    a.broken = true;
    // The broken painting is still on its hook but no longer counts as hung.
    EXPECT_EQ(count().hung, 1);

    world.carpet_laid = game::CarpetView{HALL, false};
    EXPECT_TRUE(row("carpet").done);
    world.carpet_laid->pos = KITCHEN;
    EXPECT_FALSE(row("carpet").done);

    // Sits on both limits at once: 60% coverage is enough for done, and 5% of the wrong colour is
    // still accepted, while 5.01% is bad. Done doesn't mean full pay, as the report's gain for
    // paint keeps rising up to 80%.
    world.cov = 0.6;
    world.wrong = 0.05;
    EXPECT_TRUE(row("paint").done);
    EXPECT_FALSE(row("paint").bad);
    EXPECT_EQ(row("paint").prog, "60%");
    EXPECT_EQ(row("paint").text, "Покрасить зал: мятный");
    world.wrong = 0.0501;
    EXPECT_TRUE(row("paint").bad);

    EXPECT_FALSE(row("rules").bad);  // no fridge, fire or water counts as nothing wrong
    world.water = 3.0;
    EXPECT_FALSE(row("rules").bad);
    world.water = 3.01;
    EXPECT_TRUE(row("rules").bad);
    // Water is put back to zero so that the next bad row can come only from the beers.
    world.water = 0.0;
    world.beers = 3;
    // Four beers are expected: three leave one missing. Six must give zero and not -2, since a
    // negative count would otherwise reach the fine for missing beer.
    EXPECT_EQ(count().beers_missing, 1);
    EXPECT_TRUE(row("rules").bad);
    world.beers = 6;
    EXPECT_EQ(count().beers_missing, 0);
    // Beers and water are in order at this point, so the fire view alone turns the row bad, even
    // with its first value at 0.
    world.fire_sim = game::FireView{0.0, 1};
    EXPECT_TRUE(row("rules").bad);
    EXPECT_FALSE(row("done").done);
}

TEST_F(Tasks, card_has_eleven_rows_in_order_with_icons) {
    std::vector<std::string> ids, icons;
    for (auto& r : game::task_rows(count(), i18n, "мятный")) {
        ids.push_back(r.id);
        icons.push_back(r.icon);
    }
    // The order is part of the contract here: the icon and JSON checks below pick rows by index, 1
    // for the sofa and 9 for the rules.
    EXPECT_EQ(ids, (std::vector<std::string>{"boxes", "sofa", "table", "carpet", "tv", "paintings",
                                             "fragile", "paint", "small", "rules", "done"}));
    EXPECT_EQ(icons[1], "🛋\uFE0F");
    EXPECT_EQ(icons[9], "🍺");
    engine::json j = game::task_rows(count(), i18n, "мятный")[1].to_json();
    // The sofa has no progress text, so the key is left out of the JSON instead of being written
    // empty.
    EXPECT_FALSE(j.contains("prog"));
}

// The harness drives the day in seconds, and the counts are running totals since the start. The
// second check for the carpet toast therefore still expects 1, which shows that a row that stays
// done isn't announced twice.
TEST(TaskToasts, only_for_rows_done_after_the_first_seconds) {
    fakes::DayHarness day(VALMORA_SOURCE_DIR);
    day.world.add("table", "furniture", "table", "hall", HALL);
    day.mgr->begin();
    day.run(5.0);
    EXPECT_EQ(day.world.count_prefix("toast:good:"), 0);  // the table stood there from the start
    day.world.carpet_laid = game::CarpetView{HALL, false};
    day.run(0.5);
    EXPECT_EQ(day.world.count("toast:good:✓ Ковёр в зале"), 1);
    EXPECT_EQ(day.sound.count("coins"), 1);
    day.run(1.0);
    EXPECT_EQ(day.world.count("toast:good:✓ Ковёр в зале"), 1);
    day.world.carpet_laid.reset();  // rolled up and laid again: announced again
    // The day has to run while the carpet is gone. If it were laid again at once, the row would
    // never be seen as undone and no second toast would follow.
    day.run(0.5);
    day.world.carpet_laid = game::CarpetView{HALL, false};
    day.run(0.5);
    EXPECT_EQ(day.world.count("toast:good:✓ Ковёр в зале"), 2);
}

}  // namespace

namespace {

// Every text the day's rules show exists in both tables (the main file and its parts).
TEST(DayTexts, every_key_exists_in_russian_and_english) {
    const std::vector<std::string> keys = {"tasks.boxes",
                                           "tasks.sofa",
                                           "tasks.table",
                                           "tasks.carpet",
                                           "tasks.tv",
                                           "tasks.paintings",
                                           "tasks.fragile",
                                           "tasks.paint",
                                           "tasks.small",
                                           "tasks.rules",
                                           "tasks.done",
                                           "eval.boxes",
                                           "eval.sofa",
                                           "eval.table",
                                           "eval.carpet",
                                           "eval.tv",
                                           "eval.paintings",
                                           "eval.fragile",
                                           "eval.paint",
                                           "eval.small",
                                           "eval.broken",
                                           "eval.burned",
                                           "eval.soot",
                                           "eval.flood",
                                           "eval.beer",
                                           "eval.wrongPaint",
                                           "eval.deaths",
                                           "eval.townFines",
                                           "eval.late",
                                           "eval.tips",
                                           "hints.start",
                                           "hints.startMobile",
                                           "hints.carry",
                                           "hints.elevator",
                                           "hints.paint",
                                           "hints.done",
                                           "jokes.fridge",
                                           "jokes.beerOpen",
                                           "jokes.climb",
                                           "jokes.flush",
                                           "jokes.toasterOn",
                                           "jokes.fire",
                                           "jokes.broke",
                                           "jokes.window",
                                           "jokes.firstDeath",
                                           "notify.tvMounted",
                                           "notify.paintingHung",
                                           "intro.lines",
                                           "hud.customer",
                                           "hud.customerPhone",
                                           "hud.neighbors",
                                           "customer.lateArrive",
                                           "customer.confirm",
                                           "customer.autoCome",
                                           "customer.onTheWay",
                                           "customer.greet",
                                           "customer.doorBroken",
                                           "customer.ignoredCalls",
                                           "customer.noSofa",
                                           "customer.sofaTorn",
                                           "customer.sofaOk",
                                           "customer.tvOk",
                                           "customer.tvBroken",
                                           "customer.noTv",
                                           "customer.paintWrong",
                                           "customer.paintOk",
                                           "customer.paintNone",
                                           "customer.paintHalf",
                                           "customer.boxesFew",
                                           "customer.broken",
                                           "customer.fire",
                                           "customer.flood",
                                           "customer.beer",
                                           "customer.beerOk",
                                           "customer.fireCall",
                                           "customer.floodCall",
                                           "colors.mint",
                                           "colors.pink",
                                           "colors.peach",
                                           "colors.sky",
                                           "colors.lemon",
                                           "colors.swamp"};
    const char* endings[] = {"perfect", "good", "poor", "fail", "fire", "flood"};
    std::vector<std::string> all = keys;
    // Builds keys such as endings.fire.quote, one for each ending that ending_for or a forced
    // disaster can give.
    for (const char* e : endings) all.push_back(std::string("endings.") + e + ".quote");

    for (const char* lang : {"ru", "en"}) {
        engine::json table = engine::json::object();
        for (auto& entry :
             std::filesystem::directory_iterator(std::string(VALMORA_SOURCE_DIR) + "/data/i18n")) {
            std::string name = entry.path().filename().string();
            // Takes ru.json and files such as ru_extra.json; the underscore keeps out other names
            // that merely begin with the same letters. A file that can't be loaded merges as an
            // empty object, so its keys show up below as missing. directory_iterator has no fixed
            // order, so with a key in two files either value may win.
            if (name == std::string(lang) + ".json" || name.rfind(std::string(lang) + "_", 0) == 0)
                table.merge_patch(
                    engine::load_json_file(entry.path()).value_or(engine::json::object()));
        }
        for (const std::string& key : all) {
            const engine::json* v = &table;
            size_t start = 0;
            // Walks down the table one dotted part at a time. For tasks.tv, 8 characters long, the
            // dot at 5 gives tasks and start 6; then no dot is found, the part is tv, and start
            // becomes 9, past the end, which stops the loop. A missing part sets v to null and
            // stops it too.
            while (v && start <= key.size()) {
                size_t dot = key.find('.', start);
                std::string part =
                    key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
                // Tests for an object and for the key before indexing, because a const lookup
                // can't insert a missing key.
                v = v->is_object() && v->contains(part) ? &(*v)[part] : nullptr;
                start = dot == std::string::npos ? key.size() + 1 : dot + 1;
            }
            // Any value but null passes, so lists are accepted as well as strings. EXPECT lets one
            // run report every missing key in both languages.
            EXPECT_TRUE(v && !v->is_null()) << lang << ": " << key;
        }
    }
}

}  // namespace
