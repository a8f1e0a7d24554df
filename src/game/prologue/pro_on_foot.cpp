/*
 * Lets the player leave the truck and act around it, with `active` telling which of the two states
 * holds. exit() frees the cargo and halts the truck; enter() reverses this and settles what rides
 * and what stays behind. While active, the player's position is matched against the circles from
 * spots(), and prompts() and use() branch on the same spot kind, so a kind added to one needs its
 * twin in the other. update() steps the siphon game, the roadside relief and the lane warning, and
 * draws the panel last so that it shows their result. setup() has to come first, because spots
 * refer to stations and cars by their index in the lists it fills.
 */
#include "game/prologue/pro_on_foot.h"
#include "game/prologue/pro_extras.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "game/audio/audio.h"
#include "game/audio/sound_handle.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/services.h"
#include "game/core/settings.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/pro_foot_layer.h"
#include "game/prologue/prologue.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/truck_systems.h"
#include "game/props/prop.h"
#include "game/ui/hud.h"
#include "game/world/truck_doors.h"

namespace game {

using engine::json;

// Keeps references only, so the services, physics world and prologue must outlive this object.
// `player` may be null: the code tests it before each use.
ProOnFoot::ProOnFoot(Services& s, engine::physics::PhysicsWorld& physics, Prologue& pro,
                     Player* player)
    : _s(s), _physics(physics), _pro(pro), _player(player) {}

ProOnFoot::~ProOnFoot() = default;

// Copies the records into own lists because a car's fuel and guarded flag change during play. It
// appends, so a second call would double the stations and cars.
void ProOnFoot::setup(const PrologueData& data, engine::Node3D* world) {
    for (const StationRecord& r : data.stations) {
        StationSite site;
        site.kind = r.kind;
        site.o = r.F.o;
        // A station without a shop or toilet is still stored, with the optional left empty:
        // spots() skips it there, and the list index stays that of `data.stations`.
        if (r.vendor) site.vendor = StationSite::Vendor{r.vendor->pos, r.vendor->ask};
        if (r.toilet) site.toilet = StationSite::Toilet{r.toilet->pos, r.toilet->door};
        site.door_center = r.door_center;
        stations.push_back(site);
    }
    for (const ParkedCarRecord& r : data.parked) {
        ParkedCar car;
        car.pos = r.pos;
        car.cap = r.cap;
        car.fuel = std::clamp(double(r.fuel), 0.0, 1.0);
        car.owner = r.owner;
        cars.push_back(car);
        // Without a world only the boxes are skipped; the car can still be siphoned.
        if (world) _build_car(*world, r.pos, r.L, r.W, r.H, r.yaw, r.rotz, r.wreck, r.cap);
    }
    // Later sums such as `CAN_CAP - canister` rely on the canister starting within 0 to 20 litres.
    canister = std::clamp(_pro.canister, 0.0, CAN_CAP);
    if (!_layer) _layer = _pro.make_child<ProFootLayer>(_s.ui);
}

// The silent refusals come first, so a toast appears only when speed or height is the one thing in
// the way.
bool ProOnFoot::can_exit() {
    DriveTruck* tr = _pro.truck();
    if (!tr || _pro.phase != "drive" || active || tr->m.st.topple > 0.01f) return false;
    // Keeps one press from getting in and straight out again: after an entry at 10.0 s, leaving is
    // refused until 10.6 s.
    if (_s.game.time - _enter_t < REENTER_SECS) return false;
    if (std::abs(tr->m.st.v) > EXIT_SPEED) {
        _toast("prologue.foot.stopFirst", "bad");
        return false;
    }
    if (tr->m.st.y > BRIDGE_Y) {
        _toast("prologue.foot.bridge", "bad");
        return false;
    }
    return true;
}

bool ProOnFoot::try_exit() {
    if (!can_exit()) return false;
    exit();
    return true;
}

// Makes no checks beyond the truck's existence; try_exit() is the way in that respects can_exit().
void ProOnFoot::exit() {
    DriveTruck* tr = _pro.truck();
    if (!tr) return;
    active = true;
    stand_t = 0;
    if (hooks.stop_pump) hooks.stop_pump();
    // The cargo lies loose in the bed while the truck stands.
    for (const RidingRecord& rec : tr->unlock_all()) {
        // A prop may be gone since it was locked, so its reference is resolved again and may be
        // null.
        Prop* p = rec.p.get();
        if (!p) continue;
        // The saved collision layer and mask go back before the prop is unfixed, so it already
        // collides when it begins to move.
        _physics.set_collision(p->body(), rec.layer, rec.mask);
        p->set_fixed(false);
    }
    tr->m.st.active = false;
    // Both speeds are cleared, not just the forward one, so nothing of the old motion is left when
    // the truck becomes active again.
    tr->m.st.v = 0;
    tr->m.st.vl = 0;
    if (_player) {
        _player->driving = false;
        _player->cinematic_hide = false;
        _player->target.reset();
        // The door point gives x and z only; the height is the truck's own plus 5 cm, so the
        // player starts just above the ground the truck stands on.
        const glm::vec3 door = _pro.cab_door();
        // Facing out of the truck's left side.
        _player->teleport({door.x, tr->m.st.y + 0.05f, door.z},
                          tr->m.st.heading - engine::pi<float> / 2);
        _player->pitch = -0.08f;
        if (PlayerCamera* cam = _player->camera())
            cam->fov_deg = float(_s.settings.number("fov", 75.0));
    }
    if (TruckDoors* d = tr->doors()) d->swing(1);
    _hint("prologue.foot.hint", 9.0);
}

// `forced` skips the full-hands refusal, the toast about props left outside, the doors and the
// sounds; the cargo is locked and counted either way.
void ProOnFoot::enter(bool forced) {
    DriveTruck* tr = _pro.truck();
    if (!tr) return;
    if (!forced && _player && _player->held()) {
        _toast("prologue.load.handsFull", "bad");
        return;
    }
    // Comes before the cargo loop, so a prop still in hand on a forced entry is let go first and
    // then judged by where it is.
    if (_player) _player->release_held(false);
    // update() does nothing once `active` is false, so the shop, the siphon bar and the looping
    // sound must be ended here or they would stay on.
    close_shop();
    end_siphon();
    _stop_pee();
    if (hooks.stop_pump) hooks.stop_pump();
    std::vector<Prop*> in;
    int outside = 0;
    for (const auto& ref : _pro.cargo) {
        Prop* p = ref.get();
        // Destroyed props count neither as riding nor as left behind.
        if (!p || p->destroyed()) continue;
        if (tr->in_bed(p->pos()))
            in.push_back(p);
        else
            ++outside;
    }
    tr->lock_cargo(in);
    // `left_behind` is the present total, not a running sum. With 2 outside before and 3 now, the
    // toast says 1; if one was fetched back, 2 becomes 1, `grew` is -1 and no toast appears.
    const int grew = outside - _pro.left_behind;
    _pro.left_behind = outside;
    if (grew > 0 && !forced) _toast("prologue.foot.leftOut", "bad", {{"n", grew}});
    active = false;
    _enter_t = _s.game.time;
    if (_player) {
        _player->driving = true;
        _player->cinematic_hide = true;
        _player->target.reset();
    }
    tr->m.st.active = true;
    if (_layer) _layer->show_status("");
    if (forced) return;
    if (TruckDoors* d = tr->doors()) {
        if (d->is_open()) d->set_loading(false, true);
        d->swing(1);
    }
    _later(1.1, [this] { _sound("truck/seatbelt", std::nullopt, 0.7); });
    _later(1.5, [this] {
        // The player can be out again after 0.6 s, before this timer fires, so the state and the
        // truck are checked once more to avoid an engine start with nobody inside.
        if (!active && _pro.truck())
            _sound("truck/eng_start", _pro.truck()->global_position(), 0.9);
    });
}

void ProOnFoot::note_entry() {
    _enter_t = _s.game.time;
}

// Ends what runs on foot but leaves the cargo and the flags of truck and player as they are; only
// enter() puts those back to driving.
void ProOnFoot::dispose() {
    close_shop();
    end_siphon();
    _stop_pee();
    if (_layer) _layer->show_status("");
    active = false;
}

// Points lie in the ground plane as (x, z). With the truck at (10, 50) and heading 0, forward is
// (0, 1) and right is (-1, 0), which puts "inspect" at (10, 53.4), "cargo" at (10, 46) and "cap"
// at (8.6, 50.6). Without a truck the list is empty, stations and cars included.
std::vector<FootSpot> ProOnFoot::spots() const {
    std::vector<FootSpot> out;
    DriveTruck* tr = _pro.truck();
    if (!tr) return out;
    const float yaw = tr->m.st.heading;
    const glm::vec2 at = tr->m.st.pos, fwd(std::sin(yaw), std::cos(yaw)),
                    right(-std::cos(yaw), std::sin(yaw));
    const glm::vec3 door = _pro.cab_door();
    out.push_back({"enter", {door.x, door.z}, 2.0f});
    out.push_back({"inspect", at + 3.4f * fwd, 1.8f});
    if (tr->doors()) out.push_back({"cargo", at - 4.0f * fwd, 1.6f});
    out.push_back({"cap", at + 0.6f * fwd + 1.4f * right, 1.3f});
    for (size_t i = 0; i < hooks.pump_pos.size(); ++i)
        out.push_back({"pump", {hooks.pump_pos[i].x, hooks.pump_pos[i].z}, 1.7f, int(i)});
    // `o` is the index in `stations`, not a count of the shops, because use() hands it to
    // open_shop() unchanged.
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[i].vendor)
            out.push_back(
                {"shop", {stations[i].vendor->ask.x, stations[i].vendor->ask.z}, 2.4f, int(i)});
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[i].toilet)
            out.push_back(
                {"toilet", {stations[i].toilet->door.x, stations[i].toilet->door.z}, 1.8f, int(i)});
    for (size_t i = 0; i < cars.size(); ++i)
        out.push_back({"car", {cars[i].cap.x, cars[i].cap.z}, 1.4f, int(i)});
    return out;
}

std::optional<FootSpot> ProOnFoot::spot_at(const glm::vec3& p) const {
    std::optional<FootSpot> best;
    float best_d = 0;
    // At an equal distance the earlier spot wins: only a strictly nearer one replaces it.
    for (const FootSpot& s : spots()) {
        // Distance to the centre decides, whatever the radius: standing 1.9 m from a spot of
        // radius 2.0 and 1.2 m from one of radius 1.4 picks the second. Height plays no part.
        const float d = glm::length(glm::vec2(p.x, p.z) - s.p);
        if (d <= s.r && (!best || d < best_d)) best = s, best_d = d;
    }
    return best;
}

std::vector<PromptEntry> ProOnFoot::prompts() {
    if (!active) return {};
    // A running siphon game hides the other prompts, just as use() sends its presses to the
    // marker.
    if (game) return {{"E", _s.i18n.ts("prologue.siphon.now")}};
    const auto spot = spot_at(_me());
    if (!spot) return {};
    const std::string& k = spot->kind;
    if (k == "enter") return {{"E", _s.i18n.ts("prologue.foot.enter")}};
    if (k == "inspect") return {{"E", _s.i18n.ts("prologue.foot.inspect")}};
    if (k == "cargo") {
        TruckDoors* d = _pro.truck() ? _pro.truck()->doors() : nullptr;
        return {{"E", _s.i18n.ts(d && d->is_open() ? "prologue.foot.closeCargo"
                                                   : "prologue.foot.openCargo")}};
    }
    if (k == "cap") {
        if (canister > 0.0)
            return {{"E", _s.i18n.ts("prologue.foot.pour", {{"n", std::lround(canister)}})}};
        // With an empty canister there is nothing to pour, so the entry has no key and only reads
        // out the tank; use() returns false in the same case.
        return {{"", _s.i18n.ts("prologue.foot.tank", {{"p", std::lround(_fuel() * 100)}})}};
    }
    if (k == "pump")
        return hooks.pump_prompts ? hooks.pump_prompts(spot->o) : std::vector<PromptEntry>{};
    if (k == "shop")
        return {{"E", _s.i18n.ts(shop_open >= 0 ? "prologue.shop.close" : "prologue.shop.buy")}};
    if (k == "toilet") return {{"E", _s.i18n.ts("prologue.foot.toilet")}};
    if (k == "car") {
        const ParkedCar& c = cars[size_t(spot->o)];
        if (c.guarded) return {{"", _s.i18n.ts("prologue.siphon.guarded")}};
        // The same 0.02 limit as in start_siphon(), so the prompt offers a start only where the
        // fuel allows one.
        if (c.fuel > 0.02)
            return {{"E", _s.i18n.ts("prologue.siphon.start",
                                     {{"n", std::lround(canister)}, {"c", int(CAN_CAP)}})}};
        return {{"E", _s.i18n.ts("prologue.siphon.empty")}};
    }
    return {};
}

// True means the press is used up, even if the action was then refused, as with full hands or too
// little money. False passes it on to the player's own use.
bool ProOnFoot::use() {
    if (!active) return false;
    if (game) {
        siphon_attempt();
        return true;
    }
    const auto spot = spot_at(_me());
    if (!spot) return false;
    const std::string& k = spot->kind;
    if (k == "enter") {
        enter(false);
    } else if (k == "inspect") {
        _inspect();
    } else if (k == "cargo") {
        TruckDoors* d = _pro.truck() ? _pro.truck()->doors() : nullptr;
        if (!d) return false;
        d->toggle();
        // Sent after the toggle, so the others receive the new state of the doors.
        if (_s.net.mp()) _s.net.prologue_cargo_doors(d->is_open());
    } else if (k == "cap") {
        if (canister <= 0.0) return false;
        _pour();
    } else if (k == "pump") {
        return hooks.pump_use && hooks.pump_use(spot->o);
    } else if (k == "shop") {
        if (shop_open >= 0)
            close_shop();
        else
            open_shop(spot->o);
    } else if (k == "toilet") {
        _toilet();
    } else if (k == "car") {
        start_siphon(spot->o);
    }
    return true;
}

// Counts the cargo afresh from positions: `n` props in the bed out of `k` still existing. The
// glass reads as cracked below 60 hp; exactly 60 is still fine.
void ProOnFoot::_inspect() {
    DriveTruck* tr = _pro.truck();
    if (!tr) return;
    int bed = 0, live = 0;
    for (const auto& ref : _pro.cargo)
        if (Prop* p = ref.get(); p && !p->destroyed()) {
            ++live;
            if (tr->in_bed(p->pos())) ++bed;
        }
    const float hp = tr->m.st.hp;
    _say("prologue.foot.inspectLine", "prologue.who.hobo",
         {{"hp", std::lround(hp)},
          {"d", tr->m.crashes.size()},
          {"head", _s.i18n.ts("prologue.foot.headOk")},
          {"glass", _s.i18n.ts(hp < 60 ? "prologue.foot.glassCracked" : "prologue.foot.glassOk")},
          {"n", bed},
          {"k", live}});
}

void ProOnFoot::_pour() {
    const double room = std::max(0.0, TANK_L * (1.0 - _fuel()));
    const double amount = std::min(canister, room);
    if (amount <= 0.01) {
        _toast("prologue.fuel.full", "info");
        return;
    }
    _set_fuel(std::min(1.0, _fuel() + amount / TANK_L));
    // Rounding to a tenth of a litre stops floating-point remainders from building up over
    // repeated pours.
    canister = std::round((canister - amount) * 10.0) / 10.0;
    _sound("gulp", std::nullopt, 1.0);
    _sound("splash", _me(), 0.3);
    _toast("prologue.foot.poured", "good", {{"n", std::lround(amount)}});
}

// Payment comes first, so a refusal changes nothing else. The fade back is scheduled from inside
// the first timer, which makes it 0.35 + 0.9 = 1.25 s after the start.
void ProOnFoot::_toilet() {
    if (!_pay("toilet", TOILET_PRICE)) return;
    _sound("locked", _me(), 1.0);
    _pro.fade_target = 1.0;
    _later(0.35, [this] {
        _sound("flush", _me(), 1.0);
        if (_player) _player->fatigue = std::max(0.0f, _player->fatigue - 10.0f);
        _say("prologue.foot.toiletSay", "prologue.who.hobo");
        _later(0.9, [this] { _pro.fade_target = 0.0; });
    });
}

void ProOnFoot::update(double dt) {
    if (!active) return;
    _siphon_step(dt);
    _pee_step(dt);
    _lane_step(dt);
    _panel();
    // A player who has dropped below -3 is taken to have fallen out of the world and is put back
    // at the cab door.
    if (_player && _pro.truck() && _player->global_position().y < -3.0f) {
        const glm::vec3 door = _pro.cab_door();
        _player->teleport({door.x, _pro.truck()->m.st.y + 0.1f, door.z});
    }
}

// Times how long the truck, not the player, stands on the road away from stations. Off the lane
// both the timer and the flag are cleared, so the warning comes once per stay, after more than 20
// s.
void ProOnFoot::_lane_step(double dt) {
    DriveTruck* tr = _pro.truck();
    if (!tr) return;
    // `pos` is a ground-plane vector, so its y is the world's z; the zero height is harmless
    // because _plan() ignores it.
    const glm::vec3 at(tr->m.st.pos.x, 0, tr->m.st.pos.y);
    const bool on_lane = std::abs(_pro.lat_now) < LANE_LAT && !_near_station(at);
    if (!on_lane) {
        stand_t = 0;
        _warned = false;
        return;
    }
    stand_t += dt;
    if (stand_t > LANE_WARN_SECS && !_warned) {
        _warned = true;
        _say("prologue.foot.laneWarn", "prologue.who.hobo");
    }
}

std::string ProOnFoot::status_text() const {
    auto t = [&](const char* key, const json& vars = {}) { return _s.i18n.ts(key, vars); };
    char buf[256];
    std::string out;
    if (shop_open >= 0) {
        std::snprintf(buf, sizeof buf, "🏪 %s · 💰 %d ₽", t("prologue.shop.title").c_str(),
                      _pro.money);
        out = "[b]" + std::string(buf) + "[/b]";
        // The number shown is the item's place in SHOP plus one, the same mapping by which
        // _shop_step() turns "Digit1" into buy(0). The `[lb]` tag prints a literal bracket around
        // it.
        int key = 1;
        for (const ShopItem& it : SHOP)
            out += "\n[color=#ffd23a][lb]" + std::to_string(key++) + "][/color] " + it.icon + " " +
                   t(("prologue.shop.item." + std::string(it.id)).c_str(), {{"n", it.price}});
        return out + "\n[color=#999]" + t("prologue.shop.hintKeys") + "[/color]";
    }
    out = "[b]🚶 " + t("prologue.foot.dash") + "[/b]";
    std::snprintf(buf, sizeof buf, "⛽ %d %s · 🛢 %d/%d · 💰 %d ₽",
                  int(std::lround(_fuel() * TANK_L)), t("prologue.fuel.l").c_str(),
                  int(std::lround(canister)), int(CAN_CAP), _pro.money);
    out += "\n" + std::string(buf);
    DriveTruck* tr = _pro.truck();
    std::snprintf(buf, sizeof buf, "🔧 %d%% · 🚬 %d", int(std::lround(tr ? tr->m.st.hp : 100.0f)),
                  _pro.extras() ? _pro.extras()->cigs : 0);
    out += "\n" + std::string(buf);
    out += "\n[color=#999]" + t("prologue.foot.dashKeys") + "[/color]";
    if (hooks.pump_line) {
        const std::string pump = hooks.pump_line();
        if (!pump.empty()) out += "\n" + pump;
    }
    return out;
}

void ProOnFoot::_panel() {
    // Runs before the text is built, so a purchase or a closed counter shows in the same step.
    if (shop_open >= 0) _shop_step();
    if (_layer) _layer->show_status(status_text());
}

// A snapshot of the state: "siphon" is null while no game runs, and "spot" is null when not on
// foot or out of reach of everything.
json ProOnFoot::dump() const {
    json c = json::array();
    for (const ParkedCar& car : cars)
        c.push_back({{"pos", {car.pos.x, car.pos.y, car.pos.z}},
                     {"fuel", car.fuel},
                     {"owner", car.owner},
                     {"guarded", car.guarded},
                     {"siphoned", car.siphoned}});
    json g;
    if (game)
        g = {{"car", game->car}, {"x", game->x}, {"dir", game->dir},    {"sp", game->sp},
             {"z0", game->z0},   {"w", game->w}, {"tries", game->tries}};
    const auto spot = active ? spot_at(_me()) : std::nullopt;
    return {{"active", active},
            {"canister", canister},
            {"shop_open", shop_open},
            {"siphon", g},
            {"pee_t", pee_t},
            {"stand_t", stand_t},
            {"warned", _warned},
            {"spot", spot ? json(spot->kind) : json()},
            {"stations", stations.size()},
            {"cars", c},
            {"panel", _layer ? _layer->status() : std::string()},
            {"siphon_shown", _layer && _layer->siphon_shown()}};
}

// With a hook set, its answer is final and neither the money nor `bought` is touched here.
// Otherwise a price equal to the money left still goes through, and a refusal takes nothing.
bool ProOnFoot::_pay(const std::string& what, int n) {
    if (hooks.pay) return hooks.pay(what, n);
    if (_pro.money < n) {
        _toast("prologue.money.none", "bad");
        _sound("locked", std::nullopt, 1.0);
        return false;
    }
    _pro.money -= n;
    _pro.spent += n;
    bought.push_back(what);
    return true;
}

bool ProOnFoot::_near_station(const glm::vec3& p) const {
    for (const StationSite& st : stations)
        if (_plan(p, st.o) < STATION_R) return true;
    return false;
}

// Distance seen from above, so a counter or filler cap at another height than the player's feet
// does not seem farther away.
float ProOnFoot::_plan(const glm::vec3& a, const glm::vec3& b) const {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

glm::vec3 ProOnFoot::_me() const {
    return _player ? _player->global_position() : glm::vec3(0.0f);
}

// Without truck systems the tank reads as empty, and _set_fuel() then does nothing.
double ProOnFoot::_fuel() const {
    return _pro.sys() ? double(_pro.sys()->fuel) : 0.0;
}

void ProOnFoot::_set_fuel(double fill) {
    if (TruckSystems* sys = _pro.sys()) sys->fuel = float(std::clamp(fill, 0.0, 1.0));
}

// Records the key, not the translated text, so `events` reads the same in every language.
void ProOnFoot::_toast(const std::string& key, const std::string& kind, const json& vars) {
    const std::string text = _s.i18n.ts(key, vars);
    if (HUD* hud = _s.game.get<HUD>(Slot::hud))
        hud->toast(text, kind);
    else
        _s.game.toast(text, kind);
    _pro.events.push_back(key);
}

// The speaker's name is passed on only through the HUD; the fallback gives the bare line.
void ProOnFoot::_say(const std::string& key, const std::string& who, const json& vars) {
    const std::string text = _s.i18n.ts(key, vars);
    if (HUD* hud = _s.game.get<HUD>(Slot::hud))
        hud->say(text, who.empty() ? std::string() : _s.i18n.ts(who));
    else
        _s.game.say(text);
    _pro.events.push_back(key);
}

// Has no fallback: without a HUD the hint is not shown, yet its key is still recorded.
void ProOnFoot::_hint(const std::string& key, double secs) {
    if (HUD* hud = _s.game.get<HUD>(Slot::hud)) hud->hint(_s.i18n.ts(key), secs);
    _pro.events.push_back(key);
}

void ProOnFoot::_sound(const std::string& name, std::optional<glm::vec3> pos, double vol) {
    SoundOptions o;
    o.pos = pos;
    o.vol = vol;
    _s.audio.play(name, o);
}

// Timers are registered under the prologue, while the callbacks passed in here capture `this`, so
// this object must still exist when they fire.
void ProOnFoot::_later(double secs, std::function<void()> fn) {
    _s.game.after(&_pro, secs, std::move(fn));
}

}  // namespace game
