#pragma once
#include <optional>
#include <span>

#include <glm/glm.hpp>

#include "engine/render/render_world.h"

namespace game {

class Prop;

// What a contact shadow needs of a prop: the centre of its underside and its half sizes
// along the world's x and z.
struct ShadowCaster {
    glm::vec3 bottom{0.0f};
    glm::vec2 half{0.0f};
};

// Soft dark blobs laid under the loose props, on whatever each one stands on, so that they
// sit on their floors, tables and shelves where the preset draws no ambient occlusion. One
// instanced draw; a blob is a little wider than its prop and fades toward its edge.
class ContactShadows {
public:
    static constexpr int CAPACITY = 768;
    static constexpr float SPREAD = 1.6f;   // blob size over the footprint
    static constexpr float OPACITY = 0.6f;  // at the centre
    static constexpr float LIFT = 0.006f;   // metres over the surface it lies on

    explicit ContactShadows(engine::render::RenderWorld& render);
    ~ContactShadows();
    ContactShadows(const ContactShadows&) = delete;
    ContactShadows& operator=(const ContactShadows&) = delete;

    // Draws one blob per caster (past CAPACITY the rest go without); returns how many.
    int sync(std::span<const ShadowCaster> casters);
    int drawn() const { return _drawn; }

    // A prop's caster: the box of its colliders at its pose. None while it is held, once it
    // is broken, burnt or removed, or when it has no size.
    static std::optional<ShadowCaster> of(const Prop& prop);

private:
    engine::render::RenderWorld& _render;
    engine::render::MultiMeshId _batch;
    int _drawn = 0;
};

}  // namespace game
