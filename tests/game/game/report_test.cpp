/*
 * Checks how a round's tasks, mishaps and prologue lines become report lines, an ending and a sum
 * of money. The fixture's eval passes an EvalInput to evaluate_report, and the tests read the
 * lines back by index, so order matters: nine gains at 0 to 8, then prologue lines or fines.
 * ending_for and round_money are also called directly, which lets thresholds and rounding be
 * tested at exact values.
 */
#include "game/game/report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/files.h"
#include "game/core/i18n.h"

namespace {

using game::EvalInput;
using game::ReportLine;
using game::RoundReport;
using game::TaskState;

class Report : public ::testing::Test {
protected:
    engine::Files files{VALMORA_SOURCE_DIR, std::filesystem::temp_directory_path()};
    engine::Rng rng{3};
    // Members are initialised in declaration order, so files and rng must stay above i18n, which
    // is built from them.
    game::I18n i18n{files, true, rng};

    RoundReport eval(const EvalInput& in, const std::string& forced = {}) {
        return game::evaluate_report(in, i18n, forced);
    }
    // Puts each task at the point where it pays its full gain, 19600 together. Coverage of 0.8 is
    // enough, because more paint pays no more.
    static TaskState everything() {
        TaskState t;
        t.boxes_in = t.boxes_right = 7;
        t.sofa_in = t.sofa_ok = true;
        t.table_ok = t.carpet_ok = t.tv_ok = true;
        t.hung = 2;
        t.fragile_in = 2;
        t.cov = 0.8;
        t.small = 8;
        return t;
    }
    // Keeps the report's order and the minus sign, so one comparison checks the amounts, their
    // order and that no zero fine was listed.
    static std::vector<long long> fines(const RoundReport& r) {
        std::vector<long long> out;
        for (auto& l : r.lines)
            if (l.kind == ReportLine::Kind::fine) out.push_back(l.value);
        return out;
    }
};

TEST_F(Report, empty_flat_lists_every_gain_at_zero_and_fails) {
    RoundReport r = eval({});
    // Gains are listed even at zero while fines are dropped, which leaves exactly nine lines.
    // ASSERT stops the test here because the code below indexes into them.
    ASSERT_EQ(r.lines.size(), 9u);
    for (auto& l : r.lines) {
        EXPECT_EQ(l.kind, ReportLine::Kind::gain);
        EXPECT_EQ(l.value, 0);
    }
    EXPECT_EQ(r.max, 19600);
    EXPECT_EQ(r.ratio, 0.0);
    EXPECT_EQ(r.ending, "fail");
    EXPECT_EQ(r.total, 0);
    EXPECT_EQ(r.lines[0].text, "Коробки: 0 на месте, 0 не в той комнате");
    engine::json j = r.to_json();
    EXPECT_EQ(j["lines"][0]["max"], 6300);
    EXPECT_FALSE(j["lines"][0].contains("pen"));
    EXPECT_EQ(j["rows"][8][0], "Мелочи: 0");
}

TEST_F(Report, every_task_done_is_perfect_with_tips) {
    EvalInput in;
    in.tasks = everything();
    RoundReport r = eval(in);
    EXPECT_EQ(r.earned, 19600);
    EXPECT_EQ(r.max, 19600);
    EXPECT_EQ(r.ending, "perfect");
    // A perfect ending adds 3000 of tips to the total but not to earned, so 19600 becomes 22600.
    EXPECT_EQ(r.total, 22600);
    ASSERT_EQ(r.lines.size(), 10u);
    EXPECT_EQ(r.lines.back().kind, ReportLine::Kind::tips);
    EXPECT_EQ(r.lines.back().value, 3000);
    engine::json tips = r.lines.back().to_json();
    EXPECT_FALSE(tips.contains("max"));
    EXPECT_FALSE(tips.contains("pen"));
}

TEST_F(Report, prologue_lines_add_their_gains_maxima_and_fines) {
    EvalInput in;
    in.tasks = everything();
    in.prologue_lines = engine::json::parse(R"([
        {"text": "Потеряно груза", "fine": 800},
        {"text": "Ничего", "fine": 0},
        {"text": "Доставка", "gain": 1100.4, "max": 1200},
        {"text": "Звонок", "gain": 300, "max": 300}])");
    RoundReport r = eval(in);
    // The maxima 1200 and 300 raise 19600 to 21100. The gain of 1100.4 counts as 1100, and the
    // fine is given as a positive 800 but listed as -800; the fine of 0 adds no fine line.
    EXPECT_EQ(r.max, 21100);
    EXPECT_EQ(r.earned, 19600 + 1100 + 300);
    EXPECT_EQ(fines(r), (std::vector<long long>{-800}));
    EXPECT_EQ(r.total, 21000 - 800 + 3000);
    EXPECT_EQ(r.lines[9].text, "Потеряно груза");
}

TEST_F(Report, gains_follow_their_rules) {
    struct Case {
        const char* name;
        void (*set)(TaskState&);
        size_t line;
        long long value;
    };
    // Boxes pay 900 in the right room and 400 elsewhere in the flat: five in with three right give
    // 3 * 900 + 2 * 400 = 3500. Paint rises from nothing at 25% to 3000 at 80%, so 52% gives 3000
    // * 0.27 / 0.55 = 1472.7, rounded to 1473.
    const Case cases[] = {
        {"boxes mixed", [](TaskState& t) { t.boxes_in = 5, t.boxes_right = 3; }, 0, 3500},
        {"seven boxes", [](TaskState& t) { t.boxes_in = t.boxes_right = 7; }, 0, 6300},
        {"sofa ok", [](TaskState& t) { t.sofa_in = t.sofa_ok = true; }, 1, 2500},
        {"sofa ok torn", [](TaskState& t) { t.sofa_in = t.sofa_ok = t.sofa_torn = true; }, 1, 400},
        {"sofa in not ok", [](TaskState& t) { t.sofa_in = true; }, 1, 900},
        {"paintings", [](TaskState& t) { t.hung = 1; }, 5, 600},
        {"paint at 25%", [](TaskState& t) { t.cov = 0.25; }, 7, 0},
        {"paint at 52%", [](TaskState& t) { t.cov = 0.52; }, 7, 1473},
        {"paint at 80%", [](TaskState& t) { t.cov = 0.8; }, 7, 3000},
        {"paint full", [](TaskState& t) { t.cov = 1.0; }, 7, 3000},
        {"small", [](TaskState& t) { t.small = 9; }, 8, 1350},  // not limited by its maximum
    };
    for (const Case& c : cases) {
        EvalInput in;
        c.set(in.tasks);
        RoundReport r = eval(in);
        EXPECT_EQ(r.lines[c.line].value, c.value) << c.name;
    }
    EvalInput in;
    in.tasks.cov = 0.52;
    in.color_name = "мятный";
    EXPECT_EQ(eval(in).lines[7].text, "Покраска (мятный): 52%");
}

TEST_F(Report, fines_per_thing_scaled_rounded_and_dropped_at_zero) {
    struct Case {
        const char* name;
        void (*set)(EvalInput&);
        std::vector<long long> fines;
    };
    // Most fines are a rate times an amount: 350 per broken thing, 150 per m² of water, so 0.01 m²
    // costs 1.5 and rounds to 2. Wrong paint is free at 3% but costs 6000 * 0.04 = 240 at 4%.
    // hooligan adds nothing to town_fines, and fine_k scales the result: 350 * 0.6 = 210.
    const Case cases[] = {
        {"nothing", [](EvalInput&) {}, {}},
        {"broken", [](EvalInput& in) { in.broken = 2; }, {-700}},
        {"burned", [](EvalInput& in) { in.burned = 1; }, {-800}},
        {"soot", [](EvalInput& in) { in.tasks.soot = 3; }, {-360}},
        {"water", [](EvalInput& in) { in.tasks.flood = 2.5; }, {-375}},
        {"water rounds half up", [](EvalInput& in) { in.tasks.flood = 0.01; }, {-2}},
        {"beer", [](EvalInput& in) { in.tasks.beers_missing = 2; }, {-900}},
        {"wrong paint at 3%", [](EvalInput& in) { in.tasks.wrong = 0.03; }, {}},
        {"wrong paint at 4%", [](EvalInput& in) { in.tasks.wrong = 0.04; }, {-240}},
        {"deaths", [](EvalInput& in) { in.deaths = 2; }, {-600}},
        {"town fines", [](EvalInput& in) { in.town_fines = 750, in.hooligan = 3; }, {-750}},
        {"late", [](EvalInput& in) { in.late = true; }, {-1500}},
        {"easy difficulty",
         [](EvalInput& in) { in.broken = 1, in.late = true, in.fine_k = 0.6; },
         {-210, -900}},
        {"in order",
         [](EvalInput& in) { in.late = true, in.broken = 1, in.tasks.beers_missing = 1; },
         {-350, -450, -1500}},
    };
    for (const Case& c : cases) {
        EvalInput in;
        c.set(in);
        EXPECT_EQ(fines(eval(in)), c.fines) << c.name;
    }
    EvalInput in;
    in.tasks.flood = 2.5;
    in.tasks.wrong = 0.04;
    RoundReport r = eval(in);
    // With zero fines dropped, water moves up to index 9. Its text rounds 2.5 to 3, while the fine
    // is worked out from 2.5 itself.
    EXPECT_EQ(r.lines[9].text, "Вода: 3 м²");
    EXPECT_EQ(r.lines[10].text, "Не тот цвет: 4%");
    EXPECT_EQ(r.lines[9].to_json()["pen"], true);
}

TEST_F(Report, endings_by_their_thresholds_in_order) {
    struct Case {
        double ratio;
        void (*set)(TaskState&);
        long long broken;
        const char* ending;
    };
    auto none = [](TaskState&) {};
    // The ratio bounds are inclusive, so 0.3 is already poor, but the fire and flood limits are
    // exclusive: exactly 2.5 or 25 still allows perfect. One missing beer, one soot or a fourth
    // broken thing lowers perfect to good. The last case meets both disaster rules and shows that
    // fire is decided before flood.
    const Case cases[] = {
        {0.2999, none, 0, "fail"},
        {0.3, none, 0, "poor"},
        {0.5999, none, 0, "poor"},
        {0.6, none, 0, "good"},
        {0.8499, none, 0, "good"},
        {0.85, none, 0, "perfect"},
        {0.85, none, 3, "perfect"},
        {0.85, none, 4, "good"},
        {0.9, [](TaskState& t) { t.beers_missing = 1; }, 0, "good"},
        {0.9, [](TaskState& t) { t.soot = 1; }, 0, "good"},
        {0.9, [](TaskState& t) { t.soot = 12; }, 0, "fire"},
        {0.9, [](TaskState& t) { t.fire = 2.5; }, 0, "perfect"},
        {0.9, [](TaskState& t) { t.fire = 2.51; }, 0, "fire"},
        {0.9, [](TaskState& t) { t.flood = 25.0; }, 0, "perfect"},
        {0.9, [](TaskState& t) { t.flood = 25.01; }, 0, "flood"},
        {0.9, [](TaskState& t) { t.flood = 30, t.soot = 12; }, 0, "fire"},
    };
    for (const Case& c : cases) {
        TaskState t;
        c.set(t);
        EXPECT_EQ(game::ending_for(t, c.ratio, c.broken), c.ending) << c.ratio << " " << c.broken;
    }
}

TEST_F(Report, totals_of_the_special_endings) {
    // Seven boxes alone: 6300 of 19 600 is poor.
    EvalInput boxes;
    boxes.tasks.boxes_in = boxes.tasks.boxes_right = 7;
    RoundReport r = eval(boxes);
    EXPECT_EQ(r.ending, "poor");
    EXPECT_NEAR(r.ratio, 0.3214, 1e-4);
    EXPECT_EQ(r.total, 6300);

    // A failed day pays at most 30 % of what was earned.
    EvalInput fail;
    fail.tasks.sofa_in = fail.tasks.sofa_ok = fail.tasks.tv_ok = true;  // 5000
    fail.town_fines = 500;
    // 5000 of 19600 is 0.255, below 0.3. After the fine 4500 would remain, but 30% of 5000 caps
    // the total at 1500.
    r = eval(fail);
    EXPECT_EQ(r.ending, "fail");
    EXPECT_EQ(r.total, 1500);

    // A fire pays nothing and leaves the damage to pay.
    EvalInput fire = fail;
    fire.town_fines = 0;
    fire.tasks.cov = 0.8;  // 8000 earned
    fire.burned = 5;       // 4000 of fines
    // 8000 of 19600 is 0.41, which would be poor by the thresholds, so the fire ending here comes
    // from the forced argument.
    r = eval(fire, "fire");
    EXPECT_EQ(r.earned, 8000);
    EXPECT_EQ(r.ending, "fire");
    EXPECT_EQ(r.total, 0);
    // What was earned less the fines lowers the debt: 8000 - 4000 still leaves 11000 owed, while
    // the flood case below keeps 17000 - 1000 and owes zero, not a negative sum.
    EXPECT_EQ(r.debt, 11000);

    EvalInput rich;
    rich.tasks = everything();
    rich.tasks.table_ok = false;
    rich.tasks.fragile_in = 0;
    rich.tasks.small = 2;  // 17 000 earned
    rich.town_fines = 1000;
    r = eval(rich, "flood");
    EXPECT_EQ(r.earned, 17000);
    EXPECT_EQ(r.debt, 0);
    EXPECT_EQ(r.total, 0);

    // Soot alone makes a fire ending, with no disaster declared.
    EvalInput soot;
    soot.tasks = everything();
    soot.tasks.soot = 12;
    r = eval(soot);
    EXPECT_EQ(r.ending, "fire");
    EXPECT_EQ(r.total, 0);

    // Fines beyond the earnings never make the total negative.
    EvalInput broke;
    broke.tasks.boxes_in = broke.tasks.boxes_right = 7;
    broke.broken = 40;
    // 40 broken things cost 14000 against 6300 earned.
    EXPECT_EQ(eval(broke).total, 0);
}

TEST(Money, rounds_halves_away_from_zero) {
    EXPECT_EQ(game::round_money(0.5), 1);
    EXPECT_EQ(game::round_money(-0.5), -1);
    EXPECT_EQ(game::round_money(2.5), 3);
    EXPECT_EQ(game::round_money(2.4999), 2);
    // Converting NaN to an integer is undefined in C++, so it needs a fixed result of its own.
    EXPECT_EQ(game::round_money(std::nan("")), 0);
}

}  // namespace
