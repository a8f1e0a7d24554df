#pragma once
// The prologue's money: the fines recorded during the drive, the result frozen at the
// hand-over and the day report's lines made from it.
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace game {

class I18n;

// One fine: "npc", "rollover", "red", "tow" or "siphon", in whole roubles.
struct FineRecord {
    std::string key;
    int value = 0;
};

// The drive as the day's report sees it, frozen at the hand-over.
struct PrologueResult {
    int lost = 0, left_behind = 0;
    std::vector<FineRecord> fines;
    double hp = 100;  // clamped to 0..100 when made: a wreck costs at most 1500
    int spent = 0;
    int delivered = 0, total = 1;  // total at least 1
    bool answered = false, missed_call = false, ignored_out = false;
    int declines = 0, crashes = 0, money = 0;
    std::string weather = "clear";
    std::vector<std::string> bought;

    int fine_sum(const std::string& key) const;
    engine::json to_json() const;  // the keys of the day's rules ("leftBehind", "missedCall")
};

// The report's lines, in their fixed order: {"text", "fine"} for each penalty above 0, then
// {"text", "gain", "max"} for the delivery and the answered call.
engine::json prologue_eval_lines(const PrologueResult& r, const I18n& i18n);

}  // namespace game
