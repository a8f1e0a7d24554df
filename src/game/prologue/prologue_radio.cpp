// The truck's radio and the client's phone call during the drive.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/services.h"
#include "game/prologue/prologue.h"
#include "game/prologue/truck_systems.h"
#include "game/ui/hud.h"

namespace game {
namespace {

// With a null `list` the two pauses go unread, because _radio_step returns before its countdown.
struct Station {
    const char* id;
    const char* icon;
    const char* freq;
    const char* list;       // the ticker's lines; null: none
    double pause0, pause1;  // seconds between lines
};
// A station's place in this table is the number kept in station_i. `id` serves twice: it completes
// the translation key of the name and is what the radio player is asked for, so both must follow
// if it is renamed.
constexpr std::array<Station, 3> STATIONS{
    {{"music", "🎵", "101.7", nullptr, 0, 0},
     {"ads", "📢", "104.2", "prologue.radio.ads", 3, 5},
     {"news", "📰", "107.4", "prologue.radio.newsLong", 5, 10}}};
constexpr double RING_EVERY = 1.4, RING_OUT = 14.0, LINE_SECS = 3.0, RECALL_AFTER = 30.0;

}  // namespace

// An index outside the table, such as -1 for a radio that is off, gives an empty name.
std::string Prologue::_station_name(int i) const {
    if (i < 0 || i >= int(STATIONS.size())) return {};
    return _s.i18n.ts(std::string("prologue.radio.st.") + STATIONS[size_t(i)].id);
}

// While the radio is off the request is dropped rather than stored for the next station.
void Prologue::_radio_volume(double v) {
    if (_radio && station_i >= 0) _radio->set_user_volume(v);
}

// A negative i switches the radio off. _st_last then keeps the previous station, both for the
// indicator's icon and for switching on again.
void Prologue::_set_station(int i, bool silent) {
    station_i = i;
    if (i >= 0) _st_last = i;
    // Makes the end callback of a line from the previous station stale: a line started under token
    // 4 finds 5 here and returns without touching _air_busy or _news_t.
    ++_air_tok;
    _air_busy = false;
    if (_sys) _sys->air_clear();
    _news_t = silent ? 1.2 : 0.9;
    // Off has no row of its own, so the last station's row supplies the icon; _st_last must
    // therefore be a valid index.
    const Station& st = STATIONS[size_t(i >= 0 ? i : _st_last)];
    if (_sys)
        _sys->radio_indicator(
            st.icon,
            i >= 0 ? _station_name(i) + " " + st.freq : _s.i18n.ts("prologue.radio.offShort"),
            i >= 0);
    if (!silent && _s.i18n.has("prologue.radio.onToast"))
        _toast("prologue.radio.onToast", "info",
               {{"st", i >= 0 ? _station_name(i) : _s.i18n.ts("prologue.radio.off")}});
    if (_radio) _radio->set_station(i >= 0 ? st.id : "");
}

void Prologue::_radio_step(double dt) {
    const int n = int(STATIONS.size());
    // R toggles, T and ] step forward, [ steps back. From off, all of them return to _st_last
    // instead of stepping. Backwards adds n - 1 so the remainder stays positive: from station 0 of
    // 3, (0 + 2) % 3 = 2.
    if (_latch.pressed("KeyR"))
        _set_station(station_i >= 0 ? -1 : _st_last, false);
    else if (_latch.pressed("KeyT") || _latch.pressed("BracketRight"))
        _set_station(station_i >= 0 ? (station_i + 1) % n : _st_last, false);
    else if (_latch.pressed("BracketLeft"))
        _set_station(station_i >= 0 ? (station_i + n - 1) % n : _st_last, false);
    // The countdown stands still while a line is on air, so the pause runs from the end of one
    // line to the start of the next.
    if (station_i < 0 || _air_busy || !_sys) return;
    const Station& st = STATIONS[size_t(station_i)];
    if (!st.list) return;
    _news_t -= dt;
    if (_news_t > 0) return;
    const std::string line = _next_line(st.list);
    // Without lines the station tries again in 5 s instead of looking the list up on each step.
    if (line.empty()) {
        _news_t = 5.0;
        return;
    }
    // Set before air_say, so that its callback has the last word on the flag however soon it runs.
    _air_busy = true;
    const int tok = _air_tok;
    // The callback may run after the prologue is gone, so it holds a weak reference and checks it
    // before the token.
    engine::WeakRef<Prologue> self(this);
    const double p0 = st.pause0, p1 = st.pause1;
    _sys->air_say(st.icon, line, [self, tok, p0, p1] {
        Prologue* p = self.get();
        if (!p || p->_air_tok != tok) return;
        p->_air_busy = false;
        p->_news_t = p->_s.app.rng().range(p0, p1);
    });
}

// Draws from a shuffled bag of indices kept per key: each line is used once before the bag is
// refilled, and stations don't disturb each other's order. A line can repeat only across a refill.
std::string Prologue::_next_line(const std::string& key) {
    const std::vector<std::string> lines = _s.i18n.t_list(key);
    if (lines.empty()) return {};
    std::vector<int>& bag = _bag[key];
    if (bag.empty()) {
        for (int i = 0; i < int(lines.size()); ++i) bag.push_back(i);
        // Fisher-Yates shuffle: each place from the end down swaps with a random place at or below
        // it.
        for (size_t i = bag.size(); i > 1; --i)
            std::swap(bag[i - 1], bag[size_t(_s.app.rng().range_int(0, int(i) - 1))]);
    }
    // The list is read afresh on each call while the bag persists, so an index may exceed a list
    // that has become shorter; the remainder keeps it in range (7 of 5 lines gives 2).
    const int i = bag.back();
    bag.pop_back();
    return lines[size_t(i) % lines.size()];
}

// Starts a first call or a repeat after a decline. It plays the opening ring itself, since _phone
// sounds only when a later interval is crossed, and lowers the radio; declining, missing or
// finishing the call raises it again.
void Prologue::_ring(bool recall) {
    call.state = "ring";
    call.t = 0;
    SoundOptions o;
    o.vol = 0.6;
    _s.audio.play("phoneRing", o);
    if (recall) {
        if (HUD* hud = _s.game.get<HUD>(Slot::hud))
            hud->say(_s.i18n.ts("prologue.call.ringAgain"), _s.i18n.ts("prologue.who.hobo"));
        events.push_back("prologue.call.ringAgain");
    } else {
        const std::string text =
            _s.i18n.ts("prologue.call.who") + " " + _s.i18n.ts("prologue.call.calling");
        if (HUD* hud = _s.game.get<HUD>(Slot::hud)) hud->toast(text, "warn");
        events.push_back("prologue.call.calling");
    }
    if (HUD* hud = _s.game.get<HUD>(Slot::hud))
        hud->hint(_s.i18n.ts("prologue.call.ring") + "  E — " + _s.i18n.ts("prologue.call.answer") +
                      " · Q — " + _s.i18n.ts("prologue.call.btnDecline"),
                  12.0);
    _radio_volume(0.25);
}

// Runs the call as a state machine: "none" to "ring", then "talk" and "over" if answered, "recall"
// and back to "ring" after the first decline, "gaveup" after the second, "missed" if left ringing.
// The last three end states have no branch here, so they hold.
void Prologue::_phone(double dt) {
    PhoneCall& c = call;
    if (c.state == "none") {
        // A negative `at` means no time has been drawn yet; the draw happens once and is then
        // compared with drive_t.
        if (c.at < 0) c.at = _s.app.rng().range(30.0, 60.0);
        if (drive_t > c.at) _ring(false);
    } else if (c.state == "recall") {
        if (drive_t > c.at) _ring(true);
    } else if (c.state == "ring") {
        // Comparing whole intervals before and after the step gives one ring per crossing at any
        // frame rate: 1.39 to 1.41 s goes from 0 to 1 and rings.
        const int before = int(c.t / RING_EVERY);
        c.t += dt;
        if (int(c.t / RING_EVERY) > before) {
            SoundOptions o;
            o.vol = 0.6;
            _s.audio.play("phoneRing", o);
        }
        if (_latch.pressed("KeyE")) {
            c.state = "talk";
            c.t = 0;
            c.line = -1;
            c.lines.clear();
            if (declines > 0) c.lines.push_back({true, _s.i18n.ts("prologue.call.afterDecline")});
            const auto answers = _s.i18n.t_list("prologue.call.answerLines");
            if (!answers.empty())
                c.lines.push_back(
                    {true, answers[size_t(_s.app.rng().range_int(0, int(answers.size()) - 1))]});
            const engine::json vars = {{"color", _s.i18n.ts("colors." + _s.game.order.color)}};
            // A line may open with a one-letter speaker mark and a bar: "C|" is the caller,
            // another letter the driver. The mark is cut off; a line without one is the driver's.
            for (std::string l : _s.i18n.t_list("prologue.call.lines", vars)) {
                bool caller = false;
                if (l.size() >= 2 && l[1] == '|') {
                    caller = l[0] == 'C';
                    l = l.substr(2);
                }
                c.lines.push_back({caller, l});
            }
        } else if (_latch.pressed("KeyQ") || _latch.pressed("Backspace")) {
            // The first decline schedules a repeat RECALL_AFTER seconds of drive time later; the
            // second ends the matter and counts as an ignored call.
            ++declines;
            _s.audio.play("click");
            _radio_volume(1.0);
            if (declines >= 2) {
                c.state = "gaveup";
                _s.game.stats.add("ignoredCalls");
                _toast("prologue.call.gaveUp", "bad");
            } else {
                c.state = "recall";
                c.at = drive_t + RECALL_AFTER;
                _toast("prologue.call.declined", "warn");
            }
        } else if (c.t > RING_OUT) {
            c.state = "missed";
            _toast("prologue.call.missed", "bad");
            _s.game.after(this, 4.0, [this] { _toast("prologue.call.sms", "bad"); });
            _radio_volume(1.0);
        }
    } else if (c.state == "talk") {
        c.t += dt;
        // Time alone picks the line. With 4 lines, 12 s gives index 4, which ends the call; an
        // empty list ends it on the first step.
        const int line = int(c.t / LINE_SECS);
        if (line == c.line) return;
        c.line = line;
        if (line >= int(c.lines.size())) {
            c.state = "over";
            _radio_volume(1.0);
            return;
        }
        const auto& [caller, text] = c.lines[size_t(line)];
        const std::string who = _s.i18n.ts(caller ? "prologue.call.who" : "prologue.who.hobo");
        size_t from = 0;
        // Bars inside the text split it into separate bubbles of one group. At the last piece
        // `bar` is npos, and substr stops at the end of the text. Without a HUD the loop is
        // skipped, but the event is still recorded.
        HUD* hud = _s.game.get<HUD>(Slot::hud);
        while (hud) {
            const size_t bar = text.find('|', from);
            hud->say_grouped(text.substr(from, bar - from), who, "call");
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        events.push_back("prologue.call.line");
    }
}

}  // namespace game
