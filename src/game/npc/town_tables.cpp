/*
 * Supplies the town's built-in data: the residents with their step lists, a personality per type,
 * the temper presets and the hit profiles by item key. The roster is put together by the small
 * builders below and returned as a fresh vector on every call, while the lookups hand out
 * references or pointers to static const objects that all callers share. Type keys tie the tables
 * together: a roster type is also the key of its personality and the partner name in a talk step.
 * Only the JSON reader takes values from outside, so it filters them.
 */
#include <cmath>
#include <map>

#include "game/npc/town_records.h"

namespace game {

namespace {

using V = glm::dvec2;

// Each builder fills just the fields its kind uses and leaves the rest at their defaults, so kind
// has to be checked before the others are read. The single target is stored as a one-point pts,
// the field walk also uses.
ScheduleStep go(V p) {
    ScheduleStep s;
    s.kind = "go";
    s.pts = {p};
    return s;
}

// Takes the points by value and moves them on, so a named list such as mama_loop can be passed
// twice and stay intact.
ScheduleStep walk(std::vector<V> pts, bool act = false) {
    ScheduleStep s;
    s.kind = "walk";
    s.pts = std::move(pts);
    s.act = act;
    return s;
}

ScheduleStep sit(int bench, int slot, double t0, double t1, bool act = false) {
    ScheduleStep s;
    s.kind = "sit";
    s.bench = bench;
    s.slot = slot;
    s.t0 = t0;
    s.t1 = t1;
    s.act = act;
    return s;
}

// The kind parameter lands in the step's work field; the step's own kind is always "work". Without
// a face the optional stays empty, which differs from facing the point (0, 0).
ScheduleStep work(const char* kind, V at, double t0, double t1,
                  std::optional<V> face = std::nullopt, bool walk_work = false) {
    ScheduleStep s;
    s.kind = "work";
    s.work = kind;
    s.at = at;
    s.t0 = t0;
    s.t1 = t1;
    s.face = face;
    s.walk_work = walk_work;
    return s;
}

// The partner is a type key that nothing checks here, so renaming a type in the roster means
// changing these strings too.
ScheduleStep talk(const char* partner, double t0, double t1) {
    ScheduleStep s;
    s.kind = "talk";
    s.partner = partner;
    s.t0 = t0;
    s.t1 = t1;
    return s;
}

// Leaves model, tint and scale at their defaults; a resident who borrows another's model sets them
// on the returned entry.
RosterEntry entry(const char* type, double speed, double run, bool fighter, double hp, V start,
                  std::vector<ScheduleStep> sched) {
    RosterEntry e;
    e.type = type;
    e.speed = speed;
    e.run = run;
    e.fighter = fighter;
    e.hp = hp;
    e.start = start;
    e.sched = std::move(sched);
    return e;
}

}  // namespace

// A unit vector with yaw in radians: yaw 0 gives (0, 1) and a quarter turn gives (1, 0). As the
// sine comes first, the way back is atan2(x, y), not atan2(y, x).
glm::dvec2 ResidentRecord::forward() const {
    return {std::sin(yaw), std::cos(yaw)};
}

std::vector<RosterEntry> TownTables::roster() {
    // The last point is also mama's start position, and her schedule walks this list twice.
    const std::vector<V> mama_loop{{-1.5, 4.8}, {-1.5, 14}, {-9, 14.5}, {-10, 4.8}};
    std::vector<RosterEntry> r;
    r.push_back(entry("ded", 0.8, 2.1, false, 70, {-11.15, 1.95},
                      {go({5, -15.2}), work("look", {5, -15.2}, 3, 5), talk("babka", 14, 20),
                       go({0.9, -16.6}), work("look", {0.9, -16.6}, 5, 7, V{0, -18}),
                       sit(2, 0, 18, 26), go({-4, -7}), talk("dvornik", 8, 12)}));
    r.push_back(entry("mama", 1.0, 2.6, false, 80, {-10, 4.8},
                      {walk(mama_loop), work("rock", {-13.1, 4.2}, 9, 13, V{-17, 4}),
                       walk(mama_loop), talk("muzhik", 8, 12)}));
    r.push_back(entry("dvornik", 1.05, 3.2, true, 110, {22.5, 11.3},
                      {work("sweep", {22.5, 11.3}, 14, 18, std::nullopt, true),
                       work("sweep", {5.5, -16.9}, 10, 14, std::nullopt, true),
                       work("sweep", {-9, -16.9}, 9, 12, std::nullopt, true),
                       work("sweep", {-6, 4.8}, 9, 12, std::nullopt, true), talk("ded", 7, 10)}));
    r.push_back(entry("pacan", 1.2, 3.6, true, 100, {7.15, 5.55},
                      {sit(5, 0, 22, 32, true),
                       walk({{5, 8.5}, {2.5, 6.5}, {4.5, 3.5}, {6.5, 3.8}, {5, 8.5}}, true)}));
    r.push_back(entry(
        "babka", 0.7, 1.8, false, 60, {-3.65, -15.75},
        {sit(0, 0, 40, 60, true), go({-31, -10}), work("talk", {-31, -10}, 10, 14, V{-33, -10}),
         sit(0, 0, 35, 50, true), talk("mama", 10, 14)}));
    // The last step returns to his start position, so the list ends where it began.
    r.push_back(entry("muzhik", 1.25, 3.4, true, 120, {10, -15},
                      {go({26, -14}), work("idle", {26, -14}, 3, 5), go({26.5, 10}), go({17, 20.8}),
                       work("idle", {17, 20.8}, 3, 5), go({-30, 20.8}), go({-30, 5}),
                       work("idle", {-30, 5}, 3, 5), go({-26, -14}), go({10, -15})}));
    RosterEntry pyany = entry("pyany", 0.75, 1.7, false, 90, {17, 20.8},
                              {walk({{17, 20.8}, {-5, 20.8}, {-30, 20.8}, {-5, 20.8}, {17, 20.8}}),
                               work("idle", {17, 20.8}, 8, 14), go({26.5, 10}),
                               work("look", {26.5, 10}, 6, 10), go({17, 20.8})});
    // No model goes by this type's own key; it borrows another's and is told apart by the tint,
    // which keeps red and lowers green and blue.
    pyany.model = "muzhik";
    pyany.tint = glm::vec3(1.0f, 0.72f, 0.64f);
    r.push_back(pyany);
    RosterEntry kid =
        entry("rebenok", 1.1, 3.0, false, 50, {-1.5, 12.0},
              {walk({{-1.5, 12}, {-1.5, 14}, {-9, 14.5}, {-1.5, 6}, {-1.5, 12}}),
               work("idle", {-9, 14.5}, 6, 10), walk({{-1.5, 6}, {-1.5, 14}, {-9, 14.5}})});
    kid.model = "pacan";
    kid.scale = 0.62f;
    r.push_back(kid);
    return r;
}

const Personality& TownTables::pers(const std::string& type) {
    // The values are positional, and four of them are neighbouring bools, so reordering the fields
    // of Personality would still compile and silently swap traits.
    static const std::map<std::string, Personality> table{
        {"babka", {1.6, 0.6, true, false, false, false}},
        {"ded", {1.1, 0.75, false, false, false, false}},
        {"mama", {0.9, 0.85, false, false, false, false}},
        {"dvornik", {1.0, 1.15, true, false, false, false}},
        {"pacan", {1.3, 1.05, true, true, false, false}},
        {"muzhik", {1.25, 1.4, true, true, false, false}},
        {"pyany", {0.25, 0.35, false, false, true, false}},
        {"rebenok", {0.2, 0.5, false, false, false, true}},
    };
    // An unknown type gets this shared default, so the returned reference is valid for any key.
    static const Personality def{};
    auto it = table.find(type);
    return it != table.end() ? it->second : def;
}

// Names match exactly, case included; null tells the caller that the name is unknown.
const AggroPreset* TownTables::preset(const std::string& name) {
    static const AggroPreset calm{3, 0.7, false}, medium{3, 1.0, true}, aggressive{4, 1.4, true};
    if (name == "calm") return &calm;
    if (name == "medium") return &medium;
    if (name == "aggressive") return &aggressive;
    return nullptr;
}

// Several item keys share one profile object, so editing a profile changes every item that points
// to it. Null means the item has no profile of its own.
const HitProfile* TownTables::profile(const std::string& key) {
    auto make = [](std::optional<int> mn, double min_j, std::optional<int> mx, double knock,
                   double down, double lj, double le) {
        HitProfile p;
        p.min = mn;
        p.min_j = min_j;
        p.max = mx;
        p.knock = knock;
        p.down = down;
        p.launch_j = lj;
        p.launch_e = le;
        return p;
    };
    // An empty min or max is not the same as 0: light has no min but a max of 1, and soft differs
    // from it only in a max of 0.
    static const HitProfile light = make(std::nullopt, 0, 1, 1, 0, 160, 600);
    static const HitProfile soft = make(std::nullopt, 0, 0, 1, 0, 160, 600);
    static const HitProfile chair = make(2, 30, 2, 1, 0, 160, 600);
    static const HitProfile tv = make(2, 25, 2, 1.2, 1.5, 160, 600);
    // The heavy furniture has a min of 2 and no max, and its launch values are lower than those of
    // the other profiles.
    static const HitProfile wardrobe = make(2, 15, std::nullopt, 1.6, 1.0, 80, 150);
    static const HitProfile table = make(2, 20, std::nullopt, 1.5, 0, 90, 200);
    static const HitProfile sofa = make(2, 20, std::nullopt, 1.6, 1.0, 80, 150);
    static const std::map<std::string, const HitProfile*> keys{
        {"bottle", &light},   {"beer", &light},     {"mug", &light},    {"bulb", &light},
        {"apple", &light},    {"banana", &light},   {"duck", &light},   {"sock", &soft},
        {"toast", &soft},     {"newspaper", &soft}, {"ticket", &soft},  {"teddy", &soft},
        {"stool", &chair},    {"chair", &chair},    {"tv", &tv},        {"wardrobe", &wardrobe},
        {"shkaf", &wardrobe}, {"table", &table},    {"ktable", &table}, {"sofa", &sofa},
    };
    auto it = keys.find(key);
    return it != keys.end() ? it->second : nullptr;
}

HitProfile TownTables::profile_from_json(const engine::json& j) {
    HitProfile p;
    // A member that is missing, not a number or not finite yields nothing, and the profile's
    // default then stays in place.
    auto num = [&j](const char* key) -> std::optional<double> {
        const engine::json& v = engine::js::get(j, key);
        if (!v.is_number()) return std::nullopt;
        double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    };
    // Clamping happens on the double, before the cast, since converting an out-of-range double to
    // int is undefined. So 7 becomes 3, -2 becomes 0 and 2.9 is cut to 2.
    if (auto v = num("min")) p.min = int(std::clamp(*v, 0.0, 3.0));
    if (auto v = num("max")) p.max = int(std::clamp(*v, 0.0, 3.0));
    if (auto v = num("minJ")) p.min_j = *v;
    if (auto v = num("knock")) p.knock = *v;
    if (auto v = num("down")) p.down = *v;
    if (auto v = num("launchJ")) p.launch_j = *v;
    if (auto v = num("launchE")) p.launch_e = *v;
    return p;
}

}  // namespace game
