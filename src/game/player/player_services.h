#pragma once
// The narrow interfaces through which the player reaches systems built beside it. Each real
// system implements its interface on the object it registers in the hub (the slot named in
// brackets); the player finds it with `Game::get<...>(slot)` at the moment it needs it and
// does without it when absent. A missing system changes nothing but that one effect.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/core/interact.h"
#include "game/player/item_record.h"

namespace game {

// The elevator cabin [elevator]: whether a point rides it, and its lift during this step.
class LiftCabin {
public:
    virtual bool contains(const glm::vec3& point) const = 0;
    virtual float delta() const = 0;  // metres the cabin rose in its last update

protected:
    ~LiftCabin() = default;
};

// Floor wetness of the water simulation [water]: 0 dry .. 1.
class WetFloor {
public:
    virtual double wet_at(double x, double z) const = 0;

protected:
    ~WetFloor() = default;
};

// The paint simulation [paint]: true when the point lies on a paintable wall and was painted.
class PaintTarget {
public:
    virtual bool stroke(const glm::vec3& point, const glm::vec3& normal, const std::string& color,
                        double amount) = 0;

protected:
    ~PaintTarget() = default;
};

// The fire simulation [fire]: puts out what lies in a cone; the number of things hit.
class FireTarget {
public:
    virtual int extinguish_cone(const glm::vec3& origin, const glm::vec3& dir, double range,
                                double cos_half_angle, double power, double dt) = 0;

protected:
    ~FireTarget() = default;
};

// Particle effects [fx]: a burst of an emitter by name ("dust", "foam").
class ParticleBurst {
public:
    virtual void burst(const std::string& emitter, const glm::vec3& pos, const glm::vec3& dir,
                       int count) = 0;
    virtual double quality_factor() const { return 1.0; }  // the preset's "particles"

protected:
    ~ParticleBurst() = default;
};

// Ground queries of the lawn [lawn].
class GroundQuery {
public:
    virtual bool is_mud(double x, double z) const = 0;

protected:
    ~GroundQuery() = default;
};

// Something that knows where it lies (the laid carpet under the world key "carpet").
class HasCenter {
public:
    virtual glm::vec3 center() const = 0;

protected:
    ~HasCenter() = default;
};

// The takers of the player's actions ahead of the player [prologue], [town].
class ActionHook {
public:
    // A non-empty list replaces the player's prompts.
    virtual std::vector<PromptEntry> hook_prompts() { return {}; }
    // "use", "throw", "lmb", "rmb": true when it took the action.
    virtual bool intercept(const std::string& /*kind*/) { return false; }

protected:
    ~ActionHook() = default;
};

// What the player shows on the HUD beyond the hub's messages [hud].
class PlayerHud {
public:
    virtual void flash(const std::string& kind, double strength) = 0;
    virtual void show_death(const std::string& reason) = 0;
    virtual void hide_death() = 0;
    virtual void set_charging(bool on) = 0;
    virtual std::string item_name(const ItemRecord& item) const { return item.def_id; }
    virtual void render_inventory() {}

protected:
    ~PlayerHud() = default;
};

// The third-person body the player drives (set on the player; none: every call is skipped).
class PlayerBody {
public:
    virtual void trigger(const std::string& action) = 0;  // "jump", "hit", "die", "kick", ...
    virtual void anim_reset() = 0;
    virtual void place(const glm::vec3& feet, float yaw) = 0;
    virtual void update_body(double dt) = 0;
    virtual void refresh_backpack(const std::vector<ItemRecordRef>& slots) = 0;

protected:
    ~PlayerBody() = default;
};

}  // namespace game
