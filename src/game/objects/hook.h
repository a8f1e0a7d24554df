#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/object.h"
#include "game/objects/fixture.h"
#include "game/props/prop_env.h"

namespace game {

class Prop;

// A picture hook ("Hook") in the hall: takes one painting handed to it and holds it frozen on
// the wall until it is taken down. Keys of its record: "o" {"x", "y", "z", "ry"} (the hook
// point and the yaw of the hung painting) and "index" (the hook's number, written into the
// painting's state "hook"). Missing keys read 0, with a warning naming the fixture.
class Hook : public Fixture, public PropHanger {
public:
    uint32_t hooks() const override { return GET_PROMPT | ACCEPTS_HELD | INTERACT_HELD; }
    // No painting hangs here and the prop is one.
    bool accepts_held(PropLike* prop) override;
    std::vector<PromptEntry> get_prompt() override;
    // The player lets go, the painting is hung; true. False for anything not accepted.
    bool interact_held(PropLike* prop) override;

    // Hangs the prop at once (also a peer's hanging): frozen at the hook, "painting:hung".
    void hang_now(Prop& prop);
    // Frees the painting and hands it to the player; whether he took it.
    bool take_down(Prop& prop) override;
    // A peer took it down: the same without the pick-up.
    void unhang(Prop& prop);

    glm::vec3 point() const { return _pt; }
    float yaw() const { return _ry; }
    int index = 0;
    Prop* painting() const { return _painting.get(); }  // null when none hangs
    engine::json state_json() const override;
    // {"hp_nid"}: the hanging painting's network id; the join snapshot hangs it itself,
    // once every prop exists.
    engine::json net_state() const override;

protected:
    void _init_fixture() override;

private:
    glm::vec3 _pt{0.0f};
    float _ry = 0.0f;
    engine::WeakRef<Prop> _painting;
};

}  // namespace game
