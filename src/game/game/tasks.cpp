/*
 * Counts the day's tasks from the world and lays one count out as the rows of the task card.
 * `count_tasks` takes a single list of props and draws its prop-based results from it, then adds
 * paint, fridge, fire and water readings. A reading the world cannot give leaves its field at zero
 * or false. `task_rows` works from the count alone, so the card and the report agree when they are
 * given the same one.
 */
#include "game/game/tasks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/i18n.h"
#include "game/core/layout.h"
#include "game/game/day_world.h"

namespace game {

namespace {

constexpr float UPRIGHT_MIN = 0.75f;  // tilted less than about 41.4 degrees
constexpr const char* FRAGILE_IDS[] = {"vase", "flower"};

std::optional<std::string_view> room_of(const PropView& p) {
    return L::room_at_v(p.pos);
}

bool in_flat(const PropView& p) {
    return L::in_apartment(p.pos.x, p.pos.y, p.pos.z);
}

// Finds the prop behind a reference by object identity. An empty reference is turned away first,
// or it would match a prop whose own object is gone. The result points into `props` and is valid
// as long as that list is.
const PropView* find_object(const std::vector<PropView>& props, const ObjRef& ref) {
    const engine::Object* obj = ref.get();
    if (!obj) return nullptr;
    for (const PropView& p : props)
        if (p.object.get() == obj) return &p;
    return nullptr;
}

std::string fraction(int n, int of) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d", n, of);
    return buf;
}

}  // namespace

int percent(double share) {
    return int(std::lround(share * 100.0));
}

engine::json TaskState::to_json() const {
    return {{"boxesIn", boxes_in},
            {"boxesRight", boxes_right},
            {"small", small},
            {"fragileIn", fragile_in},
            {"fragileBroken", fragile_broken},
            {"sofaIn", sofa_in},
            {"sofaOk", sofa_ok},
            {"sofaTorn", sofa_torn},
            {"tableOk", table_ok},
            {"carpetOk", carpet_ok},
            {"tvOk", tv_ok},
            {"tvBroken", tv_broken},
            {"hung", hung},
            {"cov", cov},
            {"wrong", wrong},
            {"beersMissing", beers_missing},
            {"fire", fire},
            {"soot", soot},
            {"flood", flood}};
}

engine::json TaskRow::to_json() const {
    engine::json j = {{"id", id}, {"icon", icon}, {"text", text}, {"done", done}, {"bad", bad}};
    if (prog) j["prog"] = *prog;
    return j;
}

// The pointers kept below point into the local `props`, which therefore must stay unchanged until
// the end.
TaskState count_tasks(const DayWorld& world, const std::string& color) {
    TaskState t;
    const std::vector<PropView> props = world.props();
    const PropView* sofa = nullptr;
    const PropView* table = nullptr;
    bool tv_seen = false;

    for (const PropView& p : props) {
        // Charred boxes count for nothing. A box without a target, or in another room, counts as
        // in but not as right.
        if (p.kind == "box" && !p.charred && in_flat(p)) {
            ++t.boxes_in;
            auto room = room_of(p);
            if (room && !p.target.empty() && *room == p.target) ++t.boxes_right;
        }
        if (p.task == "small" && !p.destroyed() && in_flat(p)) ++t.small;
        // With several props of one id the first is judged, while a single broken TV among several
        // is enough to set `tv_broken`.
        if (p.id == "sofa" && !sofa) sofa = &p;
        if (p.id == "table" && !table) table = &p;
        if (p.id == "tv") {
            tv_seen = true;
            if (p.broken) t.tv_broken = true;
        }
    }
    // A TV missing from the list counts as broken.
    if (!tv_seen) t.tv_broken = true;

    // Judged per id, not per prop: a broken vase does no harm while a whole one exists. If the
    // whole one is outside the flat, the vase counts neither as in nor as broken.
    for (const char* id : FRAGILE_IDS) {
        bool any_whole = false, whole_in = false;
        for (const PropView& p : props) {
            if (p.id != id || p.destroyed()) continue;
            any_whole = true;
            if (in_flat(p)) whole_in = true;
        }
        if (!any_whole)
            ++t.fragile_broken;
        else if (whole_in)
            ++t.fragile_in;
    }

    if (sofa) {
        auto room = room_of(*sofa);
        t.sofa_in = in_flat(*sofa);
        // Tearing is not tested here, so a sofa can be both ok and torn; readers of the count have
        // to look at both flags. A charred sofa is torn and not ok.
        t.sofa_ok = room && *room == "hall" && sofa->upright > UPRIGHT_MIN && !sofa->charred;
        t.sofa_torn = sofa->tear >= 3 || sofa->charred;
    }
    if (table) {
        auto room = room_of(*table);
        t.table_ok = !table->destroyed() && room && *room == "hall" && table->upright > UPRIGHT_MIN;
    }
    if (auto carpet = world.carpet()) {
        auto room = L::room_at_v(carpet->pos);
        t.carpet_ok = room && *room == "hall" && !carpet->charred;
    }
    // A mounted TV counts when it is still among the props and whole; one standing on the floor
    // does not.
    if (auto mount = world.tv_mount()) {
        const PropView* tv = find_object(props, *mount);
        t.tv_ok = tv && !tv->broken;
    }
    for (const ObjRef& painting : world.hook_paintings()) {
        const PropView* p = find_object(props, painting);
        if (p && !p->destroyed()) ++t.hung;
    }

    t.cov = std::clamp(world.paint_coverage(color).value_or(0.0), 0.0, 1.0);
    t.wrong = std::clamp(world.wrong_coverage(color).value_or(0.0), 0.0, 1.0);
    // Four beers are expected. One left gives 3 missing, and extra ones do not go below zero.
    if (auto beers = world.fridge_beers()) t.beers_missing = std::max(0, 4 - *beers);
    if (auto fire = world.fire()) {
        t.fire = fire->total;
        t.soot = fire->burnt;
    }
    t.flood = world.water_area().value_or(0.0);
    return t;
}

// Makes the card's rows from the count, with `done` and `bad` set independently. The task
// manager's done record and toasts work with these rows, so ids should stay stable.
std::vector<TaskRow> task_rows(const TaskState& t, const I18n& i18n,
                               const std::string& color_name) {
    std::vector<TaskRow> rows;
    rows.reserve(11);
    auto row = [&](const char* id, const char* icon, const std::string& text,
                   std::optional<std::string> prog, bool done, bool bad) {
        rows.push_back({id, icon, text, std::move(prog), done, bad});
    };
    auto ts = [&](const char* key) { return i18n.ts(key); };

    row("boxes", "📦", ts("tasks.boxes"), fraction(t.boxes_right, BOXES), t.boxes_right >= BOXES,
        false);
    // A torn sofa in its place is bad and not done.
    row("sofa", "🛋\uFE0F", ts("tasks.sofa"), std::nullopt, t.sofa_ok && !t.sofa_torn,
        t.sofa_torn);
    row("table", "🪵", ts("tasks.table"), std::nullopt, t.table_ok, false);
    row("carpet", "🧶", ts("tasks.carpet"), std::nullopt, t.carpet_ok, false);
    // A second, broken TV does not mark the row bad once a whole one is mounted.
    row("tv", "📺", ts("tasks.tv"), std::nullopt, t.tv_ok, t.tv_broken && !t.tv_ok);
    row("paintings", "🖼\uFE0F", ts("tasks.paintings"), fraction(t.hung, 2), t.hung >= 2, false);
    row("fragile", "🏺", ts("tasks.fragile"), fraction(t.fragile_in, 2), t.fragile_in >= 2,
        t.fragile_broken > 0);
    // The text is rounded but the test is not: a coverage of 0.598 shows 60% and is not yet done.
    // Done starts at 0.6, below the 0.8 that earns full pay.
    row("paint", "🎨", i18n.ts("tasks.paint", {{"color", color_name}}),
        std::to_string(percent(t.cov)) + "%", t.cov >= 0.6, t.wrong > 0.05);
    row("small", "🧸", ts("tasks.small"), fraction(t.small, SMALL), t.small >= SMALL, false);
    // The rules row can turn bad but is not ticked off; the last row has neither state.
    row("rules", "🍺", ts("tasks.rules"), std::nullopt, false,
        t.beers_missing > 0 || t.soot > 0 || t.flood > 3.0);
    row("done", "🔘", ts("tasks.done"), std::nullopt, false, false);
    return rows;
}

}  // namespace game
