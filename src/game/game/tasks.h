#pragma once
// The day's tasks counted from the world, and the task card made from one count.
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace game {

class DayWorld;
class I18n;

inline constexpr int BOXES = 7;  // labelled boxes
inline constexpr int SMALL = 8;  // small items

// One count of the day's tasks, made afresh from the world.
struct TaskState {
    int boxes_in = 0;        // boxes in the flat (not the balcony), not charred
    int boxes_right = 0;     // of those, in their target room
    int small = 0;           // small items in the flat, not destroyed
    int fragile_in = 0;      // "vase" and "flower" whole in the flat, 0..2
    int fragile_broken = 0;  // of those two ids, the ones with no whole prop left, 0..2
    bool sofa_in = false;
    bool sofa_ok = false;    // in the hall, upright, not charred
    bool sofa_torn = false;  // tear stage 3 or more, or charred
    bool table_ok = false;
    bool carpet_ok = false;
    bool tv_ok = false;      // mounted, whole
    bool tv_broken = false;  // no TV left, or one is broken
    int hung = 0;            // paintings on hooks, whole
    double cov = 0.0;        // hall wall share in the ordered colour
    double wrong = 0.0;      // hall wall share in any other colour
    int beers_missing = 0;
    double fire = 0.0;   // current total fire
    int soot = 0;        // burnt spots
    double flood = 0.0;  // wet area, m²

    // The record with the game's keys ("boxesIn", "sofaOk", "cov", ...).
    engine::json to_json() const;
};

// One row of the task card.
struct TaskRow {
    std::string id;
    std::string icon;
    std::string text;
    std::optional<std::string> prog;  // only rows with a progress
    bool done = false;
    bool bad = false;

    // {"id", "icon", "text", "prog" (when present), "done", "bad"}.
    engine::json to_json() const;
};

// Counts the tasks in the world. `color` is the ordered paint colour id.
TaskState count_tasks(const DayWorld& world, const std::string& color);

// The eleven rows of the task card, in their fixed order. `color_name` is the ordered
// colour's translated name.
std::vector<TaskRow> task_rows(const TaskState& t, const I18n& i18n, const std::string& color_name);

// A share 0..1 as a whole percentage, rounded to nearest.
int percent(double share);

}  // namespace game
