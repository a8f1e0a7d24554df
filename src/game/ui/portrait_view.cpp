/*
 * Builds a small scene in a world of its own and has the main world's renderer draw it once into a
 * texture. The constructor fills the private world with the model, a light, a camera and the node
 * that syncs the model's meshes; ready() then registers the viewport with the main world, and the
 * destructor takes both apart again. The main world must therefore outlive this node.
 */
#include "game/ui/portrait_view.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_instance.h"
#include "engine/assets/model_render_sync.h"
#include "engine/render/nodes3d.h"

namespace game {

PortraitView::PortraitView(engine::render::RenderWorld& main_world,
                           const std::filesystem::path& model_file)
    : engine::Node3D("Portrait"),
      _main(main_world),
      _world(std::make_unique<engine::render::RenderWorld>()),
      _target(std::make_shared<engine::render::CpuTexture>()) {
    namespace render = engine::render;
    render::Environment env;
    env.background = render::Background::transparent;
    env.ambient_color = glm::vec3(render::color_from_hex("#d9c7a8"));
    env.ambient_energy = 0.8f;
    env.fog = false;
    _world->set_environment(env);
    std::error_code ec;
    // With the error_code overload a failed lookup gives false instead of throwing, so an
    // unreadable path counts as a missing model.
    if (std::filesystem::exists(model_file, ec)) {
        auto model = engine::assets::load_model_scene(model_file);
        model->set_rotation(glm::angleAxis(glm::radians(18.0f), glm::vec3(0, 1, 0)));
        add_child(std::move(model));
    }
    auto* sun = make_child<render::DirectionalLight3D>(*_world, "PortraitSun");
    sun->set_energy(1.4f);
    sun->set_rotation_euler({glm::radians(-30.0f), glm::radians(35.0f), 0.0f});
    auto* cam = make_child<render::Camera3D>(*_world, render::CameraDesc{.fov_y_deg = 28.0f});
    // lookAt() gives a world-to-camera matrix, while a node's transform places the camera in the
    // world, hence the inverse.
    cam->set_transform(glm::inverse(
        glm::lookAt(glm::vec3(0, 1.62f, 1.35f), glm::vec3(0, 1.55f, 0), glm::vec3(0, 1, 0))));
    cam->make_current();
    make_child<engine::assets::ModelRenderSync>(*_world, this);
    _cam = engine::WeakRef<render::Camera3D>(cam);
}

void PortraitView::ready() {
    // The camera has its id once it is in the tree (children enter after their parent).
    engine::render::Camera3D* cam = _cam.get();
    // Becoming ready a second time must not add another viewport: the destructor removes just the
    // one id kept here.
    if (_viewport.valid() || !cam) return;
    engine::render::ViewportDesc vp;
    vp.world = _world.get();
    vp.camera = cam->id();
    vp.target = _target;
    vp.size = {SIZE, SIZE};
    vp.update = engine::render::UpdateMode::once;
    vp.transparent_background = true;
    vp.read_back = true;  // the picture also lands in the texture's image (tests, tools)
    _viewport = _main.add_viewport(vp);
}

PortraitView::~PortraitView() {
    // The camera, the light and the meshes leave their world before it goes.
    while (child_count() > 0) detach_child(children().back().get()).reset();
    _main.remove_viewport(_viewport);
}

}  // namespace game
