#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/scene/node.h"
#include "game/game/day_world.h"
#include "game/game/report.h"
#include "game/game/tasks.h"

namespace engine {
class Rng;
class StateDump;
}  // namespace engine

namespace game {

class Game;
class I18n;
class Net;
class SoundSink;
struct Services;

// The services the day's rules use. All must outlive the manager; `sound` may be null
// (silence).
struct DayServices {
    Game& game;
    Net& net;
    const I18n& i18n;
    engine::Rng& rng;
    SoundSink* sound = nullptr;

    static DayServices from(Services& s);
};

// The rules of the day: the node "Game", registered by the main scene as `game` of the hub.
// It counts the tasks from the world (the task card and the running estimate), turns a count
// into the end-of-day report, and runs the day: the opening phone call, the deadline, the
// fire and flood disasters, timed hints, the done button, the client's visit with his
// comments and verdict, the end of the day, and a few jokes on bus events.
//
// The host decides: on a network client it never calls the client, declares a disaster or
// ends the day (those arrive from the host through `sync_clock` and `mark_ended`).
// Everything delayed runs on `after` of the hub, owned by the manager, so nothing of it
// survives a restart.
class GameManager : public engine::Node {
public:
    static constexpr double DEADLINE = 1200.0;     // default day, s
    static constexpr double CONFIRM_WINDOW = 6.0;  // two presses of the done button, s
    static constexpr double TOAST_GRACE = 3.0;     // no task-done toasts at the start, s
    static constexpr double FIRE_HOLD = 25.0;      // strong fire this long: disaster, s
    static constexpr double FIRE_STRONG = 5.0;     // total fire counted as strong
    static constexpr int FIRE_SPOTS = 38;          // burnt spots: disaster at once
    static constexpr double FLOOD_LIMIT = 45.0;    // wet area for the disaster, m²
    static constexpr double DISASTER_DELAY = 5.5;  // from the neighbours' call to the end, s
    static constexpr double VERDICT_DELAY = 5.2;   // from the verdict to the end, s
    static constexpr double COMMENT_SECS = 3.4;    // each comment of the client, s

    GameManager(const DayServices& services, DayWorld& world);
    ~GameManager() override;

    // Registers the jokes on the hub's bus (once).
    void enter_tree() override;

    // Starts the day once: `on_prologue_done`, then the opening phone call.
    void begin(bool from_prologue = false);
    // The day's clock starts now: `t0`, `deadline` = now + the day length; the task card's
    // done record is cleared.
    void on_prologue_done();
    // One fixed step of the flow: deadline, fire, flood (host only), hints.
    void update(double dt);
    // The done button: the first press asks, a second press within 6 s calls the client.
    void press_done();
    // The client's visit (auto: the deadline brought him): freezes the report, knocks and
    // walks him through the flat.
    void start_customer(bool auto_come);
    // "fire" or "flood": the neighbours call and the day ends 5.5 s later.
    void disaster(const std::string& kind);
    // Ends the day once through the main scene's `end`.
    void finish(const RoundReport& report);

    // Tasks and evaluation.
    TaskState tasks() const;
    // The eleven rows of the task card; stores the count as the snapshot and raises the
    // task-done toasts. The HUD calls it every 0.3 s.
    std::vector<TaskRow> task_view();
    // The report of a count (a fresh one without `cached`); `forced` replaces the ending.
    RoundReport evaluate(const std::string& forced = {},
                         const std::optional<TaskState>& cached = std::nullopt) const;
    // The running estimate: the total of the report of the last snapshot.
    long long estimate() const;

    // Network client: the host's copies of the clock fields (`started` only turns on), and
    // the end message.
    void sync_clock(double t0, double deadline, bool customer_called, bool started);
    void mark_ended() { _ended = true; }
    // The record of the receipt as the players see it (on a network game the host's, with
    // its players); the dump's "report" shows it once set. Not an object: ignored.
    void show_report(const engine::json& report);

    bool started() const { return _started; }
    bool ended() const { return _ended; }
    bool customer_called() const { return _customer_called; }
    double t0() const { return _t0; }
    double deadline() const { return _deadline; }
    double fire_t() const { return _fire_t; }
    const std::optional<TaskState>& snapshot() const { return _snapshot; }
    const std::optional<RoundReport>& report() const { return _report; }       // frozen at the call
    const std::optional<RoundReport>& final_report() const { return _final; }  // the day's end
    bool hint_shown(const std::string& id) const { return _hints.count(id) > 0; }

    // The state dump: {"tasks": the rows, "report": the receipt's record (`show_report`), else
    // the final report with its ending, or null before the end}. `add_dump_sections` registers both
    // as sections of that name.
    engine::json dump_state() const;
    void add_dump_sections(engine::StateDump& dump) const;

private:
    engine::json _report_json() const;
    void _phone_call();
    void _update_hints();
    void _knock_and_walk();
    std::vector<CustomerWaypoint> _walk(const TaskState& t, long long broken_at_knock);
    void _comment(const std::vector<std::string>& lines);
    void _verdict();
    void _register_jokes();
    void _joke(const std::string& key);
    std::string _color_name(const std::string& id) const;
    bool _host() const;

    Game& _game;
    Net& _net;
    const I18n& _i18n;
    engine::Rng& _rng;
    SoundSink* _sound;
    DayWorld& _world;

    bool _started = false;
    double _t0 = 0.0;
    double _deadline = DEADLINE;
    bool _customer_called = false;
    bool _ended = false;
    std::optional<RoundReport> _report;
    std::optional<RoundReport> _final;
    engine::json _shown;  // the receipt's record, null until the day ends
    double _confirm_t = -99.0;
    double _fire_t = 0.0;
    bool _disaster = false;
    std::set<std::string> _hints;
    bool _intro_done = false;
    std::set<std::string> _jokes;
    bool _jokes_registered = false;
    std::map<std::string, bool> _done_rows;
    std::optional<TaskState> _snapshot;
};

}  // namespace game
