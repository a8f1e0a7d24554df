/*
 * Connects the audio service to the game by handing it closures that it can call later: zone
 * tests, a source of the player's state, dump sections and a command. attach() does it all in one
 * call. The closures keep pointers to the hub or the audio service, not to the scene, and look up
 * the player and elevator afresh, so they cope with either being absent.
 */
#include "game/main/main_audio.h"

#include <cmath>

#include "engine/core/app.h"
#include "engine/io/json.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/objects/elevator.h"
#include "game/player/player.h"

namespace game {

void MainAudio::register_zones(Game& game, Audio& audio) {
    Game* g = &game;
    // The returned test keeps the bare key pointer, so pass string literals, which live for the
    // whole run. A point in no room fails the test.
    auto room_is = [](const char* key) {
        return [key](const glm::vec3& p) {
            auto room = L::room_at_v(p);
            return room && *room == key;
        };
    };
    auto zone = [&](const char* name, int priority, std::function<bool(const glm::vec3&)> test) {
        audio.add_zone({name, name, name, priority, std::move(test)});
    };
    // Ignores the point: driving alone decides. The number falls as places get wider, for example
    // bathroom 50, apartment 40, building 20, and the yard at 0 accepts every point.
    zone("cabin", 100, [g](const glm::vec3&) {
        Player* p = g->get<Player>(Slot::player);
        return p && p->driving;
    });
    // Places of the town that the yard does not reach yet: their tests never hold.
    zone("shop", 90, [](const glm::vec3&) { return false; });
    zone("factory", 80, [](const glm::vec3&) { return false; });
    zone("roadside", 70, [](const glm::vec3&) { return false; });
    zone("elevator", 60, [g](const glm::vec3& p) {
        Elevator* e = g->get<Elevator>(Slot::elevator);
        return e && e->contains(p);
    });
    zone("bathroom", 50, room_is("bathroom"));
    zone("balcony", 45, room_is("balcony"));
    zone("apartment", 40, [](const glm::vec3& p) { return L::in_apartment(p.x, p.y, p.z); });
    // in_stairwell() takes only x and z; the building test brings in the height.
    zone("stairwell", 30, [](const glm::vec3& p) {
        return L::in_building_a(p.x, p.y, p.z) && L::in_stairwell(p.x, p.z);
    });
    zone("building", 20, [](const glm::vec3& p) { return L::in_building_a(p.x, p.y, p.z); });
    zone("yard", 0, [](const glm::vec3&) { return true; });
}

// Hands over a fresh copy of the player's state at each call, or nullopt while the hub has no
// player.
void MainAudio::wire_player(Game& game, Audio& audio) {
    Game* g = &game;
    audio.player_audio().set_player_source([g]() -> std::optional<LocalPlayerState> {
        Player* p = g->get<Player>(Slot::player);
        if (!p) return std::nullopt;
        LocalPlayerState s;
        s.pos = p->global_position();
        s.vel = p->vel;
        s.running = p->running;
        s.hspeed = p->hspeed;
        s.fatigue = p->fatigue;
        s.drunk = p->drunk;
        s.dead = p->dead;
        s.in_stairwell = L::in_stairwell(s.pos.x, s.pos.z);
        s.game_playing = g->state == GameState::playing;
        return s;
    });
}

void MainAudio::register_commands(engine::App& app, Audio& audio) {
    Audio* a = &audio;
    app.dump().add_section(
        "audio", [a] { return a->dump_state(); }, a);
    app.dump().add_section(
        "music", [a] { return a->music().dump_state(); }, a);
    // {"cmd": "music", "track": "lofi"} starts the main player on a track (an unknown one
    // plays "main"); {"cmd": "music", "stop": true} stops it.
    app.register_command("music", [a](const engine::json& r) {
        // With both "stop" and "track" given, stop wins.
        if (engine::js::boolean(r, "stop", false))
            a->music().stop();
        else
            a->music().start(engine::js::str(r, "track", "main"));
        return true;
    });
}

// The main scene calls this before it makes the player. That works because the player is looked up
// only when a closure runs; until then the cabin test is false and the player source is empty.
void MainAudio::attach(engine::App& app, Game& game, Audio& audio) {
    // An ending's delayed track from the day before never starts over the new day's music.
    audio.music().cancel_ending();
    register_zones(game, audio);
    wire_player(game, audio);
    register_commands(app, audio);
}

}  // namespace game
