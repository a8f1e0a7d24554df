/*
 * Runs one day from the opening call to the final report. Starting sets the clock and the
 * deadline; after that each update watches the deadline, fire and flood on the host and shows
 * timed hints on every peer. The day closes through a single gate that accepts the first report
 * and hands it to the world. Flags for started, client called, disaster and ended keep these steps
 * from repeating, so they must be set before the calls that follow them. Task counts are taken
 * live from the world, while a snapshot from the last task list serves the hints and the running
 * estimate.
 */
#include "game/game/game_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/services.h"
#include "game/core/sinks.h"
#include "game/net/net.h"

namespace game {

namespace {

// Comparisons of the clock against thresholds allow for the rounding of a clock summed from
// 1/60 s steps: "25 s of strong fire" must not be declared one step early.
constexpr double EPS = 1e-6;

// The opening call's lines: the table may hold one text with a line per line break, or a
// list of texts (each of which may hold line breaks too). Empty lines are dropped.
std::vector<std::string> call_lines(const I18n& i18n, const engine::json& vars) {
    std::vector<std::string> out;
    for (const std::string& text : i18n.t_list("intro.lines", vars)) {
        size_t start = 0;
        // The bound includes text.size() so that the text after the last break is handled;
        // "a\r\n\nb" gives "a" and "b".
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) out.push_back(std::move(line));
            start = end + 1;
        }
    }
    return out;
}

}  // namespace

DayServices DayServices::from(Services& s) {
    return DayServices{s.game, s.net, s.i18n, s.app.rng(), &s.audio};
}

GameManager::GameManager(const DayServices& services, DayWorld& world)
    : engine::Node("Game"),
      _game(services.game),
      _net(services.net),
      _i18n(services.i18n),
      _rng(services.rng),
      _sound(services.sound),
      _world(world) {}

GameManager::~GameManager() = default;

void GameManager::enter_tree() {
    _register_jokes();
}

bool GameManager::_host() const {
    // Whoever is not a client counts as host, so the rules also run in a game without a network
    // role.
    return !_net.client();
}

std::string GameManager::_color_name(const std::string& id) const {
    return _i18n.ts("colors." + id);
}

void GameManager::begin(bool /*from_prologue*/) {
    // Later calls must not restart the clock or repeat the phone call.
    if (_started) return;
    _started = true;
    on_prologue_done();
    _phone_call();
}

void GameManager::on_prologue_done() {
    // Hint delays and the grace period for task notices count from this moment, so calling this
    // again restarts them along with the deadline.
    _t0 = _game.time;
    _deadline = _game.time + _net.day_secs();
    _done_rows.clear();
}

void GameManager::_phone_call() {
    if (_intro_done) return;
    _intro_done = true;
    const std::string speaker = _i18n.ts("hud.customerPhone");
    const std::vector<std::string> lines =
        call_lines(_i18n, {{"color", _color_name(_game.order.color)}});
    _game.after(this, 0.6, [this] {
        if (_sound) _sound->play("doorbell");
    });
    // The lines start 0.1 s apart, the third at 1.7 s. Each callback keeps its own copy of the
    // text and speaker, since the locals are gone when it runs.
    for (size_t i = 0; i < lines.size(); ++i)
        _game.after(this, 1.5 + 0.1 * double(i),
                    [this, line = lines[i], speaker] { _world.hud_say(line, speaker, 4.2); });
    _game.after(this, 1.2, [this] {
        _world.hud_hint(_i18n.ts(_world.mobile() ? "hints.startMobile" : "hints.start"), 10.0);
    });
}

void GameManager::update(double dt) {
    if (_world.prologue_active() || !_started || _ended) return;
    const double now = _game.time;

    if (_host()) {
        // A disaster also sets _customer_called, so a deadline that passes during its delay does
        // not bring the client.
        if (!_customer_called && now > _deadline) {
            _game.toast(_i18n.ts("customer.lateArrive"), "bad");
            start_customer(true);
        }
        if (auto fire = _world.fire()) {
            if (fire->total > FIRE_STRONG)
                _fire_t += dt;
            else
                _fire_t = std::max(0.0, _fire_t - dt / 2.0);
            if (_fire_t > FIRE_HOLD + EPS || fire->burnt >= FIRE_SPOTS) disaster("fire");
        }
        if (auto area = _world.water_area())
            if (*area > FLOOD_LIMIT) disaster("flood");
    }
    if (!_ended) _update_hints();
}

void GameManager::_update_hints() {
    struct Hint {
        const char* id;
        double after;
        const char* key;
    };
    static constexpr Hint HINTS[] = {{"carry", 45.0, "hints.carry"},
                                     {"elevator", 150.0, "hints.elevator"},
                                     {"paint", 420.0, "hints.paint"},
                                     {"done", 720.0, "hints.done"}};
    const double since = _game.time - _t0;
    for (const Hint& h : HINTS) {
        // A hint is marked as shown only when it is displayed. One whose condition fails is tried
        // again on later updates, so "carry" can still appear after 45 s, once the hands are
        // empty, if nothing has been thrown.
        if (since <= h.after + EPS || _hints.count(h.id)) continue;
        bool ok = true;
        const std::string id = h.id;
        if (id == "carry") {
            auto p = _world.player();
            ok = p && !p->holding && _game.stats.get("thrown") == 0;
        } else if (id == "elevator") {
            auto p = _world.player();
            ok = p && p->pos.y < 3.0f;
        } else if (id == "paint") {
            // Uses the coverage from the last task_view call; before the first one it counts as 0
            // and the hint may show.
            ok = (_snapshot ? _snapshot->cov : 0.0) < 0.1;
        }
        if (!ok) continue;
        _hints.insert(id);
        _world.hud_hint(_i18n.ts(h.key), 8.0);
    }
}

void GameManager::press_done() {
    if (_customer_called || _ended || _net.client()) return;
    // The first press only stores the time and asks. A second press within CONFIRM_WINDOW calls
    // the client; a later one counts as a new first press.
    if (_game.time - _confirm_t > CONFIRM_WINDOW + EPS) {
        _confirm_t = _game.time;
        _net.say(_i18n.ts("customer.confirm"));
        return;
    }
    start_customer(false);
}

void GameManager::disaster(const std::string& kind) {
    if (_ended || _disaster || _net.client()) return;
    // Set at once, because update keeps calling this on each step while the fire or flood lasts.
    _disaster = true;
    _customer_called = true;
    _net.sfx("siren", {{"kind", kind}});
    _net.say(_i18n.ts("customer." + kind + "Call"), _i18n.ts("hud.neighbors"), 5.0);
    // The report is made inside the delayed call, so its time, lateness and statistics are those
    // at the end of the delay. The kind also builds the text key: "fire" gives
    // "customer.fireCall".
    _game.after(this, DISASTER_DELAY, [this, kind] { finish(evaluate(kind)); });
}

void GameManager::finish(const RoundReport& report) {
    if (_ended || _net.client()) return;
    // Set before end_day so that a call back into finish from there returns at once.
    _ended = true;
    _final = report;
    log_info("game", "day ended: %s, total %lld", report.ending.c_str(), report.total);
    _world.end_day(report);
}

void GameManager::sync_clock(double t0, double deadline, bool customer_called, bool started) {
    _t0 = t0;
    _deadline = deadline;
    _customer_called = customer_called;
    // Only ever switches on: a message with started false does not stop a day that is running
    // here.
    if (started) _started = true;
}

TaskState GameManager::tasks() const {
    return count_tasks(_world, _game.order.color);
}

std::vector<TaskRow> GameManager::task_view() {
    TaskState t = tasks();
    std::vector<TaskRow> rows = task_rows(t, _i18n, _color_name(_game.order.color));
    // Refreshes the snapshot that estimate and the paint hint read, so both lag behind the world
    // until the task list is asked for again.
    _snapshot = t;
    const bool announce = _game.time - _t0 > TOAST_GRACE;
    for (const TaskRow& row : rows) {
        auto it = _done_rows.find(row.id);
        const bool was = it != _done_rows.end() && it->second;
        if (row.done && !was && announce) {
            _world.hud_toast("✓ " + row.text, "good");
            if (_sound) _sound->play("coins");
        }
        // Stored even when no notice was shown, so a task finished during the grace period is not
        // announced later. A task that is undone and finished again is announced again.
        _done_rows[row.id] = row.done;
    }
    return rows;
}

RoundReport GameManager::evaluate(const std::string& forced,
                                  const std::optional<TaskState>& cached) const {
    EvalInput in;
    // With a cached state only the task part may be old; the statistics, fines and clock below are
    // read now.
    in.tasks = cached ? *cached : tasks();
    in.broken = _game.stats.get("broken");
    in.burned = _game.stats.get("burned");
    in.deaths = _net.team_stat("deaths");
    in.town_fines = _net.team_stat("fines");
    in.hooligan = _net.team_stat("hooligan");
    in.fine_k = _net.diff_k("fine");
    in.late = _game.time > _deadline;
    in.color_name = _color_name(_game.order.color);
    if (_world.prologue_exists()) in.prologue_lines = _world.prologue_eval_lines();
    in.time = _game.time;
    in.stats = _game.stats.to_json();
    return evaluate_report(in, _i18n, forced);
}

long long GameManager::estimate() const {
    return evaluate({}, _snapshot).total;
}

engine::json GameManager::dump_state() const {
    engine::json rows = engine::json::array();
    // Counts the tasks directly instead of using task_view, so that a dump shows no notices and
    // leaves the snapshot alone.
    for (const TaskRow& row : task_rows(tasks(), _i18n, _color_name(_game.order.color)))
        rows.push_back(row.to_json());
    return {{"tasks", rows}, {"report", _report_json()}};
}

void GameManager::show_report(const engine::json& report) {
    if (report.is_object()) _shown = report;
}

engine::json GameManager::_report_json() const {
    // A report passed to show_report takes precedence over the one this peer finished itself; with
    // neither, the result is null.
    if (_shown.is_object()) return _shown;
    return _final ? _final->to_json() : engine::json(nullptr);
}

void GameManager::add_dump_sections(engine::StateDump& dump) const {
    dump.add_section(
        "tasks", [this] { return dump_state()["tasks"]; }, this);
    dump.add_section(
        "report", [this] { return _report_json(); }, this);
}

}  // namespace game
