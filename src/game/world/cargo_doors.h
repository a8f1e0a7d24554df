#pragma once
#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"

namespace game {

// The controller of the parked truck's rear doors, ramp and cargo gate, as the yard truck
// drives it (the truck model's `TruckDoors` implements it).
class CargoDoors {
public:
    virtual ~CargoDoors() = default;
    virtual bool is_open() const = 0;  // the loading state: doors open, ramp shown
    virtual void toggle() = 0;
    virtual void update(double dt) = 0;
    // Puts the cargo gate box across the rear opening of the given static body, placed by
    // `offset`; the gate is off while the doors are open.
    virtual void make_gate(engine::physics::BodyId gate, const glm::vec3& offset) = 0;
};

}  // namespace game
