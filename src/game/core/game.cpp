/*
 * Keeps the shared state that the rest of the game looks up at run time, held as weak references
 * that are checked on lookup, so a destroyed object reads as null instead of dangling. Scene
 * objects, props and fixtures are registered from outside and found again by slot, kind, task or
 * id. Calls go back out through named events, one-shot timers and tickers, where an owner token
 * decides whether a callback may still run. A restart empties the per-round containers and raises
 * the ticker epoch, which stops a ticker run already in progress.
 */
#include "game/core/game.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/core/i18n.h"
#include "game/core/sinks.h"

namespace game {

long long RoundStats::get(const std::string& key) const {
    // Looked up with `find`, not `[]`, so reading an unknown counter doesn't create it and make
    // `has` true.
    auto it = _c.find(key);
    return it == _c.end() ? 0 : it->second;
}

void RoundStats::add(const std::string& key, long long n) {
    _c[key] += n;
}

void RoundStats::reset() {
    // Counters made by later writers vanish here, while the BASE ones come back as explicit zeros
    // and so still show in `to_json`.
    _c.clear();
    for (const char* k : BASE) _c[k] = 0;
}

engine::json RoundStats::to_json() const {
    engine::json j = engine::json::object();
    for (auto& [k, v] : _c) j[k] = v;
    return j;
}

const char* slot_name(Slot s) {
    // Must follow the order of the Slot enum: the assert below catches a missing name but not two
    // swapped ones.
    static constexpr const char* names[] = {
        "main",     "world_root", "loader", "interact", "lamps",     "fx",       "shards",
        "elevator", "fire",       "paint",  "water",    "inventory", "player",   "hud",
        "game",     "customer",   "truck",  "town",     "menu",      "prologue", "lawn"};
    static_assert(std::size(names) == size_t(Slot::COUNT));
    size_t i = size_t(s);
    return i < std::size(names) ? names[i] : "?";
}

Game::Game(engine::SceneTree* tree, const I18n* i18n) : _tree(tree), _i18n(i18n) {}

Game::~Game() = default;

void Game::set(Slot slot, engine::Object* obj) {
    size_t i = size_t(slot);
    // Slot::COUNT is a valid enum value but one past the array, so it is ignored here and reads as
    // null in `ref`.
    if (i >= _slots.size()) return;
    _slots[i] = ObjRef(obj);
}

engine::Object* Game::ref(Slot slot) const {
    size_t i = size_t(slot);
    return i < _slots.size() ? _slots[i].get() : nullptr;
}

void Game::add_prop(PropLike& prop) {
    // Identity is the underlying object, so adding the same prop twice keeps its first entry and
    // its place in the order.
    engine::Object* obj = &prop.prop_object();
    for (auto& p : _props)
        if (p.object.get() == obj) return;
    _props.push_back({ObjRef(obj), &prop});
}

void Game::remove_prop(const PropLike& prop) {
    // Entries whose object has died are swept out on the same pass, whichever prop is being
    // removed.
    std::erase_if(_props, [&](const PropRef& p) { return !p.object.get() || p.like == &prop; });
}

// The result is a separate list, so a caller may add or remove props while walking it.
std::vector<PropRef> Game::live_props() const {
    std::vector<PropRef> out;
    for (auto& p : _props)
        if (p.get()) out.push_back(p);
    return out;
}

std::vector<PropRef> Game::props_of(const std::string& kind_or_task) const {
    std::vector<PropRef> out;
    for (auto& p : _props) {
        PropLike* like = p.get();
        // One condition for both fields, so a prop whose task and kind both match is listed once.
        if (like && (like->prop_task() == kind_or_task || like->prop_kind() == kind_or_task))
            out.push_back(p);
    }
    return out;
}

void Game::_add_fixture(const std::string& id, FixtureRef fixture) {
    _fixtures[id] = std::move(fixture);
}

void Game::remove_fixture(const std::string& id) {
    _fixtures.erase(id);
}

// A destroyed fixture keeps its map entry until it is removed, replaced or cleared; the weak
// reference makes it read as null meanwhile.
Fixture* Game::fixture(const std::string& id) const {
    auto it = _fixtures.find(id);
    return it == _fixtures.end() ? nullptr : it->second.get();
}

engine::Object* Game::fixture_object(const std::string& id) const {
    auto it = _fixtures.find(id);
    return it == _fixtures.end() ? nullptr : it->second.object.get();
}

void Game::on(const engine::Object* owner, const std::string& name, Listener fn) {
    // An empty function is refused because calling one throws std::bad_function_call when the
    // event fires.
    if (fn) _events[name].connect(owner, std::move(fn));
}

void Game::emit_event(const std::string& name, const EventData& data) {
    auto it = _events.find(name);
    if (it != _events.end()) it->second.emit(data);
}

void Game::after(const engine::Object* owner, double sec, std::function<void()> fn) {
    if (!_tree || !fn) return;
    // A free-standing pausable timer freezes with the tree's pause whatever the owner's own
    // pause mode; the owner's life is checked when it fires.
    _tree->create_timer(
        nullptr, sec,
        [token = engine::OwnerToken(owner), fn = std::move(fn)] {
            if (token.alive()) fn();
        },
        true);
}

void Game::add_ticker(const engine::Object* owner, Ticker fn) {
    if (fn) _tickers.push_back({engine::OwnerToken(owner), std::move(fn)});
}

void Game::run_tickers(double dt) {
    // Newest first. Entries are only blanked during the run and erased after it, so a ticker
    // that ends (or one added meanwhile) never shifts another out of its turn.
    uint64_t epoch = _ticker_epoch;
    // Counts down from the size at the start: with three entries it visits 2, 1, 0, and one
    // appended at index 3 waits for the next run.
    for (size_t i = _tickers.size(); i-- > 0;) {
        if (epoch != _ticker_epoch) return;  // cleared by a ticker (restart)
        if (i >= _tickers.size() || !_tickers[i].fn) continue;
        if (!_tickers[i].owner.alive()) {
            _tickers[i].fn = nullptr;
            continue;
        }
        Ticker fn = _tickers[i].fn;  // the call may append tickers and move the vector
        bool keep = fn(dt);
        // After a clear, index i may belong to a ticker added since, so the entry must not be
        // touched.
        if (epoch != _ticker_epoch) return;
        if (!keep && i < _tickers.size()) _tickers[i].fn = nullptr;
    }
    std::erase_if(_tickers, [](const TickerEntry& t) { return !t.fn; });
}

// Blanked and ownerless entries still in the vector are left out, so the count can be below its
// size.
size_t Game::ticker_count() const {
    return size_t(std::count_if(_tickers.begin(), _tickers.end(),
                                [](const TickerEntry& t) { return t.fn && t.owner.alive(); }));
}

bool Game::_replaying() const {
    return _net_replaying && *_net_replaying;
}

void Game::say(const std::string& text) {
    if (_replaying()) return;
    if (auto* hud = get<HudSink>(Slot::hud))
        hud->say(text);
    else
        std::printf("[say] %s\n", text.c_str());
}

void Game::toast(const std::string& text, const std::string& kind) {
    if (_replaying()) return;
    if (auto* hud = get<HudSink>(Slot::hud))
        hud->toast(text, kind);
    else
        std::printf("[toast] %s\n", text.c_str());
}

std::string Game::t(const std::string& key, const engine::json& vars) const {
    return _i18n ? _i18n->ts(key, vars) : key;
}

void Game::set_space(const engine::Object* owner, const RaySpace* space) {
    _space_owner = engine::OwnerToken(owner);
    _space = space;
}

const RaySpace* Game::space() const {
    // The raw pointer may outlive what it points to; readers must come through here, where both
    // lifetimes are checked.
    if (!_space || !ref(Slot::world_root) || !_space_owner.alive()) return nullptr;
    return _space;
}

std::optional<RayHit> Game::raycast(const glm::vec3& origin, const glm::vec3& dir, float max_dist,
                                    uint32_t mask, std::span<const uint64_t> exclude) const {
    return Phys::raycast(space(), origin, dir, max_dist, mask, exclude);
}

// Listeners, slots, the paint order, pending timers and the attached space are not touched.
void Game::clear_for_restart() {
    _props.clear();
    _fixtures.clear();
    world.clear();
    _tickers.clear();
    // Tells a `run_tickers` further up the call stack that its index no longer fits the list.
    ++_ticker_epoch;
    stats.reset();
    time = 0.0;
}

engine::json Game::dump_registry() const {
    engine::json j = engine::json::object();
    for (size_t i = 0; i < _slots.size(); ++i) j[slot_name(Slot(i))] = _slots[i].is_valid();
    return j;
}

}  // namespace game
