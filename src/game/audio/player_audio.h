#pragma once
#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace game {

class Audio;

// What the body sounds read of the local player each frame.
struct LocalPlayerState {
    glm::vec3 pos{0.0f};
    glm::vec3 vel{0.0f};
    bool running = false;
    double hspeed = 0.0;   // horizontal speed, m/s
    double fatigue = 0.0;  // 0..100
    double drunk = 0.0;
    bool dead = false;
    bool in_stairwell = false;  // the player's x, z lie in the stairwell
    bool game_playing = false;  // the game state is "playing"
};

// The local player's footsteps, breathing, cough, hiccups and eating sequences.
// Without a player source (nothing set, or it returns none) only plain footsteps play.
class PlayerAudio {
public:
    using PlayerSource = std::function<std::optional<LocalPlayerState>()>;

    explicit PlayerAudio(Audio& audio);
    void set_player_source(PlayerSource source) { _source = std::move(source); }

    void footstep(const std::string& surface = "concrete", double level = 0.4);
    void update(double dt);
    void eat(const std::string& kind);  // "shawarma", "chips", "coffee", "water", "beer", "cigs"

    double breath_timer() const { return _breath; }

private:
    void _voice(const char* id, double level);

    Audio& _audio;
    PlayerSource _source;
    double _breath = 2.0;
    double _hiccup = 8.0;
    double _cough = 10.0;
};

}  // namespace game
