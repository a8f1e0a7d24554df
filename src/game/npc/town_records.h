#pragma once
// The town's records: the roster and its schedules, the residents, the dog and the players as
// the town core keeps them, and the tables of tempers, presets and hit profiles.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "game/npc/town_map.h"

namespace game {

// A small map that keeps its keys in the order they were first entered (the core's rules
// pick "the first entered" on ties, and walk players in the order they were fed).
template <class V>
class OrderedMap {
public:
    using Item = std::pair<std::string, V>;

    V* find(const std::string& key) {
        for (Item& it : _items)
            if (it.first == key) return &it.second;
        return nullptr;
    }
    const V* find(const std::string& key) const {
        for (const Item& it : _items)
            if (it.first == key) return &it.second;
        return nullptr;
    }
    V& operator[](const std::string& key) {
        if (V* v = find(key)) return *v;
        _items.emplace_back(key, V{});
        return _items.back().second;
    }
    void erase(const std::string& key) {
        for (auto it = _items.begin(); it != _items.end(); ++it)
            if (it->first == key) {
                _items.erase(it);
                return;
            }
    }
    bool empty() const { return _items.empty(); }
    size_t size() const { return _items.size(); }
    auto begin() { return _items.begin(); }
    auto end() { return _items.end(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::vector<Item> _items;
};

// One entry of a resident's looping schedule.
struct ScheduleStep {
    std::string kind;                // "go", "walk", "sit", "work", "talk"
    std::vector<glm::dvec2> pts;     // "go": one point; "walk": the points in order
    int bench = 0, slot = 0;         // "sit"
    std::string work;                // "work": "look", "idle", "sweep", "rock", "talk"
    std::string partner;             // "talk": the partner's type
    glm::dvec2 at{0.0};              // "work": its place
    double t0 = 0.0, t1 = 0.0;       // length of sitting, working or chatting, s
    std::optional<glm::dvec2> face;  // "work": the point to turn toward
    bool act = false, walk_work = false, sit_near = true;
};

struct RosterEntry {
    std::string type;
    std::string model;              // "": the type
    std::optional<glm::vec3> tint;  // colour multiplied over the model
    float scale = 1.0f;
    double speed = 1.0, run = 2.0;  // walking and running speed, m/s
    bool fighter = false;
    double hp = 100.0;
    glm::dvec2 start{0.0};
    std::vector<ScheduleStep> sched;
};

struct Personality {
    double temper = 1.0, stab = 1.0;
    bool chase = false, friends = false, drunk = false, child = false;
};

struct AggroPreset {
    int push_limit = 3;
    double temper = 1.0;
    bool chase = true;
};

// An item's hit profile for grading; absent keys take these defaults.
struct HitProfile {
    std::optional<int> min, max;
    double min_j = 0.0, knock = 1.0, down = 0.0, launch_j = 160.0, launch_e = 600.0;
};

// The graded result of a prop impact or a kick.
struct HitInfo {
    double mass = 0, speed = 0, J = 0, E = 0, Je = 0;
    int tier = 0;
    std::string zone = "torso";
    glm::dvec3 p{0.0}, dir3{0.0};
    double knock = 1.0, fall_dur = 0.6, down = 0.0, spin = 0.0, dmg = 0.0;
    std::string item;
    bool back = false;
};

struct TownPlayer {
    std::string id;
    double x = 0, y = 0, z = 0, yaw = 0;
    bool alive = true, in_yard = false;
    glm::dvec2 pos() const { return {x, z}; }
};

struct ResidentTask {
    std::string kind;  // "go", "walk", "sit", "work", "talk"
    double t = 0.0;
    std::string phase = "move";  // then "do"
    bool done = false, act = false, walk_work = false;
    glm::dvec2 goal{0.0};
    std::vector<glm::dvec2> pts;
    size_t wi = 0;
    double dur = 0.0;
    std::optional<glm::dvec2> face;
    std::optional<BenchSeat> seat_ref;
    std::string work;
    int partner = -1;
    double span0 = 0.0, span1 = 0.0;
    double sw = 0.0;  // sweeping: countdown to the next spot
    glm::dvec2 off{0.0};
};

struct PendingReaction {
    bool flee = false;
    std::string fight;  // the player to fight when not a flight
};

struct ResidentRecord {
    struct Hit {
        double t;
        std::string pid;
        double w;
    };
    struct Push {
        double t;
        std::string pid;
    };

    int n = 0;
    std::string type;
    RosterEntry def;
    double x = 0, z = 0, y = 0, yaw = 0, speed = 0;

    std::string mode = "normal";
    double mode_t = 0.0;
    std::string anim = "idle";
    std::optional<std::string> one;
    double one_until = 0.0;

    size_t si = 0;
    int rounds = 0;  // times the schedule wrapped to its first step
    std::optional<ResidentTask> task;
    std::optional<TownMap::Path> path;
    size_t pi = 0;
    std::optional<glm::dvec2> goal_key;
    double block_t = 0.0;
    std::optional<glm::dvec3> detour;
    double replan_t = 0.0;

    double hp = 100.0;
    bool alive = true, removed = false;
    double regen_t = 0.0, dead_t = 0.0;

    double anger = 0.0;
    OrderedMap<double> anger_by, anger_t, memory;
    std::optional<std::string> grudge;
    int aggro = 0;
    std::vector<Hit> hits;
    std::vector<Push> pushes;
    std::vector<double> fist;
    int push_limit = 0;
    std::optional<PendingReaction> pending;
    double recog_t = -99.0, fight_t = 0.0, last_hit_by_target = 0.0, yell_t = 0.0;
    double friends_t = -99.0;
    glm::dvec2 flee_to{0.0};
    double scared_t = -99.0;
    glm::dvec2 scared_from{0.0};

    double near_cd = 0.0;
    OrderedMap<double> near_by;
    double say_t = -9.0;
    std::optional<int> talk_with;
    double talk_until = 0.0, talk_line_t = 0.0;
    std::optional<BenchSeat> seat;
    glm::dvec2 seat_from{0.0};

    std::optional<glm::dvec2> react_v;
    double react_dur = 0.6;
    glm::dvec2 fall_from{0.0};
    glm::dvec3 fall_to{0.0};
    double fall_dur = 0.6, down_until = 0.0;
    std::optional<std::string> carrier;
    glm::dvec3 vel{0.0};
    bool wall = false;
    std::optional<std::string> thrower;
    double spin = 0.0, fly_down = 3.0;

    glm::dvec2 pos() const { return {x, z}; }
    glm::dvec3 pos3() const { return {x, y, z}; }
    glm::dvec2 forward() const;
};

struct DogRecord {
    int n = 8;
    std::string type = "dog";
    double x = 9.0, z = -15.8, y = 0.0, yaw = 0.0;
    std::string mode = "follow";
    double mode_t = 0.0;
    std::string anim = "idle";
    double speed = 0.0;
    int owner = 5;
    double bark_t = 0.0;
    int bark_n = 0;
    double wag_until = 0.0, calm_until = 0.0, flee_until = 0.0;
    glm::dvec2 flee_to{0.0};
    std::optional<std::string> chase_p;
    double chase_until = 0.0, sniff_t = 0.0;
    std::optional<glm::dvec2> wander, home;

    glm::dvec2 pos() const { return {x, z}; }
};

// The yard's tables.
struct TownTables {
    static std::vector<RosterEntry> roster();
    static const Personality& pers(const std::string& type);
    // "calm", "medium", "aggressive"; null for any other name.
    static const AggroPreset* preset(const std::string& name);
    // The table's profile of an item id or kind; null when it has none.
    static const HitProfile* profile(const std::string& key);
    // A profile record of an item definition ("npcHit"); keys of a wrong type are absent.
    static HitProfile profile_from_json(const engine::json& j);
};

}  // namespace game
