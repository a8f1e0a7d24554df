#pragma once
// The prologue's link to its drive extras: what they ask of the drive (the budget, the phone,
// getting out, the tow's respawn, the roof over the truck) and where their feedback goes
// (the HUD, the audio service, the effects' smoke). Only the prologue's own files include it.
#include <cmath>
#include <map>
#include <string>

#include "engine/physics/physics_world.h"
#include "game/audio/audio.h"
#include "game/audio/sound_handle.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/phys.h"
#include "game/core/services.h"
#include "game/player/player.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/pro_extras.h"
#include "game/prologue/pro_on_foot.h"
#include "game/prologue/prologue.h"
#include "game/ui/hud.h"

namespace game {

class Prologue::ExtrasLink final : public ExtrasHost, public ExtrasSink {
public:
    explicit ExtrasLink(Prologue& p) : _p(p) {}
    ~ExtrasLink() {
        for (auto& [key, h] : _loops)
            if (h) h->stop(0.05);
    }

    int& money() override { return _p.money; }
    int& spent() override { return _p.spent; }
    // The player walks beside the truck during the drive.
    bool on_foot() const override {
        return _p.phase == "drive" && _p._player && !_p._player->driving;
    }
    bool ringing() const override { return _p.call.state == "ring"; }
    // Getting out is on foot's: it refuses while the truck moves or stands on the bridge.
    void try_exit() override {
        if (_p._onfoot) _p._onfoot->try_exit();
    }
    void fine(const std::string& key, int value) override { _p.fine(key, value); }
    void respawn_at_checkpoint() override { _p._respawn(true); }
    bool roof_over(const glm::vec3& from, float len) const override {
        engine::physics::RayQuery q;
        q.from = from;
        q.to = from + glm::vec3(0, len, 0);
        q.mask = Phys::Q_WORLD;
        if (_p._truck) q.exclude = {_p._truck->bed()};
        return _p._physics.ray_cast(q).has_value();
    }
    float* player_health() override { return _p._player ? &_p._player->health : nullptr; }

    void toast(const std::string& key, const std::string& kind, const engine::json& vars) override {
        _p._toast(key, kind, vars);
    }
    void say(const std::string& key, const std::string& speaker) override {
        const std::string text = _p._s.i18n.ts(key);
        if (HUD* hud = _p._s.game.get<HUD>(Slot::hud))
            hud->say(text, _p._s.i18n.ts(speaker));
        else
            _p._s.game.say(text);
        _p.events.push_back(key);
    }
    void sound(const std::string& id, double vol, std::optional<glm::vec3> pos,
               double delay) override {
        SoundOptions o;
        o.vol = vol;
        o.pos = pos;
        Audio& audio = _p._s.audio;
        if (delay > 0)
            _p._s.game.after(&_p, delay, [&audio, id, o] { audio.play(id, o); });
        else
            audio.play(id, o);
    }
    void loop(const std::string& key, const std::string& id, double vol, double fade,
              std::optional<glm::vec3> pos) override {
        auto it = _loops.find(key);
        if (it != _loops.end()) {
            if (it->second) it->second->stop(fade);
            _loops.erase(it);
        }
        if (vol < 0 || !_p._s.audio.has(id)) return;
        SoundOptions o;
        o.loop = true;
        o.vol = 0.0;
        o.pos = pos;
        o.offset_random = true;
        SoundHandleRef h = _p._s.audio.sample(id, o);
        if (h) h->fade_to(vol, fade);
        _loops[key] = h;
    }
    void puff(const glm::vec3& at) override {
        if (FX* fx = _p._s.game.get<FX>(Slot::fx)) fx->smoke(at, 1.0f, false);
    }
    std::string text(const std::string& key, const engine::json& vars) const override {
        return _p._s.i18n.ts(key, vars);
    }

private:
    Prologue& _p;
    std::map<std::string, SoundHandleRef> _loops;
};

}  // namespace game
