#pragma once
#include "engine/render/render_world.h"

namespace game {

class FX;

// Puts the effects' particles on screen: each pool of the FX node (the additive flames and
// sparks, the blended smoke, water, foam and dust) becomes one instanced batch of soft round
// camera-facing dots in the render world, one dot per live particle, refreshed from the
// pools' draw data by `sync` after every effects update. The blended dots cover what is
// behind them; the additive ones add light to it, glow brighter than their colour, flicker,
// and keep glowing as they shrink at the end of their life (a fire's embers), so the dense
// base of a fire adds up to a hot core. Both the render world and the FX node must outlive it.
class FxDraw {
public:
    FxDraw(engine::render::RenderWorld& render, const FX& fx);
    ~FxDraw();
    FxDraw(const FxDraw&) = delete;
    FxDraw& operator=(const FxDraw&) = delete;

    // `dt`: the frame's time, which drives the flicker.
    void sync(double dt = 1.0 / 60.0);
    int drawn_additive() const { return _add_n; }
    int drawn_blended() const { return _blend_n; }

private:
    engine::render::RenderWorld& _render;
    const FX& _fx;
    engine::render::MultiMeshId _add, _blend;
    int _add_n = 0, _blend_n = 0;
    double _clock = 0.0;
};

}  // namespace game
