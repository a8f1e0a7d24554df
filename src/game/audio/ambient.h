#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/audio/sound_handle.h"

namespace game {

class Audio;

// An acoustic zone: the listener inside `test` hears the reverb `preset` and the
// ambience scene `amb`. Higher priorities are tried first.
struct AudioZone {
    std::string name;
    std::string preset;
    std::string amb;
    int priority = 0;
    std::function<bool(const glm::vec3&)> test;  // null: never holds
};

// The World reverb of a zone: size figure, wet level and pre-delay.
struct ReverbPreset {
    double size = 1.0;
    double wet = 0.12;
    double predelay_ms = 18.0;
    double room_size() const;  // size / 3.2, clamped to 0.05..1
};

// The preset of a name; an unknown name gives "street".
const ReverbPreset& reverb_preset(const std::string& name);

struct AmbientEvent {
    const char* id;
    double every_min, every_max;  // seconds between plays
    double dist_min, dist_max;    // horizontal metres from the listener
    double y_min, y_max;          // metres above the listener
    double vol;
};

struct AmbientScene {
    std::vector<std::pair<const char*, double>> beds;  // id, level
    std::vector<AmbientEvent> events;
    bool muzak = false;
};

// The scene of a name; null for a name without a scene (it plays nothing).
const AmbientScene* ambient_scene(const std::string& name);

// The background of the current zone: looping beds, reconciled four times a second, and
// short positioned sounds scattered around the listener on their own timers. A bed or event
// whose sound is missing plays nothing; a bed is tried again at the next check.
class Ambient {
public:
    explicit Ambient(Audio& audio) : _audio(audio) {}

    void update(double dt, const glm::vec3& listener, const std::string& scene);

    const std::string& scene() const { return _scene; }
    engine::json dump_beds() const;  // id -> level, of the beds that play

private:
    void _enter(const std::string& scene, const glm::vec3& listener);
    void _check_beds(const AmbientScene* sc);

    struct Bed {
        SoundHandleRef handle;
        double level = 0.0;
    };

    Audio& _audio;
    std::string _scene;
    bool _entered = false;
    std::vector<double> _timers;
    std::map<std::string, Bed> _beds;
    SoundHandleRef _muzak;
    double _bed_check = 0.0;
};

}  // namespace game
