#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "game/objects/fixture.h"

namespace engine {
class Node;
class Node3D;
}  // namespace engine

namespace game {

class Audio;
class FX;
class FireSystem;
class Game;
class SoundHandle;
struct PropEnv;
struct SoundOptions;
class WaterSystem;

// The base of the flat's appliances and water fixtures: a fixture that also reaches the
// household simulations, the effects, sound loops, materials and prop spawning. Everything
// beyond the hub is optional: give `props` (the main scene's prop environment) after `setup`
// for toast props, materials, shards and the shared random source; without it those are
// skipped and a random source of the fixture's own is used.
class SimFixture : public Fixture {
public:
    PropEnv* props = nullptr;

protected:
    Game* _game() const;
    engine::Rng& _rng();
    FX* _fx() const;
    Audio* _audio() const;
    FireSystem* _fire() const;
    WaterSystem* _water() const;
    // A named loop (null without the audio service).
    std::shared_ptr<SoundHandle> _loop(const std::string& name, const SoundOptions& o) const;
    static void _stop(std::shared_ptr<SoundHandle>& h, double fade = 0.05);
    // Gives every surface of a mesh node the library's material of that name.
    void _set_mat(engine::Node* node, const std::string& mat) const;
    void _emit(const std::string& name, const engine::json& data = nullptr) const;
    void _toast(const std::string& key, const std::string& kind) const;
    void _say(const std::string& key) const;
    // "fixture:broken" with {"kind", "obj": this fixture's id}, and "broken" + 1.
    void _broken(const std::string& kind) const;
    static engine::Node3D* _n3(engine::Node* n);
    glm::vec3 _floor_y(const glm::vec3& p) const;

private:
    engine::Rng _own_rng{0x51f1u};
};

}  // namespace game
