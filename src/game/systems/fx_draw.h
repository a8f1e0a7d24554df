#pragma once
#include "engine/render/render_world.h"

namespace game {

class FX;

// Puts the effects' particles on screen: each pool of the FX node (the additive flames and
// sparks, the blended smoke, water, foam and dust) becomes one instanced batch of soft round
// camera-facing dots in the render world, refreshed from the pools' draw data by `sync`
// after every effects update. Both the render world and the FX node must outlive it.
class FxDraw {
public:
    FxDraw(engine::render::RenderWorld& render, const FX& fx);
    ~FxDraw();
    FxDraw(const FxDraw&) = delete;
    FxDraw& operator=(const FxDraw&) = delete;

    void sync();
    int drawn_additive() const { return _add_n; }
    int drawn_blended() const { return _blend_n; }

private:
    engine::render::RenderWorld& _render;
    const FX& _fx;
    engine::render::MultiMeshId _add, _blend;
    int _add_n = 0, _blend_n = 0;
};

}  // namespace game
