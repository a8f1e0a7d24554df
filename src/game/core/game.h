#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "game/core/interact.h"
#include "game/core/phys.h"
#include "game/core/var.h"

namespace engine {
class SceneTree;
}

namespace game {

class Fixture;
class HudSink;
class I18n;
class Net;

using EventData = Var;

// The day's counters. Seven exist from the start and after every reset ("broken", "burned",
// "deaths", "beers", "punches", "thrown", "climbs"); others are made by their first writer
// and read as 0 until then.
class RoundStats {
public:
    static constexpr std::array<const char*, 7> BASE = {"broken",  "burned", "deaths", "beers",
                                                        "punches", "thrown", "climbs"};
    RoundStats() { reset(); }

    long long get(const std::string& key) const;  // 0 when absent
    void add(const std::string& key, long long n = 1);
    void set(const std::string& key, long long n) { _c[key] = n; }
    bool has(const std::string& key) const { return _c.count(key) > 0; }
    void reset();
    const std::map<std::string, long long>& counters() const { return _c; }
    engine::json to_json() const;

private:
    std::map<std::string, long long> _c;
};

// The ordered and the wrong paint colour ids.
struct PaintOrder {
    std::string color = "mint";
    std::string wrong = "pink";
    engine::json to_json() const { return {{"color", color}, {"wrong", wrong}}; }
};

// The main objects of the current scene, by name. Each reads as none once its object is gone.
enum class Slot {
    main,
    world_root,
    loader,
    interact,
    lamps,
    fx,
    shards,
    elevator,
    fire,
    paint,
    water,
    inventory,
    player,
    hud,
    game,
    customer,
    truck,
    town,
    menu,
    prologue,
    lawn,
    COUNT
};
const char* slot_name(Slot s);

// A live prop as the hub lists it: a weak reference plus the interface it answers through.
struct PropRef {
    ObjRef object;
    PropLike* like = nullptr;  // valid only while `object` is alive
    PropLike* get() const { return object.get() ? like : nullptr; }
    // The prop as its own class (`get<Prop>()` where the class is known).
    template <class T>
    T* as() const {
        return dynamic_cast<T*>(object.get());
    }
};

// A fixture as the hub lists it: a weak reference plus the fixture class, which the core knows
// only by its name.
struct FixtureRef {
    ObjRef object;
    Fixture* fixture = nullptr;  // valid only while `object` is alive
    Fixture* get() const { return object.get() ? fixture : nullptr; }
};

// The hub every part of the game reaches: a global service made before the main scene that
// survives its reloads. It holds the registry of the scene's main objects, the live props,
// the fixtures by id, the world keys, the day's counters, the paint order, the game clock and
// state, and the tickers; it carries the event bus, one-shot timers, the two message
// shortcuts, a text shortcut and ray queries. It owns none of the registered objects.
//
// Listeners and pending `after` calls belong to the object that registered them and are never
// called once it is destroyed (a null owner: for the whole run). There is no unsubscribe.
class Game {
public:
    using Listener = std::function<void(const EventData&)>;
    using Ticker = std::function<bool(double dt)>;  // false: take it off the list

    // `tree` runs the `after` timers (null: `after` does nothing); `i18n` serves `t`
    // (null: a key shows itself). Both must outlive the hub.
    Game(engine::SceneTree* tree, const I18n* i18n);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Registry.
    void set(Slot slot, engine::Object* obj);  // null clears it
    engine::Object* ref(Slot slot) const;
    template <class T>
    T* get(Slot slot) const {
        return dynamic_cast<T*>(ref(slot));
    }

    // Props, in creation order. A prop adds itself when made and takes itself out when removed.
    void add_prop(PropLike& prop);
    void remove_prop(const PropLike& prop);
    std::vector<PropRef> live_props() const;
    // The live props whose definition has "task" or "kind" equal to the argument.
    std::vector<PropRef> props_of(const std::string& kind_or_task) const;

    // Fixtures by id ("fx71", "carpet_cloth"). `add_fixture` takes a fixture under its id,
    // replacing an earlier one; it is a template only so that it is expanded where the
    // fixture class is complete.
    template <class F>
    void add_fixture(F& fixture) {
        _add_fixture(fixture.id, {ObjRef(&fixture), &fixture});
    }
    void remove_fixture(const std::string& id);
    Fixture* fixture(const std::string& id) const;                // null when absent or gone
    engine::Object* fixture_object(const std::string& id) const;  // the same, as an object
    const std::map<std::string, FixtureRef>& fixtures() const { return _fixtures; }

    // Named world keys (fixtures, lists of fixtures, other data) and run-time keys
    // ("carpet", "catFound").
    std::map<std::string, Var> world;

    RoundStats stats;
    PaintOrder order;
    double time = 0.0;           // game clock, seconds
    std::string state = "boot";  // "boot", "menu", "playing", "paused", "cutscene", "ending"

    // Events: every later `emit_event` of the name calls fn with its data, in registration
    // order, until the owner is destroyed.
    void on(const engine::Object* owner, const std::string& name, Listener fn);
    void emit_event(const std::string& name, const EventData& data = {});

    // Calls fn once, sec seconds later, on a rendered frame; frozen while the tree is paused;
    // dropped when the owner is destroyed first. Nothing without a tree. Cannot be cancelled.
    void after(const engine::Object* owner, double sec, std::function<void()> fn);

    // Tickers: called every fixed step from the last added to the first; one that returns
    // false, or whose owner is gone, is taken off the list.
    void add_ticker(const engine::Object* owner, Ticker fn);
    void run_tickers(double dt);
    size_t ticker_count() const;

    // Messages to the player: the HUD's, or a console line "[say] " / "[toast] " while no HUD
    // exists; nothing at all while the network gateway replays an action.
    void say(const std::string& text);
    void toast(const std::string& text, const std::string& kind = {});
    // The text of a key (the key itself without a text service).
    std::string t(const std::string& key, const engine::json& vars = {}) const;

    // The physics space of the world root: usable while both the root and the space's owner
    // live. The world attaches it (an owner null: for as long as the root lives).
    void set_space(const engine::Object* owner, const RaySpace* space);
    const RaySpace* space() const;
    std::optional<RayHit> raycast(const glm::vec3& origin, const glm::vec3& dir, float max_dist,
                                  uint32_t mask = Phys::Q_WORLD,
                                  std::span<const uint64_t> exclude = {}) const;

    void reset_stats() { stats.reset(); }
    // Before a reload of the main scene: props, fixtures, world keys, tickers, counters and
    // the clock are cleared; the state keeps its value.
    void clear_for_restart();

    // The network gateway and its flag raised while it re-enacts another peer's change, which
    // silences the messages (set by Net itself; both null: no gateway).
    void attach_net(const Net* net, const bool* replaying) {
        _net = net;
        _net_replaying = replaying;
    }
    const Net* net() const { return _net; }
    const I18n* i18n() const { return _i18n; }

    engine::json dump_registry() const;

private:
    struct TickerEntry {
        engine::OwnerToken owner;
        Ticker fn;
    };

    void _add_fixture(const std::string& id, FixtureRef fixture);
    bool _replaying() const;

    engine::SceneTree* _tree;
    const I18n* _i18n;
    const Net* _net = nullptr;
    const bool* _net_replaying = nullptr;  // the gateway's own flag
    std::array<ObjRef, size_t(Slot::COUNT)> _slots;
    std::vector<PropRef> _props;
    std::map<std::string, FixtureRef> _fixtures;
    std::map<std::string, engine::Signal<const EventData&>> _events;
    std::vector<TickerEntry> _tickers;
    uint64_t _ticker_epoch = 0;  // grows on clear, so a run in progress stops
    engine::OwnerToken _space_owner;
    const RaySpace* _space = nullptr;
};

}  // namespace game
