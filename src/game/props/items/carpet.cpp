// The rolled carpet: put down, it is laid on the floor as a cloth instead of lying as a prop.
#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/core/phys.h"
#include "game/core/sinks.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

class Carpet final : public ItemBehaviour {
public:
    // The floor under the prop (0.2 m below it when the ray finds none), a quarter turn
    // from the player's facing; the peers lay theirs from the broadcast.
    bool on_place(Prop& p) const override {
        PropEnv& env = p.env();
        if (!env.carpets) {
            log_warn("items", "no carpet keeper: the carpet is put down rolled up");
            return false;
        }
        glm::vec3 pos = p.pos();
        float floor = pos.y - 0.2f;
        engine::physics::RayQuery q;
        q.from = pos + glm::vec3(0.0f, 0.2f, 0.0f);
        q.to = q.from - glm::vec3(0.0f, 3.0f, 0.0f);
        q.mask = Phys::Q_WORLD;
        q.exclude = {p.body()};
        if (auto hit = env.physics.ray_cast(q)) floor = hit->point.y;
        float yaw = glm::half_pi<float>();
        if (PropPlayer* pl = env.find_player())
            if (auto* player = dynamic_cast<Player*>(&pl->player_object())) yaw += player->yaw;
        const bool charred = p.charred;
        const glm::vec3 point(pos.x, floor, pos.z);
        env.net.bcast_carpet(p.nid, point, yaw, charred);
        p.remove();
        env.carpets->lay_carpet(point, yaw, charred);
        if (env.sound)
            env.sound->play("impact",
                            {{"pos", at(point)}, {"material", "fabric"}, {"strength", 4}});
        return true;
    }
};

}  // namespace

const ItemBehaviour& carpet_behaviour() {
    static const Carpet behaviour;
    return behaviour;
}

}  // namespace game::items
