#pragma once
// The truck systems' feedback through the audio service: one-shot samples, the engine and
// road loops as looping samples started at a random point, the lines through a callback
// (the HUD's `say`), and the lamp energies kept for whoever shows them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/prologue/truck_systems.h"

namespace game {

class Audio;
class SoundHandle;
struct Services;

class TruckSoundSink final : public TruckSystemsSink {
public:
    using SayFn = std::function<void(const std::string& key, const std::string& speaker)>;
    explicit TruckSoundSink(Audio& audio, SayFn say = {}) : _audio(audio), _say(std::move(say)) {}
    // The driven truck's sink: its lines are said on the HUD by their speaker, or shown as a
    // plain message while there is no HUD.
    static std::unique_ptr<TruckSoundSink> with_hud(Services& s);

    void sample(const std::string& id, double vol, bool at_truck) override;
    // The first call for a key starts its loop (a manifest without the id gives none, and
    // that loop is skipped from then on); a negative volume stops it.
    void loop(const std::string& key, double vol, double tc, double rate) override;
    void say(const std::string& key, const std::string& speaker) override;
    void lamps(const std::map<std::string, float>& energy) override { _lamps = energy; }

    void set_truck_pos(const glm::vec3& p) { _pos = p; }
    const std::map<std::string, float>& lamp_energy() const { return _lamps; }
    struct LoopState {
        double vol = 0, rate = 1;
        bool live = false;
    };
    const std::map<std::string, LoopState>& loops() const { return _state; }
    const std::vector<std::string>& shots() const { return _shots; }  // in order played

private:
    Audio& _audio;
    SayFn _say;
    glm::vec3 _pos{0.0f};
    std::map<std::string, std::shared_ptr<SoundHandle>> _loops;
    std::map<std::string, LoopState> _state;
    std::map<std::string, float> _lamps;
    std::vector<std::string> _shots;
};

}  // namespace game
