#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/object.h"
#include "game/objects/fixture.h"

namespace game {

class Prop;

// The TV wall mount ("TVMount") in the hall: takes the TV handed to it and holds it for the
// rest of the day. Key of its record: "o" {"x", "y", "z"} (the mount point; 0, with a warning
// naming the fixture, when missing).
class TVMount : public Fixture {
public:
    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ACCEPTS_HELD | INTERACT_HELD; }
    // No TV mounted yet and the prop is the TV.
    bool accepts_held(PropLike* prop) override;
    // With a TV mounted, the mount's area stands in front of it: prompts and uses go to the TV.
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;
    // The player lets go and the TV is mounted; true. False for anything not accepted.
    bool interact_held(PropLike* prop) override;
    // Mounts the TV at once (also a peer's mounting): frozen facing the room, "tv:mounted".
    void mount_now(Prop& prop);

    glm::vec3 point() const { return _pt; }
    Prop* tv() const { return _tv.get(); }  // null when none is mounted
    engine::json state_json() const override { return {{"mounted", _tv.get() != nullptr}}; }
    engine::json net_state() const override;  // {"hp_nid"}, as the hook's

protected:
    void _init_fixture() override;

private:
    glm::vec3 _pt{0.0f};
    engine::WeakRef<Prop> _tv;
};

}  // namespace game
