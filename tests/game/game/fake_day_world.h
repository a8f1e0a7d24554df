/*
 * Lets a test set the state of the day's world directly and read back what the rules did to it.
 * The getters hand out copies or references built from public fields, so a change to a field shows
 * up at the next query. Calls in the other direction are logged or counted: HUD lines, opened
 * doors, sounds and end-of-day reports. The client is the one part that moves by itself, and only
 * while step_customer is called after customer_spawn and customer_walk.
 */
#pragma once
// A small world for the day's rules: props as plain records, the simulations as numbers,
// a HUD that logs, and a client that walks his stops at his own pace when stepped.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/object.h"
#include "game/core/sinks.h"
#include "game/game/day_world.h"
#include "game/game/report.h"

namespace fakes {

// The object's identity stands for the prop, while v is the record handed to the rules. Setting
// removed hides the item from props() but keeps the object alive, so references to it stay valid.
class FakeItem : public engine::Object {
public:
    game::PropView v;
    bool removed = false;
};

// Counts calls instead of holding an open state, so a test can tell one opening from two.
class FakeDoor : public engine::Object, public game::Openable {
public:
    explicit FakeDoor(std::optional<glm::vec3> pivot = std::nullopt) : pivot(pivot) {}
    void open() override { ++opened; }
    std::optional<glm::vec3> pivot;
    int opened = 0;
};

// Records every named sound with the position it was given (if any).
class RecordingSound : public game::SoundSink {
public:
    // The options are kept with the name because tests read the position of a knock or the kind of
    // a siren from them.
    struct Played {
        std::string name;
        engine::json options;
    };
    std::vector<Played> played;
    void play(const std::string& name, const engine::json& options) override {
        played.push_back({name, options});
    }
    int count(const std::string& name) const {
        int n = 0;
        for (auto& p : played) n += p.name == name;
        return n;
    }
};

class FakeDayWorld : public engine::Object, public game::DayWorld, public game::HudSink {
public:
    static constexpr float CLIENT_SPEED = 1.35f;  // m/s
    static constexpr float ARRIVE = 0.08f;

    // Props.
    game::PropView& add(const std::string& id, const std::string& kind, const std::string& task,
                        const std::string& target, const glm::vec3& pos) {
        auto item = std::make_unique<FakeItem>();
        // The record refers back to the item that holds it, so the item must exist first.
        item->v = game::PropView{game::ObjRef(item.get()), id, kind, task, target, pos};
        items.push_back(std::move(item));
        // The item lives on the heap, so this reference survives later growth of the list, and a
        // test may write to it at once, as in add(...).tear = 3.
        return items.back()->v;
    }
    // Finds removed items too, and returns the first match if an id was added twice; null when
    // there is none.
    FakeItem* item(const std::string& id) {
        for (auto& i : items)
            if (i->v.id == id) return i.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<FakeItem>> items;

    // Returns copies, so a caller that keeps the vector does not see later moves. Tests move a
    // prop by writing to v.pos and letting the next call pick it up.
    std::vector<game::PropView> props() const override {
        std::vector<game::PropView> out;
        out.reserve(items.size());
        for (auto& i : items)
            if (!i->removed) out.push_back(i->v);
        return out;
    }

    std::vector<engine::Object*> hooks;  // the painting on each hook, null when free
    std::vector<game::ObjRef> hook_paintings() const override {
        std::vector<game::ObjRef> out;
        for (engine::Object* o : hooks) out.push_back(game::ObjRef(o));
        return out;
    }
    bool has_mount = false;
    engine::Object* mounted = nullptr;
    // Three answers are possible: no value when there is no mount, a null reference when the mount
    // is empty, and otherwise a reference to what hangs on it.
    std::optional<game::ObjRef> tv_mount() const override {
        if (!has_mount) return std::nullopt;
        return game::ObjRef(mounted);
    }
    std::optional<game::CarpetView> carpet_laid;
    std::optional<game::CarpetView> carpet() const override { return carpet_laid; }
    std::optional<int> beers;
    std::optional<int> fridge_beers() const override { return beers; }
    std::optional<double> cov, wrong;
    // The argument is ignored: the same figure is returned for whatever name is asked. No value
    // means that there is nothing to measure.
    std::optional<double> paint_coverage(const std::string&) const override { return cov; }
    std::optional<double> wrong_coverage(const std::string&) const override { return wrong; }
    std::optional<game::FireView> fire_sim;
    std::optional<game::FireView> fire() const override { return fire_sim; }
    std::optional<double> water;
    std::optional<double> water_area() const override { return water; }

    std::optional<game::PlayerView> the_player = game::PlayerView{{1.8f, 0.0f, -14.2f}, false};
    std::optional<game::PlayerView> player() const override { return the_player; }
    // Not owned, like the entries of all_doors: the test keeps the doors alive for as long as the
    // world is stepped. A null door means the apartment has none, but all_doors must hold no
    // nulls, since doors() reads each pivot.
    FakeDoor* door = nullptr;
    bool door_broken = false;
    engine::Object* apt_door() const override { return door; }
    bool apt_door_broken() const override { return door_broken; }
    std::vector<FakeDoor*> all_doors;
    std::vector<game::DoorView> doors() const override {
        std::vector<game::DoorView> out;
        for (FakeDoor* d : all_doors) out.push_back({d, d->pivot});
        return out;
    }

    bool prologue = false, prologue_running = false;
    engine::json pro_result = nullptr;
    engine::json pro_lines = engine::json::array();
    bool prologue_exists() const override { return prologue; }
    bool prologue_active() const override { return prologue_running; }
    engine::json prologue_result() const override { return pro_result; }
    engine::json prologue_eval_lines() const override { return pro_lines; }

    // The client.
    struct Client {
        bool spawned = false;
        glm::vec3 pos{0.0f};
        double yaw = 0.0;
        std::string mood;
        std::optional<glm::vec2> face;
        std::vector<game::CustomerWaypoint> stops;
        // Index of the stop being walked to or waited at; it equals stops.size() once the last
        // wait is over.
        size_t next = 0;
        bool walking = false;
        double wait = 0.0;
        bool waiting = false;
        std::vector<size_t> arrived;  // stop indexes in order of arrival
    } client;

    void customer_spawn(const glm::vec3& pos, double yaw) override {
        client.spawned = true;
        client.pos = pos;
        client.yaw = yaw;
    }
    // Starts the route from the current position, so customer_spawn has to come first. An empty
    // list leaves the client standing. The arrived list is not cleared, so a second walk would
    // append to it.
    void customer_walk(std::vector<game::CustomerWaypoint> stops, double height) override {
        client.stops = std::move(stops);
        // The height is set once here; the steps move only x and z.
        client.pos.y = float(height);
        client.next = 0;
        client.walking = !client.stops.empty();
        client.waiting = false;
    }
    void customer_set_mood(const std::string& mood) override { client.mood = mood; }
    void customer_face(const glm::vec2& p) override { client.face = p; }

    // One fixed step of the client's walk: toward the stop, arrive, wait, go on.
    void step_customer(double dt) {
        Client& c = client;
        if (!c.walking) return;
        if (c.waiting) {
            c.wait -= dt;
            if (c.wait > 0.0) return;
            c.waiting = false;
            // Leaving a stop uses up this step, and movement toward the next one begins with the
            // following call.
            if (++c.next >= c.stops.size()) c.walking = false;
            return;
        }
        game::CustomerWaypoint& s = c.stops[c.next];
        glm::vec2 to(s.x - c.pos.x, s.z - c.pos.z);
        float d = glm::length(to);
        if (d <= ARRIVE) {
            c.waiting = true;
            // A stop without a wait gets 1 ms, which runs out at the next 1/60 s step, so such
            // stops pass through the same waiting branch as the others.
            c.wait = s.wait.value_or(0.001);
            c.face = s.face;
            c.arrived.push_back(c.next);
            // Called last, when the wait, the facing and the arrival are already recorded. The
            // wait was copied above, so a callback that changes the stop does not alter the
            // current pause.
            if (s.on_arrive) s.on_arrive();
            return;
        }
        // At 60 steps a second this is 1.35 / 60 = 0.0225 m, well inside ARRIVE. For a long dt the
        // min() stops the client on the target rather than beyond it. The division below is sound
        // because d is greater than ARRIVE here.
        float step = std::min(d, CLIENT_SPEED * float(dt));
        c.pos.x += to.x / d * step;
        c.pos.z += to.y / d * step;
    }

    // The HUD.
    bool hud = true;
    bool is_mobile = false;
    std::vector<std::string> log;  // "say:speaker:text", "toast:kind:text", "hint:text"
    // Durations of the hints only, in the order of their "hint:" lines; the durations of spoken
    // lines are dropped.
    std::vector<double> hint_secs;
    // Only reports the flag. The log functions below do not check it, so a silent log with hud off
    // shows that the caller asked first.
    bool has_hud() const override { return hud; }
    void hud_say(const std::string& text, const std::string& speaker, double) override {
        log.push_back("say:" + speaker + ":" + text);
    }
    void hud_toast(const std::string& text, const std::string& kind) override {
        log.push_back("toast:" + kind + ":" + text);
    }
    void hud_hint(const std::string& text, double dur) override {
        log.push_back("hint:" + text);
        hint_secs.push_back(dur);
    }
    bool mobile() const override { return is_mobile; }
    // The hub's and the gateway's HUD.
    void say(const std::string& text, const std::string& speaker, double dur) override {
        hud_say(text, speaker, dur);
    }
    void toast(const std::string& text, const std::string& kind) override { hud_toast(text, kind); }

    // One entry per call, so its size shows whether the day was ended twice.
    std::vector<game::RoundReport> ends;
    void end_day(const game::RoundReport& report) override { ends.push_back(report); }

    int count(const std::string& line) const {
        int n = 0;
        for (auto& l : log) n += l == line;
        return n;
    }
    int count_prefix(const std::string& prefix) const {
        int n = 0;
        // rfind with start 0 can match only at the beginning, so this tests for a prefix without
        // searching the whole line.
        for (auto& l : log) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace fakes
