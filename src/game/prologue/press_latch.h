#pragma once
// Key presses of the drive carried from the frame to the fixed step. `Inp` latches presses
// once per rendered frame, and a frame may run no fixed step or two: each press of a watched
// key counts once, in the first fixed step after the frame that latched it.
#include <set>
#include <string>

namespace game {

class Inp;

class PressLatch {
public:
    // The drive's keys: camera, horn, wipers, lights, blinkers, hazard lights.
    static constexpr const char* KEYS[] = {"KeyC", "KeyH", "KeyV", "KeyL", "KeyZ", "KeyX", "KeyB"};

    void frame(const Inp& inp);  // after `Inp` latched this frame
    void add(const std::string& code) { _pending.insert(code); }
    void step() { _taken.swap(_pending), _pending.clear(); }  // at the start of a fixed step
    bool pressed(const std::string& code) const { return _taken.count(code) > 0; }
    void clear() { _pending.clear(), _taken.clear(); }

private:
    std::set<std::string> _pending;  // latched, not yet seen by a step
    std::set<std::string> _taken;    // seen by the current step
};

}  // namespace game
