// The prologue's side of the drive's extras: what they ask of the drive (the budget, the
// phone, getting out, the tow's respawn, the roof over the truck) and where their feedback
// goes (the HUD, the audio service, the effects' smoke), and the views that show them: the
// stations, the rain and the drowsy blinks.
#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/physics/physics_world.h"
#include "engine/render/nodes3d.h"
#include "game/audio/audio.h"
#include "game/audio/sound_handle.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/phys.h"
#include "game/core/services.h"
#include "game/core/settings.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/pro_extras.h"
#include "game/prologue/pro_overlay.h"
#include "game/prologue/pro_rain.h"
#include "game/prologue/pro_stations.h"
#include "game/prologue/prologue.h"
#include "game/prologue/prologue_extras_impl.h"
#include "game/prologue/truck_systems.h"
#include "game/ui/hud.h"

namespace game {

namespace phys = engine::physics;
using engine::json;

void Prologue::_make_extras() {
    _link = std::make_unique<ExtrasLink>(*this);
    WeatherLook look;
    look.env = &_s.app.render_world().environment();
    look.sun_energy = _host.sun_energy;
    look.set_sun_energy = _host.set_sun_energy;
    _extras = std::make_unique<ProExtras>(_truck->m, *_sys, _truck->screen, *_link, *_link,
                                          _s.app.rng(), look);
    // The extras read the stations afresh for every prologue, as on foot does.
    const PrologueData data = read_prologue_data(_s.app.files());
    _extras->setup(data.stations);
    _stations = make_child<ProStations>(_s.app.render_world(), *_extras, data.stations,
                                        _s.i18n.ts("prologue.who.vendor"));
    engine::WeakRef<Prologue> self(this);
    _rain = make_child<ProRain>(_s.app.render_world(), _s.app.rng(), [self](const glm::vec3& p) {
        Prologue* pro = self.get();
        return pro ? pro->_rain_floor(p) : -1e9f;
    });
    auto* blink = make_child<ProFadeLayer>(_s.ui, [self] {
        Prologue* pro = self.get();
        return pro && pro->_extras ? double(pro->_extras->blink) : 0.0;
    });
    blink->set_name("PrologueBlink");
    blink->set_index(4);  // below the HUD
    if (!_stations->shapes().empty()) {
        // After "PrologueStatic": the rays and the player meet the stations' boxes too.
        phys::BodyDesc d;
        d.motion = phys::Motion::fixed;
        d.layer = Phys::WORLD;
        d.settings.friction = 0.85f;
        d.shapes = _stations->shapes();
        _station_body = _physics.add_body(d);
    }
}

float Prologue::_rain_floor(const glm::vec3& from) const {
    // The truck's cab and box first: the streaks must not fall into the cabin view.
    if (_truck) {
        const DriveState& st = _truck->m.st;
        const glm::vec2 d = glm::vec2(from.x, from.z) - st.pos;
        const float along = glm::dot(d, _truck->m.forward()),
                    across = glm::dot(d, _truck->m.left());
        if (std::abs(across) < 1.3f && along > -4.1f && along < 3.5f) return st.y + 3.1f;
    }
    phys::RayQuery q;
    q.from = from;
    q.to = from - glm::vec3(0, 40.0f, 0);
    q.mask = Phys::Q_WORLD;
    if (auto hit = _physics.ray_cast(q)) return hit->point.y;
    return from.y - 40.0f;
}

void Prologue::_extras_step(double h) {
    if (!_extras) return;
    ExtrasInput in;
    in.game_time = _s.game.time;
    if (PlayerCamera* cam = _player ? _player->camera() : nullptr)
        in.camera = cam->global_position();
    if (_player) {
        in.drunk = _player->drunk;
        const Inventory* inv = _s.game.get<Inventory>(Slot::inventory);
        in.hands_free = !_player->held() && !(inv && inv->active_item());
    }
    in.g = _latch.pressed("KeyG");
    in.e = _latch.pressed("KeyE");
    in.e_held = _s.inp.is_down("KeyE");
    _extras->update(h, in);
}

void Prologue::_extras_frame(double dt) {
    if (!_extras) return;
    PlayerCamera* cam = _player ? _player->camera() : nullptr;
    const glm::vec3 eye = cam ? cam->global_position() : glm::vec3(0.0f);
    if (_stations) _stations->face(eye);
    if (_rain) _rain->step(dt, active && _extras->rain_on, eye);
}

}  // namespace game
