#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "game/core/item_defs.h"
#include "game/npc/town_input.h"
#include "game/npc/town_records.h"

namespace game {

class TownMap;

// One output event of the core: {"k", "n", ...} (say, snd, hit, rpush, fall, launch, getup,
// wall, die, gone, police, fine, grab, drop, throw).
using TownEvent = engine::json;

// The yard's population: eight residents on their schedules and the dog that follows
// resident 5. A plain object without scene access: it reads the players its owner feeds in,
// the yard's map and item definitions, and writes only its records and a queue of events,
// which the owner takes after every `step` and `input`. Randomness comes from its own
// generator, so a seeded run repeats. The map must outlive the core.
class TownCore {
public:
    static constexpr int DOG = 8;  // the dog's index in `all`

    // The definition of an item id, or null.
    using ItemLookup = std::function<ItemDefRef(const std::string& id)>;
    // Takes one diagnostic line of a graded hit (no newline); null: no lines are made.
    using DebugSink = std::function<void(const std::string& line)>;

    TownCore(TownMap& map, engine::Rng rng, ItemLookup items = {}, DebugSink debug = {},
             const std::string& preset = "medium");

    // Advances the core by dt seconds (the owner uses 0.05).
    void step(double dt);
    // One action of a player; a malformed or out-of-range message does nothing.
    void input(const std::string& pid, const TownInput& m);
    // Feeds a player's feet position and yaw; in the yard when alive, not hidden and inside
    // the yard's bounds.
    void set_player(const std::string& id, const glm::dvec3& pos, double yaw, bool alive,
                    bool hidden = false);
    // Erases a player who left (a remote peer); its anger entries fade as a far player's.
    void forget_player(const std::string& id);
    // "calm", "medium" or "aggressive"; false (nothing changes) for any other name.
    bool set_aggro(const std::string& name);
    void set_fines(bool on) { _fines = on; }
    // Scares every living resident closer than radius to (x, z), from that point.
    void scare_at(double x, double z, double radius = 7.0, bool heavy = true);
    // The queued events, leaving the queue empty.
    std::vector<TownEvent> take_events();

    double t() const { return _t; }
    const std::string& aggro() const { return _aggro; }
    bool fines() const { return _fines; }
    const std::vector<ResidentRecord>& npcs() const { return _npcs; }
    const DogRecord& dog() const { return _dog; }
    // Writable records: a client overwrites them with the host's (never their count).
    std::vector<ResidentRecord>& npcs() { return _npcs; }
    DogRecord& dog() { return _dog; }
    const OrderedMap<TownPlayer>& players() const { return _players; }
    const std::vector<TownEvent>& events() const { return _events; }
    // The player id carrying a resident, or none.
    bool carries(const std::string& pid) const;
    static bool lying(const ResidentRecord& r) { return r.mode == "fall" || r.mode == "down"; }
    static int anger_level(double anger);
    static double anger_of(const ResidentRecord& r, const std::optional<std::string>& pid);
    static glm::dvec2 norm2(double x, double z);
    static double turn_to(double a, double b, double k);
    // The records as the state dump shows them.
    engine::json dump() const;

private:
    struct Step {
        std::string anim;
        double speed = 0.0;
    };
    struct Near {
        const TownPlayer* p = nullptr;
        double d = 0.0;
    };

    // The step and movement.
    void _step_resident(ResidentRecord& r, double dt);
    Step _mode_step(ResidentRecord& r, double dt);
    void _move(ResidentRecord& r, double dx, double dz);
    bool _follow_path(ResidentRecord& r, double dt, double speed,
                      const std::optional<glm::dvec2>& goal);
    void _plan(ResidentRecord& r, const glm::dvec2& goal);
    Near _nearest_player(double x, double y, double z, double limit = 1e9) const;
    const TownPlayer* _player(const std::optional<std::string>& pid) const;
    bool _in_yard(const std::optional<std::string>& pid) const;
    bool _can_react(const ResidentRecord& r) const;
    void _emit(TownEvent ev) { _events.push_back(std::move(ev)); }
    void _say(ResidentRecord& r, const char* kind, bool force = false);
    void _snd(int n, const char* kind);
    void _one_shot(ResidentRecord& r, const char* anim, double dur);
    void _set_mode(ResidentRecord& r, const char* mode);
    void _face(ResidentRecord& r, const glm::dvec2& p);
    void _face_attacker(ResidentRecord& r);
    double _rnd(double lo, double hi) { return _rng.range(lo, hi); }
    const Personality& _pers(const ResidentRecord& r) const { return TownTables::pers(r.type); }
    const AggroPreset& _preset() const;

    // Anger, fines, fights and flight.
    void _anger_add(ResidentRecord& r, const std::string& pid, double amount, double cap = 100.0,
                    bool offence = true);
    void _anger_sync(ResidentRecord& r);
    void _record(ResidentRecord& r, const std::string& pid, double w, double factor = 1.0);
    void _anger_decay(ResidentRecord& r, double dt);
    std::optional<PendingReaction> _anger_pending(const ResidentRecord& r,
                                                  const std::string& pid) const;
    void _escalate(ResidentRecord& r, const std::string& pid);
    bool _apply_pending(ResidentRecord& r);
    void _fine(ResidentRecord& r, const std::string& pid);
    void _violence(const glm::dvec2& spot, const ResidentRecord& victim, const std::string& pid,
                   double amount, bool child);
    void _scare(ResidentRecord& r, const glm::dvec2& src, bool heavy = false);
    void _flee(ResidentRecord& r);
    void _fight(ResidentRecord& r, const std::string& pid);
    Step _step_fight(ResidentRecord& r, double dt);
    void _call_friends(ResidentRecord& r, const std::string& pid);
    bool _recognize(ResidentRecord& r, const TownPlayer& p);
    void _die(ResidentRecord& r, const glm::dvec2& dir, const std::string& pid);

    // Player actions and the grading of hits.
    void _hit(ResidentRecord& r, const std::string& pid, const std::string& sev,
              const glm::dvec2& dir, const HitInfo* info);
    HitInfo _grade(const ResidentRecord& r, const TownInput& m, const glm::dvec2& dir,
                   const std::string& item, double mass, double speed, double dy, bool kick);
    HitInfo _prop_info(const ResidentRecord& r, const TownInput& m, const glm::dvec2& dir);
    HitInfo _kick_info(const ResidentRecord& r, const TownInput& m, const glm::dvec2& dir);
    HitProfile _hit_profile(const std::string& item, double mass, const ItemDef* def) const;
    void _prop_react(ResidentRecord& r, const std::string& pid, const glm::dvec2& dir,
                     const HitInfo& info, bool too_many);
    void _react(ResidentRecord& r, const char* anim, const glm::dvec2& dir, double dist,
                double dur);
    void _push(ResidentRecord& r, const std::string& pid, const glm::dvec2& dir);

    // Schedules, benches and perception.
    Step _step_task(ResidentRecord& r, double dt);
    std::optional<ResidentTask> _start_task(const ResidentRecord& r, const ScheduleStep& s);
    bool _partner_ok(const ResidentRecord* p) const;
    int _bench_of(const BenchSeat& seat) const;
    bool _seat_taken(const ResidentRecord& r, const BenchSeat& seat) const;
    void _stand_up(ResidentRecord& r);
    void _unseat(ResidentRecord& r);
    Step _step_seat(ResidentRecord& r, double dt, bool sitting_down);
    void _perceive(ResidentRecord& r, double dt);

    // Falls, flights and carrying.
    void _fall(ResidentRecord& r, const glm::dvec2& dir, double dist, double lying,
               const HitInfo* info = nullptr);
    void _after_getup(ResidentRecord& r);
    Step _step_truck_exit(ResidentRecord& r, double dt);
    void _launch(ResidentRecord& r, const std::string& pid, const glm::dvec2& dir,
                 const HitInfo& info);
    void _step_flying(ResidentRecord& r, double dt);
    void _grab(ResidentRecord& r, const std::string& pid);
    void _step_carried(ResidentRecord& r, double dt);
    void _drop(ResidentRecord& r);
    void _throw(ResidentRecord& r, const std::string& pid, const std::optional<glm::dvec3>& at,
                glm::dvec3 v);

    // The dog.
    void _dog_input(const std::string& pid, const TownInput& m, const glm::dvec2& dir);
    void _step_dog(double dt);

    TownMap& _map;
    engine::Rng _rng;
    ItemLookup _items;
    DebugSink _debug;
    std::string _aggro = "medium";
    bool _fines = true;
    OrderedMap<TownPlayer> _players;
    double _t = 0.0;
    std::vector<ResidentRecord> _npcs;
    DogRecord _dog;
    std::vector<TownEvent> _events;
    OrderedMap<double> _police_for;
};

}  // namespace game
