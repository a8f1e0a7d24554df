/*
 * Turns one task count and the day's counters into the end-of-day report. Gains and fines are
 * added as lines first, the prologue's among them; then the gains alone give the ratio, the ratio
 * helps to choose the ending, and the ending decides tips, cap or debt. That order matters, since
 * each stage reads the result of the one before. Nothing is kept between calls, so the same input
 * gives the same report.
 */
#include "game/game/report.h"

#include <algorithm>
#include <cmath>

#include "game/core/i18n.h"

namespace game {

long long round_money(double n) {
    // NaN and infinities become 0, and the clamp below keeps the value within what `llround` can
    // return.
    if (!std::isfinite(n)) return 0;
    return std::llround(std::clamp(n, -1e15, 1e15));  // llround: halves away from zero
}

engine::json ReportLine::to_json() const {
    engine::json j = {{"text", text}, {"value", value}};
    if (kind == Kind::gain) j["max"] = max;
    if (kind == Kind::fine) j["pen"] = true;
    return j;
}

engine::json RoundReport::to_json() const {
    engine::json list = engine::json::array(), rows = engine::json::array();
    for (const ReportLine& l : lines) {
        list.push_back(l.to_json());
        rows.push_back(engine::json::array({l.text, l.value}));
    }
    return {{"ending", ending},     {"lines", list}, {"rows", rows},   {"total", total},
            {"earned", earned},     {"max", max},    {"ratio", ratio}, {"debt", debt},
            {"T", tasks.to_json()}, {"time", time},  {"stats", stats}};
}

std::string ending_for(const TaskState& t, double ratio, long long broken) {
    if (t.soot >= 12 || t.fire > 2.5) return "fire";
    if (t.flood > 25.0) return "flood";
    if (ratio < 0.3) return "fail";
    if (ratio < 0.6) return "poor";
    if (ratio >= 0.85 && broken <= 3 && t.beers_missing == 0 && t.soot == 0) return "perfect";
    return "good";
}

RoundReport evaluate_report(const EvalInput& in, const I18n& i18n, const std::string& forced) {
    const TaskState& t = in.tasks;
    RoundReport r;
    long long pen = 0;

    auto gain = [&](const std::string& text, double value, long long max) {
        r.lines.push_back({ReportLine::Kind::gain, text, round_money(value), max});
    };
    // A fine is scaled by the difficulty, rounded, and listed only when above 0.
    auto fine = [&](const std::string& text, double amount) {
        // The test comes after rounding, so an amount below half a rouble leaves neither a line
        // nor a deduction.
        long long v = round_money(amount * in.fine_k);
        if (v <= 0) return;
        pen += v;
        r.lines.push_back({ReportLine::Kind::fine, text, -v, 0});
    };
    auto tx = [&](const char* key, const engine::json& vars = {}) { return i18n.ts(key, vars); };

    int boxes_wrong = t.boxes_in - t.boxes_right;
    // A box in the flat but in another room still earns 400: five right and two wrong give 4500 +
    // 800 = 5300 of 6300.
    gain(tx("eval.boxes", {{"n", t.boxes_right}, {"k", boxes_wrong}}),
         900.0 * t.boxes_right + 400.0 * boxes_wrong, 6300);
    gain(tx("eval.sofa"), t.sofa_ok ? (t.sofa_torn ? 400 : 2500) : (t.sofa_in ? 900 : 0), 2500);
    gain(tx("eval.table"), t.table_ok ? 700 : 0, 700);
    gain(tx("eval.carpet"), t.carpet_ok ? 1200 : 0, 1200);
    gain(tx("eval.tv"), t.tv_ok ? 2500 : 0, 2500);
    gain(tx("eval.paintings", {{"n", t.hung}}), 600.0 * t.hung, 1200);
    gain(tx("eval.fragile", {{"n", t.fragile_in}}), 500.0 * t.fragile_in, 1000);
    // Paint pays nothing up to 25% coverage and in full from 80%. In between it is linear: 0.6
    // gives 0.35 / 0.55 * 3000, rounded to 1909.
    gain(tx("eval.paint", {{"p", percent(t.cov)}, {"color", in.color_name}}),
         3000.0 * std::clamp((t.cov - 0.25) / 0.55, 0.0, 1.0), 3000);
    gain(tx("eval.small", {{"n", t.small}}), 150.0 * t.small, 1200);

    fine(tx("eval.broken", {{"n", in.broken}}), 350.0 * double(in.broken));
    fine(tx("eval.burned", {{"n", in.burned}}), 800.0 * double(in.burned));
    fine(tx("eval.soot", {{"n", t.soot}}), 120.0 * t.soot);
    fine(tx("eval.flood", {{"m", round_money(t.flood)}}), 150.0 * t.flood);
    fine(tx("eval.beer", {{"n", t.beers_missing}}), 450.0 * t.beers_missing);
    if (t.wrong > 0.03) fine(tx("eval.wrongPaint", {{"p", percent(t.wrong)}}), 6000.0 * t.wrong);
    fine(tx("eval.deaths", {{"n", in.deaths}}), 300.0 * double(in.deaths));
    fine(tx("eval.townFines", {{"n", in.hooligan}}), double(in.town_fines));
    if (in.late) fine(tx("eval.late"), 1500.0);

    if (in.prologue_lines.is_array()) {
        // A line with "fine" is a fine even if it also has "max", and it is scaled by `fine_k`
        // like the others. Prologue gains raise the maximum and so move the ratio; lines with
        // neither key are skipped.
        for (const engine::json& line : in.prologue_lines) {
            std::string text = engine::js::str(line, "text");
            if (engine::js::has(line, "fine"))
                fine(text, engine::js::num(line, "fine"));
            else if (engine::js::has(line, "max"))
                gain(text, engine::js::num(line, "gain"),
                     round_money(engine::js::num(line, "max")));
        }
    }

    for (const ReportLine& l : r.lines) {
        if (l.kind != ReportLine::Kind::gain) continue;
        r.earned += l.value;
        r.max += l.max;
    }
    r.ratio = r.max > 0 ? double(r.earned) / double(r.max) : 0.0;
    // A forced ending skips the rules but still goes through the money steps below.
    r.ending = forced.empty() ? ending_for(t, r.ratio, in.broken) : forced;

    r.total = r.earned - pen;
    // Tips are added after `earned` and `max` are summed, so they do not touch the ratio: 19600
    // earned with 350 in fines pays 22250.
    if (r.ending == "perfect") {
        r.lines.push_back({ReportLine::Kind::tips, tx("eval.tips"), TIPS, 0});
        r.total += TIPS;
    }
    // A failed day pays at most 30% of the gains: 5000 earned and 1000 in fines pay 1500, not
    // 4000.
    if (r.ending == "fail") r.total = std::min(r.total, round_money(0.3 * double(r.earned)));
    if (r.ending == "fire" || r.ending == "flood") {
        // Gains offset the bill: fines of 2000 and 5000 earned leave a debt of 12000.
        r.debt = std::max(0LL, pen + DISASTER_BILL - r.earned);
        r.total = 0;
    }
    r.total = std::max(0LL, r.total);

    r.tasks = t;
    r.time = in.time;
    r.stats = in.stats;
    return r;
}

}  // namespace game
