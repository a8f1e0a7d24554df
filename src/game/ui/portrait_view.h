#pragma once
#include <filesystem>
#include <memory>

#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "engine/scene/node3d.h"

namespace game {

// The player character's portrait: an offscreen view with a 3D world of its own (the mover's
// model, a warm ambient light and a sun), drawn once into a 128 x 128 transparent picture by
// the main world's renderer. Lives under its host; its viewport goes with it. A missing model
// leaves only the light (a transparent picture).
class PortraitView : public engine::Node3D {
public:
    static constexpr int SIZE = 128;

    PortraitView(engine::render::RenderWorld& main_world, const std::filesystem::path& model_file);
    ~PortraitView() override;

    void ready() override;

    const engine::render::CpuTextureRef& texture() const { return _target; }

private:
    engine::render::RenderWorld& _main;
    std::unique_ptr<engine::render::RenderWorld> _world;  // before the nodes that use it
    engine::render::CpuTextureRef _target;
    engine::WeakRef<engine::render::Camera3D> _cam;
    engine::render::ViewportId _viewport;
};

}  // namespace game
