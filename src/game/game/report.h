#pragma once
// The end-of-day report: money per task, fines, the ending and the total, made from one
// count of the tasks and the day's counters.
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "game/game/tasks.h"

namespace game {

class I18n;

// One line of the report: a gain (value with its maximum), a fine (negative value, `pen`)
// or the tips of a perfect day (neither).
struct ReportLine {
    enum class Kind { gain, fine, tips };
    Kind kind = Kind::gain;
    std::string text;
    long long value = 0;  // whole roubles; negative for a fine
    long long max = 0;    // gains only

    // {"text", "value", "max"} / {"text", "value", "pen": true} / {"text", "value"}.
    engine::json to_json() const;
};

struct RoundReport {
    std::string ending;  // "perfect", "good", "poor", "fail", "fire" or "flood"
    std::vector<ReportLine> lines;
    long long total = 0;                          // paid to the player, never below 0
    long long earned = 0;                         // sum of gain values
    long long max = 0;                            // sum of gain maxima
    double ratio = 0.0;                           // earned / max, 0 when max is 0
    long long debt = 0;                           // owed after a fire or flood ending
    TaskState tasks;                              // the count the report was made from
    double time = 0.0;                            // game clock when it was made
    engine::json stats = engine::json::object();  // the day's counters at that moment

    // The record the receipt and the network read: "ending", "lines", "rows" ([text, value]),
    // "total", "earned", "max", "ratio", "debt", "T", "time", "stats".
    engine::json to_json() const;
};

// Everything an evaluation reads besides the task count.
struct EvalInput {
    TaskState tasks;
    long long broken = 0;      // counter "broken"
    long long burned = 0;      // counter "burned"
    long long deaths = 0;      // all players' deaths (team)
    long long town_fines = 0;  // all players' yard fines in roubles (team "fines")
    long long hooligan = 0;    // how many yard fines (team "hooligan")
    double fine_k = 1.0;       // difficulty factor of the fines
    bool late = false;         // the game clock is past the deadline
    std::string color_name;    // the ordered colour's translated name
    // The prologue's lines, in their order: {"text", "fine"} or {"text", "gain", "max"}.
    engine::json prologue_lines = engine::json::array();
    double time = 0.0;
    engine::json stats = engine::json::object();
};

inline constexpr long long TIPS = 3000;
inline constexpr long long DISASTER_BILL = 15000;  // the damage a fire or flood leaves to pay

// The report. A non-empty `forced` ending replaces the ending rules.
RoundReport evaluate_report(const EvalInput& in, const I18n& i18n, const std::string& forced = {});

// The ending by the first rule that holds.
std::string ending_for(const TaskState& t, double ratio, long long broken);

// n rounded to the nearest whole number, halves away from zero.
long long round_money(double n);

}  // namespace game
