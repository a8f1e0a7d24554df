#pragma once
// What the fire reads and drives besides its own grid: smoke without flames (the toaster
// left on) and the alarm its smoke sets off (the smoke detector). The kinds of the kitchen
// implement them; the fire finds them under the world keys "toaster" and "smokeDetector".

namespace game {

class SmokeSource {
public:
    virtual bool is_smoking() const = 0;

protected:
    ~SmokeSource() = default;
};

class SmokeAlarm {
public:
    virtual void set_on(bool on) = 0;  // sounding while on

protected:
    ~SmokeAlarm() = default;
};

}  // namespace game
