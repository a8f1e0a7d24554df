// On foot's roadside pastimes: the station's shop counter, siphoning from parked cars and
// relieving oneself away from the road.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/render_world.h"
#include "game/audio/audio.h"
#include "game/audio/sound_handle.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/services.h"
#include "game/core/tex.h"
#include "game/player/player.h"
#include "game/prologue/pro_extras.h"
#include "game/prologue/pro_foot_layer.h"
#include "game/prologue/pro_on_foot.h"
#include "game/prologue/prologue.h"
#include "game/ui/hud.h"

namespace game {

namespace render = engine::render;
using engine::json;

namespace {

render::MaterialRef paint(const glm::vec4& color) {
    auto m = std::make_shared<render::MaterialDesc>();
    m->name = "parkedCar";
    m->albedo = color;
    m->roughness = 0.6f;
    return m;
}

// Goes through a hex string so that a random body colour gets the same conversion as the fixed
// ones. Eight characters hold "#", six digits and the terminator.
glm::vec4 srgb(glm::u8vec4 c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
    return render::color_from_hex(hex);
}

}  // namespace

// Refuses a station without a vendor, so a shop opened this way always has a counter to measure
// the distance from.
void ProOnFoot::open_shop(int station) {
    if (station < 0 || size_t(station) >= stations.size() || !stations[size_t(station)].vendor)
        return;
    shop_open = station;
    const StationSite& st = stations[size_t(station)];
    _sound("station/door_bell", st.door_center ? *st.door_center : _me(), 0.8);
    const auto hello = _s.i18n.t_list("prologue.shop.hello");
    // An empty list of greetings would give the random pick a range ending at -1, so it is
    // skipped.
    if (!hello.empty()) {
        const std::string line = hello[size_t(_s.app.rng().range_int(0, int(hello.size()) - 1))];
        if (HUD* hud = _s.game.get<HUD>(Slot::hud))
            hud->say(line, _s.i18n.ts("prologue.who.vendor"));
        _pro.events.push_back("prologue.shop.hello");
    }
}

void ProOnFoot::close_shop() {
    shop_open = -1;
}

// Needs an open shop, since `shop_open` serves directly as an index. It closes by the distance to
// the vendor, 3.6 m, whereas the prompt is measured from the `ask` point.
void ProOnFoot::_shop_step() {
    const StationSite& st = stations[size_t(shop_open)];
    if (!st.vendor || _plan(_me(), st.vendor->pos) > 3.6f) {
        close_shop();
        return;
    }
    for (int i = 0; i < 6; ++i)
        if (pressed && pressed("Digit" + std::to_string(i + 1))) buy(i);
}

// Payment is settled before any effect, so a refused purchase changes neither the player nor the
// cigarettes. The limit of 6 here and in _shop_step() must match the length of SHOP.
bool ProOnFoot::buy(int index) {
    if (shop_open < 0 || index < 0 || index >= 6) return false;
    const ShopItem& it = SHOP[index];
    const std::string id = it.id;
    if (!_pay(id, it.price)) {
        _say("prologue.shop.noMoney", "prologue.who.vendor");
        return false;
    }
    const StationSite& st = stations[size_t(shop_open)];
    const glm::vec3 at = (st.vendor ? st.vendor->pos : _me()) + glm::vec3(0, 1, 0);
    _sound("station/scanner", at, 0.8);
    // The position is captured by value because the shop may be closed before the sound plays.
    _later(0.25, [this, at] { _sound("station/register", at, 0.8); });
    _later(0.8, [this, at] { _sound("station/bag", at, 0.7); });
    if (Player* p = _player) {
        auto rest = [p](float n) { p->fatigue = std::max(0.0f, p->fatigue - n); };
        if (id == "shawarma") {
            rest(35);
            p->health = std::min(100.0f, p->health + 10.0f);
        } else if (id == "beer") {
            p->drunk = std::min(1.2f, p->drunk + 0.35f);
            rest(10);
            _s.game.stats.add("beers");
        } else if (id == "water" || id == "chips") {
            rest(15);
        } else if (id == "coffee") {
            rest(20);
        }
    }
    if (id == "cigs")
        if (ProExtras* x = _pro.extras()) x->cigs += 3;
    if (id == "coffee" && hooks.coffee) hooks.coffee();
    _later(id == "coffee" ? 0.9 : 1.3, [this, id] { _s.audio.player_audio().eat(id); });
    _say("prologue.shop.say." + id, "prologue.who.hobo");
    return true;
}

// The refusals run from guarded to empty to full. A car at 0.02 holds 0.8 litres of 40 and counts
// as empty; a canister from 19.5 litres up counts as full.
void ProOnFoot::start_siphon(int index) {
    if (index < 0 || size_t(index) >= cars.size()) return;
    ParkedCar& car = cars[size_t(index)];
    if (car.guarded) {
        _say("prologue.siphon.guarded", "prologue.who.hobo");
        return;
    }
    if (car.fuel <= 0.02) {
        _toast("prologue.siphon.empty", "info");
        return;
    }
    if (canister >= CAN_CAP - 0.5) {
        _toast("prologue.siphon.canFull", "info");
        return;
    }
    SiphonGame g;
    g.car = index;
    // With a width of 0.13 the zone ends at 0.80 at most, so it always lies wholly on the bar.
    g.z0 = _s.app.rng().range(0.2, 0.67);
    // Marks the starting press as handled, so a second use() at the same game time costs no try.
    g.handled = _s.game.time;
    game = g;
    _sound("rummage", car.cap, 1.0);
    // A step of zero length shows the bar at once without moving the marker; if the player is too
    // far from the cap, it ends the game again.
    _siphon_step(0.0);
}

void ProOnFoot::end_siphon() {
    game.reset();
    if (_layer) _layer->hide_siphon();
}

void ProOnFoot::_siphon_step(double dt) {
    if (!game) return;
    SiphonGame& g = *game;
    const ParkedCar& car = cars[size_t(g.car)];
    // The limit is twice the 1.4 m needed to start, so a small step away does not break off the
    // game.
    if (_plan(_me(), car.cap) > 2.8f) {
        end_siphon();
        _toast("prologue.siphon.walked", "info");
        return;
    }
    g.x += g.dir * g.sp * dt;
    // The marker is set back to the end it overshot and turned round, so it stays within 0 to 1
    // even after a long step.
    if (g.x > 1) g.x = 1, g.dir = -1;
    if (g.x < 0) g.x = 0, g.dir = 1;
    if (_layer)
        _layer->show_siphon(
            _s.i18n.ts("prologue.siphon.title", {{"n", g.tries}}),
            _s.i18n.ts("prologue.siphon.help", {{"n", std::lround(canister)}, {"c", int(CAN_CAP)}}),
            g.x, g.z0, g.w);
}

// Each counted press costs a try. A hit ends the game, and a miss moves the zone and speeds up the
// marker by a tenth: 1.25, then 1.375, then about 1.51 bar lengths a second. The third miss ends
// it.
void ProOnFoot::siphon_attempt() {
    if (!game) return;
    SiphonGame& g = *game;
    // The press that started the game is the one handled at that time: it never counts.
    if (g.handled == _s.game.time) return;
    g.handled = _s.game.time;
    --g.tries;
    ParkedCar& car = cars[size_t(g.car)];
    engine::Rng& rng = _s.app.rng();
    const bool hit = g.x >= g.z0 && g.x <= g.z0 + g.w;
    if (hit) {
        const double room = CAN_CAP - canister;
        const double in_car = std::round(car.fuel * TANK_L);
        // The smallest of a random 5 to 10 litres, the room left and the car's rounded contents.
        // Rounding can exceed what is there: 0.04 of a tank is 1.6 litres and gives 2, which is
        // why the car's fuel is held at 0 below.
        const double n = std::max(0.0, std::min({double(rng.range_int(5, 10)), room, in_car}));
        canister += n;
        car.fuel = std::max(0.0, car.fuel - n / TANK_L);
        car.siphoned += n;
        _sound("gulp", std::nullopt, 1.0);
        _sound("splash", car.cap, 0.35);
        _toast("prologue.siphon.ok", "good",
               {{"n", std::lround(n)}, {"c", std::lround(canister)}, {"m", int(CAN_CAP)}});
        _say("prologue.fuel.siphonDone", "prologue.who.hobo");
    } else {
        _sound("splash", car.cap, 0.5);
        _toast("prologue.siphon.miss", "bad");
    }
    // The risk is drawn after the fuel has moved, so even a hit can be caught and the litres stay
    // in the canister. A car with an owner risks 0.3 on a hit and 0.45 on a miss; others risk
    // 0.05.
    const double risk = car.owner ? (hit ? 0.3 : 0.45) : 0.05;
    if (rng.uniform() < risk) {
        _caught(car);
        return;
    }
    if (!hit && g.tries > 0) {
        g.z0 = rng.range(0.15, 0.72);
        g.sp *= 1.1;
        return;
    }
    end_siphon();
}

// `car` must refer into `cars`, since end_siphon() destroys the game at once. The guarded flag is
// not cleared here again, so start_siphon() refuses this car from now on.
void ProOnFoot::_caught(ParkedCar& car) {
    end_siphon();
    car.guarded = true;
    _pro.fine("siphon", SIPHON_FINE);
    _toast("prologue.fine.siphon", "bad", {{"n", SIPHON_FINE}});
    _later(0.3, [this] { _say("prologue.fuel.caught", "prologue.who.owner"); });
    if (car.owner)
        _later(2.6, [this] {
            _say("prologue.siphon.police", "prologue.who.owner");
            _s.audio.play("siren");
        });
}

// Works only while the key is held more than 9 m to the side of the road, away from stations and
// the factory. Losing either condition resets the timer.
void ProOnFoot::_pee_step(double dt) {
    const glm::vec3 me = _me();
    const RoadProjection p = _pro.road().project({me.x, me.z});
    const bool allowed =
        std::abs(p.lat) > 9.0f && !_near_station(me) && !_pro.in_factory(me.x, me.z);
    const bool down = _s.inp.is_down("KeyP");
    // Reacts to the press and not to the held key, which would repeat the toast in every step.
    if (!allowed && pressed && pressed("KeyP")) _toast("prologue.foot.peeNo", "info");
    if (!allowed || !down) {
        // Only a break between 0.5 and 2.5 s gets a remark; a brief tap or an almost finished stop
        // passes silently.
        if (pee_t > 0.5 && pee_t < 2.5) _say("prologue.foot.peeStop", "prologue.who.hobo");
        _stop_pee();
        return;
    }
    pee_t += dt;
    if (pee_t > 0.3 && !_pee_sound) {
        SoundOptions o;
        o.pos = me + glm::vec3(0, 0.2f, 0);
        o.vol = 0.6;
        _pee_sound = _s.audio.loop("station/pee", o);
    }
    // Eases the view down towards -0.9 by a share that depends on `dt`, about 5% in a step of 1/60
    // s, so the movement looks alike at different step lengths.
    if (_player) _player->pitch += (-0.9f - _player->pitch) * float(1.0 - std::exp(-3.0 * dt));
    // `pee_t` keeps growing while the key is held, so the 20 s gap is what stops the reward from
    // coming in every step.
    if (pee_t > 3.0 && _s.game.time - last_relief > 20.0) {
        last_relief = _s.game.time;
        if (_player) _player->fatigue = std::max(0.0f, _player->fatigue - 8.0f);
        _say("prologue.foot.peeDone", "prologue.who.hobo");
    }
}

// May be called when nothing is running, as happens in each step without the key; the sound is
// stopped only if there is one.
void ProOnFoot::_stop_pee() {
    pee_t = 0;
    if (_pee_sound) _pee_sound->stop(0.2), _pee_sound.reset();
}

void ProOnFoot::_build_car(engine::Node3D& world, const glm::vec3& pos, float L, float W, float H,
                           float yaw, float rotz, bool wreck, const glm::vec3& cap) {
    const glm::vec4 body = wreck
                               ? render::color_from_hex("#6b4a32")
                               : srgb(Tex::hsv(float(_s.app.rng().range(0.0, 360.0)), 0.45f, 0.6f));
    const glm::vec4 cabin(glm::vec3(body) * 0.75f, 1.0f);
    // The roll is applied first, about the car's long z axis, and then the yaw. The other order
    // would tilt a turned car about the world's axis.
    const glm::mat4 turn = glm::rotate(glm::rotate(glm::mat4(1.0f), yaw, glm::vec3(0, 1, 0)), rotz,
                                       glm::vec3(0, 0, 1));
    auto box = [&](const char* name, const glm::vec3& size, const glm::vec3& at,
                   const glm::mat4& rot, const glm::vec4& color) {
        auto* n = world.make_child<engine::assets::ModelNode>(
            name, render::make_mesh(render::make_box(size), paint(color), name));
        glm::mat4 m = glm::translate(glm::mat4(1.0f), at) * rot;
        n->set_transform(m);
    };
    // Heights grow from `pos`: with H = 1.5 the body spans about 0.26 to 1.08 and the cabin 1.075
    // to 1.675, a slight overlap that leaves no gap between them.
    box("ParkedCarBody", {W, 0.55f * H, L}, pos + glm::vec3(0, 0.25f + 0.28f * H, 0), turn, body);
    box("ParkedCarCabin", {0.9f * W, 0.4f * H, 0.5f * L}, pos + glm::vec3(0, 0.25f + 0.75f * H, 0),
        turn, cabin);
    // The filler cap sits at its own recorded point, the one the siphon spot and its distance
    // check use, and takes only the yaw.
    box("ParkedCarCap", {0.05f, 0.14f, 0.14f}, cap,
        glm::rotate(glm::mat4(1.0f), yaw, glm::vec3(0, 1, 0)), render::color_from_hex("#222222"));
}

}  // namespace game
