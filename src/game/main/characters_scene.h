#pragma once
#include <memory>
#include <vector>

#include "engine/scene/node3d.h"
#include "game/core/services.h"

namespace game {

class CharAnimator;
class HoboBody;

// Every person of the game on the yard's asphalt, for looking at them ("--scene=characters"):
// the mover, the client and the six residents at rest and mid-walk, the dog, the mover in
// each emote with four items in his backpack (seen from behind in the back row), and the
// portrait in a corner.
class CharactersScene : public engine::Node3D {
public:
    explicit CharactersScene(Services& s);
    ~CharactersScene() override;

    void enter_tree() override;
    void frame_update(double dt) override;

private:
    Services& _s;
    double _t = 0.0;
    std::vector<std::unique_ptr<CharAnimator>> _anims;
    std::vector<engine::WeakRef<HoboBody>> _emoters;
};

}  // namespace game
