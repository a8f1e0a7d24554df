/*
 * Turns the frozen result of the drive into the JSON for the day's rules and the lines of the day
 * report. Both only read the result; the report adds up recorded fines by key and prices the
 * remaining losses itself.
 */
#include "game/prologue/prologue_result.h"

#include <algorithm>
#include <cmath>

#include "game/core/i18n.h"

namespace game {

using engine::json;

// Adds up repeated fines of one key; a key that was never fined gives 0, which drops its line from
// the report.
int PrologueResult::fine_sum(const std::string& key) const {
    int sum = 0;
    for (const FineRecord& f : fines)
        if (f.key == key) sum += f.value;
    return sum;
}

json PrologueResult::to_json() const {
    json f = json::array();
    for (const FineRecord& r : fines) f.push_back({{"key", r.key}, {"value", r.value}});
    return {{"lost", lost},
            {"leftBehind", left_behind},
            {"fines", f},
            {"hp", hp},
            {"spent", spent},
            {"delivered", delivered},
            {"total", total},
            {"answered", answered},
            {"missedCall", missed_call},
            {"ignoredOut", ignored_out},
            {"declines", declines},
            {"crashes", crashes},
            {"money", money},
            {"weather", weather},
            {"bought", bought}};
}

json prologue_eval_lines(const PrologueResult& r, const I18n& i18n) {
    json out = json::array();
    // Rounds first and tests afterwards, so a penalty that rounds to 0 leaves no line: 0.3
    // disappears, 0.5 becomes 1.
    auto fine = [&](const std::string& key, double amount, const json& vars = {}) {
        const long long v = std::llround(amount);
        if (v > 0) out.push_back({{"text", i18n.ts(key, vars)}, {"fine", v}});
    };
    if (r.lost > 0) fine("prologue.eval.lost", 400.0 * r.lost, {{"n", r.lost}});
    if (r.left_behind > 0)
        fine("prologue.eval.left", 300.0 * r.left_behind, {{"n", r.left_behind}});
    fine("prologue.eval.npc", r.fine_sum("npc"));
    fine("prologue.eval.rollover", r.fine_sum("rollover"));
    fine("prologue.eval.red", r.fine_sum("red"));
    // Two kinds of fine share one line, so the report shows only their sum.
    fine("prologue.eval.tow", r.fine_sum("tow") + r.fine_sum("siphon"));
    fine("prologue.eval.spent", r.spent);
    if (r.missed_call) fine("prologue.eval.missed", 700);
    if (r.ignored_out) fine("prologue.eval.ignored", 900);
    // Clamped again here because hp is a plain field. An hp of 80 costs (100 - 80) * 15 = 300.
    const double hp = std::clamp(r.hp, 0.0, 100.0);
    fine("prologue.eval.truck", (100.0 - hp) * 15.0, {{"p", std::llround(100.0 - hp)}});
    // Keeps the division below defined when total is 0. Delivering 3 of 4 gains 900 of 1200.
    const int total = std::max(1, r.total);
    out.push_back({{"text", i18n.ts("prologue.eval.delivery", {{"n", r.delivered}, {"k", total}})},
                   {"gain", std::llround(double(r.delivered) / total * 1200.0)},
                   {"max", 1200}});
    // Unlike the penalties, this line also appears with a gain of 0.
    out.push_back({{"text", i18n.ts("prologue.eval.answered")},
                   {"gain", r.answered ? 300 : 0},
                   {"max", 300}});
    return out;
}

}  // namespace game
