/*
 * Checks the score sheet that prologue_eval_lines builds from a PrologueResult: which fines and
 * gains it lists, their order, amounts and Russian texts. Tests on amounts start from clean(),
 * change the fields they are about and compare the pairs that amounts() extracts. Fines stand
 * before the delivery and call gains, so front() is the first fine, or the delivery when nothing
 * was fined. The last test uses only the text tables, in both languages.
 */
#include "game/prologue/prologue_result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/core/i18n.h"

namespace {

using engine::json;
using game::PrologueResult;

class PrologueEval : public ::testing::Test {
protected:
    engine::Files files{VALMORA_SOURCE_DIR, std::filesystem::temp_directory_path()};
    engine::Rng rng{1};
    // Built from files and rng, so it must stay declared after them: members are constructed in
    // declaration order.
    game::I18n i18n{files, true, rng};

    // The lines as (fine or gain, max or -1) pairs, in order.
    std::vector<std::pair<long long, long long>> amounts(const PrologueResult& r) {
        std::vector<std::pair<long long, long long>> out;
        // Each key is tested before it is read, because operator[] on a const json must not be
        // given a missing key.
        for (const json& l : game::prologue_eval_lines(r, i18n))
            out.emplace_back(
                l.contains("fine") ? l["fine"].get<long long>() : l["gain"].get<long long>(),
                l.contains("max") ? l["max"].get<long long>() : -1);
        return out;
    }
    static PrologueResult clean() {
        PrologueResult r;
        r.delivered = r.total = 10;
        r.answered = true;
        return r;
    }
};

TEST_F(PrologueEval, a_clean_drive_gives_the_delivery_and_the_call_only) {
    const json lines = game::prologue_eval_lines(clean(), i18n);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["gain"], 1200);
    EXPECT_EQ(lines[0]["max"], 1200);
    EXPECT_EQ(lines[0]["text"], "Доставка вещей: 10 из 10");
    EXPECT_EQ(lines[1]["gain"], 300);
    EXPECT_EQ(lines[1]["max"], 300);
}

TEST_F(PrologueEval, fines_come_in_their_order_with_tow_and_siphon_together) {
    PrologueResult r = clean();
    r.lost = 2;
    r.left_behind = 1;
    r.fines = {{"siphon", 500}, {"npc", 400},      {"tow", 1000},
               {"red", 500},    {"rollover", 500}, {"npc", 320}};
    r.spent = 180;
    r.hp = 60;  // a checkpoint respawn
    using P = std::pair<long long, long long>;
    // The two npc fines merge into 400 + 320 = 720, and tow with siphon into 1000 + 500 = 1500.
    // Health 60 means 40% damage, and 40% of 1500 is 600.
    const std::vector<P> want = {{800, -1},  {300, -1}, {720, -1}, {500, -1},    {500, -1},
                                 {1500, -1}, {180, -1}, {600, -1}, {1200, 1200}, {300, 300}};
    EXPECT_EQ(amounts(r), want);
    EXPECT_EQ(game::prologue_eval_lines(r, i18n)[7]["text"], "Ремонт грузовика (40% повреждений)");
}

TEST_F(PrologueEval, a_ringing_phone_is_a_missed_call_and_earns_nothing) {
    PrologueResult r = clean();
    r.answered = false;
    r.missed_call = true;
    using P = std::pair<long long, long long>;
    // The unanswered call keeps its line, with 0 of 300, besides the 700 fine.
    EXPECT_EQ(amounts(r), (std::vector<P>{{700, -1}, {1200, 1200}, {0, 300}}));
    r.missed_call = false;
    r.ignored_out = true;
    EXPECT_EQ(amounts(r), (std::vector<P>{{900, -1}, {1200, 1200}, {0, 300}}));
}

// The truck's health below zero (arriving just after a critical crash) costs 1500 at most.
TEST_F(PrologueEval, the_truck_line_is_clamped_to_a_full_wreck) {
    PrologueResult r = clean();
    // Unclamped, -40 would count as 140% damage and cost 2100.
    for (double hp : {-40.0, 0.0}) {
        r.hp = hp;
        EXPECT_EQ(amounts(r).front().first, 1500) << hp;
    }
    // Health above 100 must not produce a negative repair: the line is absent and only the two
    // gains remain.
    r.hp = 130;
    EXPECT_EQ(amounts(r).size(), 2u);
}

TEST_F(PrologueEval, the_delivery_share_rounds_and_an_empty_total_counts_as_one) {
    PrologueResult r = clean();
    r.delivered = 7;
    r.total = 15;
    // 1200 * 7 / 15 is 560; a floating-point share landing just below it would give 559 if
    // truncated.
    EXPECT_EQ(amounts(r).front().first, 560);
    r.delivered = 0;
    // Taking the total as 1 avoids dividing zero by zero.
    r.total = 0;
    EXPECT_EQ(amounts(r).front(), (std::pair<long long, long long>{0, 1200}));
}

// Texts composed from a key and a name, which the key scanner cannot see.
TEST_F(PrologueEval, every_composed_prologue_text_exists_in_both_languages) {
    std::vector<std::string> keys;
    for (const char* k : {"light", "heavy", "critical", "river"})
        keys.push_back(std::string("prologue.crash.") + k);
    for (const char* k : {"factory", "bridge"}) keys.push_back(std::string("prologue.cp.") + k);
    for (const char* k : {"lost", "left", "npc", "rollover", "red", "tow", "spent", "missed",
                          "ignored", "truck", "delivery", "answered"})
        keys.push_back(std::string("prologue.eval.") + k);
    for (const char* k : {"l1", "l2", "l3", "l4", "skip"})
        keys.push_back(std::string("prologue.intro.") + k);
    for (const char* lang : {"ru", "en"}) {
        // Later tests keep their own language, since gtest builds a new fixture for each.
        i18n.set_lang(lang);
        for (const std::string& k : keys) EXPECT_TRUE(i18n.has(k)) << lang << " " << k;
        EXPECT_FALSE(i18n.t_list("prologue.quip.crash").empty()) << lang;
        EXPECT_FALSE(i18n.t_list("prologue.quip.wrongway").empty()) << lang;
    }
}

}  // namespace
