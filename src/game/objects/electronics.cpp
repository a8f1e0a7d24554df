/*
 * Simulates four kitchen appliances that act on their surroundings through sounds, effects, props
 * and the fire system. The toaster and the stove change state in interact and advance in update,
 * which does nothing while they are off. The fridge has no loop of its own: link puts callbacks
 * into its door, and the beer count is worked out afresh on each request. The smoke detector is
 * driven from outside through set_on. Each _init_fixture reads the record and finds the nodes, so
 * it must run before the rest.
 */
#include "game/objects/electronics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/scene/node3d.h"
#include "game/audio/audio.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/props/prop.h"
#include "game/systems/fire_system.h"

namespace game {

namespace {

// Builds the options of a sound: takes the extras by value and adds the position, overwriting a
// "pos" already among them.
engine::json at(const glm::vec3& p, engine::json extra = engine::json::object()) {
    extra["pos"] = {p.x, p.y, p.z};
    return extra;
}

}  // namespace

// Toaster.

void Toaster::_init_fixture() {
    pos = V("pos");
    _group = _n3(N("group"));
    _lever = _n3(N("lever"));
    _led = N("led");
    for (engine::Node* n : NL("toasts"))
        if (auto* t3 = _n3(n)) _toasts.push_back(t3);
    // The rest height is stored once, and both switch methods set the lever from it, so repeated
    // use cannot make it drift: from 1.00 it goes to 0.91 and back to 1.00.
    if (_lever) _lever_y0 = _lever->position().y;
}

std::vector<PromptEntry> Toaster::get_prompt() {
    if (broken) return {P("", t("prompt.toasterBroken"))};
    return {P("E", t(on ? "prompt.toasterOff" : "prompt.toasterOn"))};
}

bool Toaster::interact(const std::string& kind) {
    if (kind != "use" || broken) return false;
    if (on)
        turn_off();
    else
        turn_on();
    return true;
}

engine::json Toaster::state_json() const {
    return {{"on", on},           {"timer", timer},
            {"smoking", smoking}, {"fire_started", fire_started},
            {"broken", broken},   {"hp", hp}};
}

void Toaster::turn_on() {
    on = true;
    timer = 0.0;
    // A new run may announce its smoke again; fire_started is not cleared here, so it carries over
    // from an earlier run.
    _smoke_told = false;
    if (_lever) {
        glm::vec3 p = _lever->position();
        _lever->set_position({p.x, _lever_y0 - 0.09f, p.z});
    }
    _set_mat(_led, "ledRed");
    for (engine::Node3D* t3 : _toasts) t3->set_position(t3->position() - glm::vec3(0, 0.07f, 0));
    SoundOptions o;
    o.pos = pos;
    o.interval = 480;
    o.vol = 0.2;
    // Stops a loop still held from an earlier call before its handle is replaced.
    _stop(_ticks);
    _ticks = _loop("ticks", o);
    snd("click", at(pos));
    _emit("toaster:on");
}

void Toaster::turn_off(bool pop) {
    on = false;
    if (_lever) {
        glm::vec3 p = _lever->position();
        _lever->set_position({p.x, _lever_y0, p.z});
    }
    _set_mat(_led, "bulbOff");
    _stop(_ticks);
    // Once a fire has started, or when on_hit passes false, the slices stay visible in the toaster
    // and no toast props appear.
    if (pop && !fire_started) {
        snd("pop", at(pos));
        snd("ding", at(pos));
        for (engine::Node3D* t3 : _toasts) t3->set_visible(false);
        if (props) {
            for (float dx : {-0.03f, 0.03f}) {
                PropSpawnOpts so;
                so.velocity =
                    glm::vec3(float(_rng().range(-0.4, 0.4)), 3.2f, float(_rng().range(0.2, 0.8)));
                if (Prop::spawn(*props, "toast", pos + glm::vec3(dx, 0.2f, 0), so))
                    ++toasts_spawned;
            }
        } else {
            toasts_spawned += 2;  // no prop environment (tests, tools): counted only
        }
        if (smoking) _say("jokes.toastBurnt");
    }
    // Cleared only after the burnt toast line above has read it.
    smoking = false;
    _emit("toaster:off");
}

void Toaster::on_hit(double damage, const glm::vec3& /*dir*/, const glm::vec3& point,
                     const std::string& /*kind*/) {
    // NaN has to be kept out: it would turn hp into NaN, the test hp > 0.0 would fail, and the
    // toaster would break at once.
    if (broken || !std::isfinite(damage) || damage <= 0.0) return;
    hp -= damage;
    snd("impact",
        at(engine::is_finite(point) ? point : pos, {{"material", "metal"}, {"strength", 5}}));
    if (hp > 0.0) return;
    broken = true;
    if (FX* fx = _fx()) fx->sparks(pos, 25);
    snd("spark", at(pos));
    if (_group) {
        _group->set_rotation(_group->rotation() * glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
        _group->set_position(_group->position() - glm::vec3(0, 0.02f, 0));
    }
    if (on) {
        // The toaster is switched off without popping, which ends its ticking and its updates;
        // from here the fire system alone carries the fire.
        turn_off(false);
        if (FireSystem* fire = _fire()) fire->ignite(pos, 0.7);
        fire_started = true;
    }
    _broken("toaster");
}

void Toaster::update(double dt) {
    // A NaN step would stick in timer, and every later threshold test would then be false.
    if (!on || !std::isfinite(dt) || dt <= 0.0) return;
    timer += dt;
    // timer counts seconds since switching on: past 30 this branch runs once and smoking stays set
    // until turn_off, and past 40 the fire branch follows.
    if (timer > SMOKE_AT && !_smoke_told) {
        _smoke_told = true;
        smoking = true;
        _emit("toaster:smoke");
        _toast("notify.toasterSmoke", "bad");
    }
    FX* fx = _fx();
    // The chance grows with the step, so the amount of smoke hardly depends on the frame rate: at
    // 0.02 s it is 0.16 per step, about eight puffs a second.
    if (smoking && fx && _rng().chance(8.0 * dt))
        fx->smoke(pos + glm::vec3(0, 0.12f, 0), 1.0f, true);
    if (timer > FIRE_AT && !fire_started) {
        fire_started = true;
        if (FireSystem* fire = _fire()) fire->ignite(pos, 0.6);
        snd("ignite", at(pos));
        _toast("notify.fire", "bad");
        _emit("toaster:fire");
    }
    if (fire_started) {
        if (fx && _rng().chance(20.0 * dt)) fx->flame(pos + glm::vec3(0, 0.1f, 0), 0.7f);
        if (FireSystem* fire = _fire()) fire->heat_at(pos, dt);
    }
}

// Fridge.

void Fridge::_init_fixture() {
    pos = V("pos");
    const engine::json& b = engine::js::obj(d, "box");
    _lo = {float(engine::js::num(b, "x0", 0)), float(engine::js::num(b, "y0", 0)),
           float(engine::js::num(b, "z0", 0))};
    _hi = {float(engine::js::num(b, "x1", 0)), float(engine::js::num(b, "y1", 0)),
           float(engine::js::num(b, "z1", 0))};
    // One bad coordinate collapses the whole box to the origin. The x and y tests are strict, so
    // such a box holds nothing, and the same goes for a record without a box.
    if (!engine::is_finite(_lo) || !engine::is_finite(_hi)) _lo = _hi = glm::vec3(0.0f);
}

void Fridge::link() {
    if (Game* g = _game()) link(*g);
}

void Fridge::link(Game& game) {
    std::string ref = engine::js::str(engine::js::obj(d, "door"), "ref");
    Fixture* f = ref.empty() ? nullptr : game.fixture(ref);
    auto* lend = dynamic_cast<LendableDoor*>(f);
    if (!lend) {
        // Only a door that is named but unusable is logged; a record naming none is accepted
        // quietly.
        if (!ref.empty()) log_warn("fridge", "door %s cannot be taken over", ref.c_str());
        return;
    }
    door = f;
    // The door keeps these callbacks and may outlive the fridge, so they hold it weakly. Once it
    // is gone the prompt list is empty and opening does nothing more.
    engine::WeakRef<Fridge> self(this);
    lend->lend(
        [self, lend]() -> std::vector<PromptEntry> {
            Fridge* fr = self.get();
            return fr ? fr->door_prompt(lend->door_open()) : std::vector<PromptEntry>{};
        },
        [self] {
            if (Fridge* fr = self.get()) fr->on_door_open();
        });
}

std::vector<PromptEntry> Fridge::door_prompt(bool open) const {
    return {P("E", t(open ? "prompt.closeFridge" : "prompt.openFridge"))};
}

void Fridge::on_door_open() {
    snd("impact", at(pos, {{"material", "fabric"}, {"strength", 3}}));
    _emit("fridge:open");
}

bool Fridge::inside(const glm::vec3& p) const {
    // The slack applies on the +z side only: with z1 at 1.0, a prop at 1.04 still counts and one
    // at 1.05 does not.
    return p.x > _lo.x && p.x < _hi.x && p.y > _lo.y && p.y < _hi.y && p.z > _lo.z &&
           p.z < _hi.z + FRONT_SLACK;
}

int Fridge::beers_inside() const {
    Game* g = _game();
    if (!g) return 0;
    int n = 0;
    for (const PropRef& ref : g->live_props()) {
        Prop* p = ref.as<Prop>();
        if (p && p->def().is_drink() && !p->destroyed() && inside(p->pos())) ++n;
    }
    return n;
}

// Stove.

void Stove::_init_fixture() {
    pos = V("pos");
    _burners = NL("burners");
}

std::vector<PromptEntry> Stove::get_prompt() {
    return {P("E", t(on ? "prompt.stoveOff" : "prompt.stoveOn"))};
}

bool Stove::interact(const std::string& kind) {
    if (kind != "use") return false;
    on = !on;
    for (engine::Node* b : _burners) _set_mat(b, on ? "burnerOn" : "darkMetal");
    snd("click", at(pos));
    if (on) {
        SoundOptions o;
        o.pos = pos;
        o.freq = 90;
        o.vol = 0.05;
        _stop(_hum);
        _hum = _loop("hum", o);
    } else {
        _stop(_hum);
        // Switching off drops the partial interval, so the next run waits a full half second
        // before its first check.
        _heat_t = 0.0;
    }
    return true;
}

void Stove::update(double dt) {
    if (!on || !std::isfinite(dt) || dt <= 0.0) return;
    _heat_t += dt;
    if (_heat_t < 0.5) return;
    // Restarts from zero instead of keeping the remainder, so the interval is rounded up to whole
    // steps: with steps of 0.2 s the check runs every 0.6 s.
    _heat_t = 0.0;
    Game* g = _game();
    if (!g) return;
    for (const PropRef& ref : g->live_props()) {
        Prop* p = ref.as<Prop>();
        // Props that are held, charred, removed or already burning are skipped, so a burning one
        // is not lit again.
        if (!p || !p->def().flammable || p->held || p->charred || p->removed || p->burning > 0.0)
            continue;
        glm::vec3 q = p->pos();
        if (std::abs(q.x - pos.x) > 0.32f || std::abs(q.z - pos.z) > 0.32f) continue;
        // Height is measured from the hob's centre: with pos.y at 0.9, props from 0.85 to 1.5
        // qualify.
        if (q.y < pos.y - 0.05f || q.y > pos.y + 0.6f) continue;
        // Drawn separately for each prop at each check, so a prop left on the hob catches fire
        // after about four checks on average.
        if (!_rng().chance(0.25)) continue;
        p->ignite();
        if (FireSystem* fire = _fire()) fire->ignite(pos, 0.35);
        _toast("notify.fire", "bad");
    }
}

// Smoke detector.

void SmokeDetector::_init_fixture() {
    pos = V("pos");
    _led = N("led");
}

void SmokeDetector::set_on(bool on) {
    // Acts only on a change, so repeated calls with the same value neither start a second alarm
    // loop nor touch the LED.
    if (on == _sounding) return;
    _sounding = on;
    if (on) {
        SoundOptions o;
        o.pos = pos;
        o.vol = 0.22;
        _alarm = _loop("alarm", o);
        _set_mat(_led, "ledRed");
    } else {
        _stop(_alarm);
        _set_mat(_led, "ledGreen");
    }
}

}  // namespace game
