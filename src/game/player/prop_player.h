#pragma once
// The player as props see him; `Player` implements it. A prop that leaves the world, breaks
// or goes to another peer while carried asks him to let go first.

namespace engine {
class Object;
}

namespace game {

class CarryProp;

class PropPlayer {
public:
    virtual float strength() const = 0;   // 0.75 when tired past 85, else 1.0
    virtual CarryProp* held() const = 0;  // null when nothing is carried
    // Lets go of the carried prop where it is; the released prop or null. The flag changes
    // nothing.
    virtual CarryProp* release_held(bool notify = true) = 0;
    // Into a pocket (a pocket item, unless `to_hands`) or the hands; false when refused.
    virtual bool try_pick_up(CarryProp* prop, bool to_hands = false) = 0;
    virtual engine::Object& player_object() = 0;  // the "thrown_by" of a kicked prop

protected:
    ~PropPlayer() = default;
};

}  // namespace game
