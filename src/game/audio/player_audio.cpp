/*
 * Plays the sounds of the local player's body from a state snapshot that the player source returns
 * on request. update() counts down separate breath, cough and hiccup timers, and footstep() and
 * eat() are called when those events happen. Timer lengths come from the audio's own random
 * source, while the starting values and the cloth and burp chances come from the shared one.
 */
#include "game/audio/player_audio.h"

#include <cmath>

#include "engine/core/random.h"
#include "game/audio/audio.h"

namespace game {

PlayerAudio::PlayerAudio(Audio& audio) : _audio(audio) {
    _hiccup = audio.rng().range(5.0, 12.0);
    _cough = audio.rng().range(7.0, 14.0);
}

void PlayerAudio::_voice(const char* id, double level) {
    SoundOptions o;
    o.rng = &_audio.own_rng();
    o.vol = level;
    o.bus = "voice";
    _audio.sample(id, o);
}

void PlayerAudio::footstep(const std::string& surface, double level) {
    std::string s = surface;
    if (s == "concrete" && _source) {
        // Only vertical movement in the stairwell counts as stairs, so walking across a landing
        // still sounds like concrete. Other surfaces are never replaced.
        if (auto p = _source(); p && p->in_stairwell && std::fabs(p->vel.y) > 0.15f) s = "stairs";
    }
    SoundOptions step;
    step.vol = level * 1.4;
    _audio.sample("step/" + s, step);
    if (_audio.rng().chance(0.5)) {
        bool running = false;
        if (_source)
            if (auto p = _source()) running = p->running;
        SoundOptions cloth;
        cloth.vol = running ? 0.4 : 0.2;
        _audio.sample("foley/cloth", cloth);
    }
}

void PlayerAudio::update(double dt) {
    if (!_source) return;
    auto p = _source();
    if (!p || !p->game_playing || p->dead) return;
    // The timers draw from the audio's own source: breathing leaves the game's draws alone.
    engine::Rng& rng = _audio.own_rng();
    const double f = p->fatigue;
    _breath -= dt;
    if (_breath <= 0) {
        if (f > 80) {
            _voice("voice/breath_gasp", 0.9);
            _breath = rng.range(0.62, 0.75);
        } else if (f > 55 || p->running) {
            // Louder with fatigue: 60 gives 0.35 + 0.2 = 0.55. A rested runner gets −0.05 at
            // fatigue 0, which plays nothing, yet the timer is still reset.
            double level = 0.35 + (f - 40) / 100;
            if (level > 0) _voice("voice/breath_run", level);
            _breath = rng.range(0.8, 1.0);
        } else {
            if (p->hspeed < 0.5) _voice("voice/breath_calm", 0.5);
            _breath = rng.range(3.2, 4.2);
        }
    }
    if (f > 90) {
        // The countdown moves only while fatigue is above 90 and keeps its value in between;
        // hiccups work the same way with drunkenness.
        _cough -= dt;
        if (_cough <= 0) {
            _cough = rng.range(7.0, 14.0);
            _voice("voice/cough", 0.8);
        }
    }
    if (p->drunk > 0.6) {
        _hiccup -= dt;
        if (_hiccup <= 0) {
            _hiccup = rng.range(5.0, 12.0);
            _voice("voice/hiccup", 0.8);
        }
    }
}

void PlayerAudio::eat(const std::string& kind) {
    struct Step {
        const char* id;
        double at;
    };
    static const std::vector<std::pair<std::string, std::vector<Step>>> SEQUENCES = {
        {"shawarma",
         {{"food/wrapper", 0}, {"food/crunch", 0.5}, {"food/chew", 0.8}, {"food/chew", 1.7}}},
        {"chips",
         {{"station/bag", 0}, {"food/crunch", 0.5}, {"food/crunch", 0.9}, {"food/crunch", 1.4}}},
        {"coffee", {{"food/coffee_machine", 0}, {"food/sip", 3.6}}},
        {"water", {{"food/bottle_open", 0}, {"voice/gulp", 0.5}, {"voice/gulp", 0.85}}},
        {"beer", {{"food/can_open", 0}, {"voice/gulp", 0.5}, {"voice/gulp", 0.85}}},
        {"cigs", {{"food/wrapper", 0}}},
    };
    // Each step is scheduled at its own offset from now, so order in the list doesn't matter. An
    // unknown kind plays nothing.
    for (const auto& [name, steps] : SEQUENCES) {
        if (name != kind) continue;
        for (const Step& s : steps) {
            std::string id = s.id;
            _audio.after(
                s.at,
                [this, id] {
                    SoundOptions o;
                    o.vol = 0.9;
                    _audio.sample(id, o);
                },
                &_audio);
        }
        // Half of the beers end in a burp, well after the last gulp at 0.85 s.
        if (kind == "beer" && _audio.rng().chance(0.5))
            _audio.after(
                1.9, [this] { _voice("voice/burp", 0.9); }, &_audio);
        return;
    }
}

}  // namespace game
