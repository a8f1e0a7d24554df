// The prologue's crashes and respawns: the message and remark, the props thrown out of the
// bed, the roll-over, and the truck put back on the road in place or at the checkpoint.
#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/services.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/pro_extras.h"
#include "game/prologue/prologue.h"
#include "game/prologue/truck_systems.h"
#include "game/ui/hud.h"

namespace game {

// Turns a crash kind into its consequences and later puts the truck back on the road. The crash
// handler reports the crash, throws random props out of the bed and adds them to the lost count,
// then schedules the respawn by kind: "light" and "heavy" tip the truck over and resume in place,
// "critical" and "river" go back to the checkpoint. Any other kind throws one prop and leaves the
// truck driving. The respawn does its work behind the black fade, resetting the drive state and
// the systems that follow it.
void Prologue::_on_crash(const std::string& kind) {
    if (!_truck) return;
    DriveTruck& tr = *_truck;
    engine::Rng& rng = _s.app.rng();
    tr.m.crashes.push_back(kind);
    SoundOptions o;
    o.pos = tr.global_position();
    o.vol = 12.0;
    _s.audio.play("crash", o);
    const std::string text =
        _s.i18n.ts("prologue.crash.title") + ": " + _s.i18n.ts("prologue.crash." + kind);
    if (HUD* hud = _s.game.get<HUD>(Slot::hud))
        hud->toast(text, "bad");
    else
        _s.game.toast(text, "bad");
    events.push_back("prologue.crash." + kind);
    if (auto lines = _s.i18n.t_list("prologue.quip.crash"); !lines.empty()) {
        const std::string line = _s.i18n.ts("prologue.who.hobo") + ": " +
                                 lines[size_t(rng.range_int(0, int(lines.size()) - 1))];
        // The line is captured by value because it is spoken 1.2 s after this call has returned.
        _s.game.after(this, 1.2, [this, line] {
            if (HUD* hud = _s.game.get<HUD>(Slot::hud)) hud->say(line);
        });
    }
    const float yaw = tr.m.st.heading;
    const glm::vec3 left(std::cos(yaw), 0, -std::sin(yaw));
    const glm::vec3 side = rng.chance(0.5) ? left : -left;
    int n = 1;
    if (kind == "light")
        n = rng.range_int(1, 2);
    else if (kind == "heavy")
        n = rng.range_int(3, 5);
    else if (kind == "critical")
        n = 2;
    else if (kind == "river")
        n = 99;
    // Eject from the back of the list first, so the indices ahead stay valid.
    std::vector<size_t> order(tr.riding().size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A shuffle cut to its first n entries picks distinct props at random, so none is ejected
    // twice.
    for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[size_t(rng.range_int(0, int(i) - 1))]);
    order.resize(std::min(order.size(), size_t(n)));
    std::sort(order.rbegin(), order.rend());
    const glm::vec3 fwd(std::sin(yaw), 0, std::cos(yaw));
    for (size_t i : order) {
        // Props fly to the side the truck tips to and keep 0.6 of its speed: at 20 they move
        // forward at 12.
        const glm::vec3 v = side * float(rng.range(3.0, 6.0)) +
                            glm::vec3(0, float(rng.range(2.0, 4.0)), 0) + fwd * tr.m.st.v * 0.6f;
        tr.eject(i, v, rng);
    }
    const int thrown = int(order.size());
    lost += thrown;
    if (thrown > 0) _toast("prologue.crash.lost", "bad", {{"n", thrown}});
    if (kind == "light" || kind == "heavy") {
        if (kind == "heavy") fine("rollover", 500);
        tr.m.st.topple = 0.01f;
        tr.m.st.topple_dir = side.x + 0.001f < 0 ? -1.0f : 1.0f;
        _sys->set_blinker("hazard");
        _topple_from = 0.01;
        _topple_target = kind == "light" ? 1.0 : 5.0;
        _topple_dur = kind == "light" ? 0.7 : 1.3;
        _topple_t = 0;
        _s.game.add_ticker(this, [this](double dt) {
            if (!_truck || _topple_dur <= 0) return false;
            _topple_t = std::min(_topple_dur, _topple_t + dt);
            // Cubic ease-out, fast at first: halfway through, k is 0.875, so a light crash already
            // stands at about 0.88 of its 1.0.
            const double k = 1.0 - std::pow(1.0 - _topple_t / _topple_dur, 3.0);
            _truck->m.st.topple = float(_topple_from + (_topple_target - _topple_from) * k);
            return _topple_t < _topple_dur;
        });
        _s.game.after(this, 2.6, [this] { _respawn(false); });
    } else if (kind == "critical" || kind == "river") {
        _s.game.after(this, 1.0, [this] { _respawn(true); });
    }
}

void Prologue::_respawn(bool at_checkpoint) {
    fade_target = 1.0;
    _s.game.after(this, 0.5, [this, at_checkpoint] {
        if (!_truck) return;
        // Zero ends the topple ticker, which would otherwise write over the topple cleared below.
        _topple_dur = 0;
        DriveState& st = _truck->m.st;
        // Read after the half second of fading, so an in-place respawn uses the truck's latest
        // distance along the road.
        const float s = at_checkpoint ? cp_s : s_now;
        const glm::vec2 pos = _road.lane_pos(s, 1.75f);
        const float y = at_checkpoint ? _road.height(s) + 2.0f : st.y + 1.0f;
        _truck->place(pos, _road.yaw_at(s, true));
        // Set after the placing, from a height worked out before it, so the truck drops from
        // slightly above.
        st.y = y;
        st.v = st.vl = st.steer = st.topple = 0;
        st.bounce_y = 0;
        if (at_checkpoint) {
            st.hp = 60;
            _toast("prologue.drive.respawn", "info");
        }
        _sys->on_respawn();
        if (_extras) _extras->on_respawn();
        // Keeps the tracked distance in step with a jump back to the checkpoint.
        s_now = s;
        _river_fired = false;
        fade_target = 0.0;
    });
}

}  // namespace game
