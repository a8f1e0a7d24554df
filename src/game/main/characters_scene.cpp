/*
 * Builds a fixed display of animated people, a dog and a row of emote poses under one sun and one
 * camera. enter_tree() does it once, and loads the item definitions before the back row, which
 * picks its backpack items from them. Animators and bodies read time through one closure over _t,
 * which frame_update() moves forward. frame_update() also restarts the emotes, pairing _emoters
 * with Emotes::LIST by index, so both must keep the same order.
 */
#include "game/main/characters_scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/assets/model_render_sync.h"
#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_system.h"
#include "game/core/item_defs.h"
#include "game/player/char_animator.h"
#include "game/player/emotes.h"
#include "game/player/hobo_body.h"
#include "game/ui/ui_theme.h"

namespace game {

namespace {
// Base names of the .glb files in assets/characters/. The rows take their length and centring from
// the count, and the dog's place follows it too.
const char* const PEOPLE[] = {"hobo",         "biz",        "town_ded",   "town_mama",
                              "town_dvornik", "town_pacan", "town_babka", "town_muzhik"};
}

CharactersScene::CharactersScene(Services& s) : engine::Node3D("Characters"), _s(s) {}

// Defined here, where CharAnimator is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
CharactersScene::~CharactersScene() = default;

void CharactersScene::enter_tree() {
    // Entering the tree again keeps the first build; without this check a second set of models and
    // bodies would be added.
    if (child_count() > 0) return;
    namespace render = engine::render;
    render::RenderWorld& world = _s.app.render_world();
    render::Environment env;
    env.ambient_energy = 0.9f;
    env.fog = false;
    world.set_environment(env);
    auto floor = std::make_shared<render::MeshData>();
    {
        render::MeshSurface f;
        f.positions = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
        f.normals.assign(4, {0, 1, 0});
        // Both triangles run counter-clockwise seen from above, in line with the upward normals.
        f.indices = {0, 2, 1, 0, 3, 2};
        f.material = std::make_shared<render::MaterialDesc>();
        f.material->albedo = render::color_from_hex("#55585c");
        floor->surfaces.push_back(std::move(f));
    }
    make_child<engine::assets::ModelNode>("Floor", floor);

    const engine::Files& files = _s.app.files();
    ItemDefs::load_defs(_s.defs, files);
    // Captures this, so whatever calls the clock must not outlive the scene.
    auto clock = [this] { return _t; };
    // Front row at rest, second row walking in place, each person facing the camera.
    const int n = int(std::size(PEOPLE));
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < n; ++i) {
            auto model = engine::assets::load_model_scene(
                files.game_path(std::string("assets/characters/") + PEOPLE[i] + ".glb"));
            // For eight people the middle index is 3.5, so x runs from -3.325 to 3.325.
            model->set_position(
                {(float(i) - (n - 1) * 0.5f) * 0.95f, 0.0f, row == 0 ? 1.2f : -0.6f});
            auto* m = static_cast<engine::Node3D*>(add_child(std::move(model)));
            auto anim = std::make_unique<CharAnimator>(m, clock);
            anim->set_loco(row == 0 ? "idle" : "walk");
            // Staggered start times keep a row from moving in step: 0.2 for the first person, 2.79
            // for the eighth.
            if (auto* ap = anim->tree()) ap->advance(0.37 * i + 0.2);
            _anims.push_back(std::move(anim));
        }
    auto dog = engine::assets::load_model_scene(files.game_path("assets/characters/dog.glb"));
    // With eight people x is 4.4625, beyond the last person at 3.325.
    dog->set_position({(n + 0.5f) * 0.5f * 1.05f, 0.0f, 1.9f});
    dog->set_rotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
    add_child(std::move(dog));

    // The back row: the mover in each emote, turned half away so that his crate shows.
    std::vector<ItemRecordRef> items;
    // Takes the first four definitions that have a model file and are less than 0.4 wide; fewer
    // matches give fewer items.
    for (const auto& [id, def] : _s.defs.defs) {
        if (items.size() == 4) break;
        if (files.game_file_exists("assets/props/" + id + ".glb") &&
            def->size_or(glm::vec3(1)).x < 0.4f)
            items.push_back(make_item(id));
    }
    for (size_t i = 0; i < Emotes::LIST.size(); ++i) {
        auto body = std::make_unique<HoboBody>(BodyEnv{files, &_s.defs, clock},
                                               std::function<PlayerLike()>());
        HoboBody* b = static_cast<HoboBody*>(add_child(std::move(body)));
        PlayerLike o;
        // 5.5 is the middle of indexes 0 to 11, so twelve emotes span x from -4.4 to 4.4.
        o.feet_vis = {(float(i) - 5.5f) * 0.8f, 0.0f, -2.6f};
        o.yaw = engine::pi<float> - 0.9f;
        b->update_body(0.0, o);
        b->refresh_backpack(items);
        b->emote(Emotes::LIST[i].id);
        _emoters.push_back(engine::WeakRef<HoboBody>(b));
    }

    auto* sun = make_child<render::DirectionalLight3D>(world, "Sun");
    sun->set_energy(1.3f);
    sun->set_shadows(true);
    sun->set_rotation_euler({glm::radians(-48.0f), glm::radians(28.0f), 0.0f});
    auto* cam = make_child<render::Camera3D>(world, render::CameraDesc{.fov_y_deg = 42.0f});
    // lookAt() gives the world-to-camera matrix; its inverse is the camera's own transform.
    cam->set_global_transform(glm::inverse(
        glm::lookAt(glm::vec3(0.3f, 4.6f, 8.6f), glm::vec3(0, 0.55f, -0.5f), {0, 1, 0})));
    cam->make_current();
    make_child<engine::assets::ModelRenderSync>(world, this);

    // The portrait in the top left corner.
    auto* layer = make_child<engine::ui::UiLayer>(_s.ui, 5, "PortraitLayer");
    auto* rect = layer->make_child<engine::ui::TextureRect>("Portrait");
    rect->texture = _s.theme.portrait(*this, world);
    rect->set_position({12, 12});
    rect->set_size({128, 128});
}

void CharactersScene::frame_update(double dt) {
    _t += dt;
    // Each emote starts again when it ends, 0.9 s in, so that a picture shows it fully.
    for (size_t i = 0; i < _emoters.size(); ++i)
        if (HoboBody* b = _emoters[i].get())
            if (Emotes::Mod* m = b->emote_mod(); m && (m->id.empty() || m->age > 1.3)) {
                m->play(Emotes::LIST[i].id);
                // From the second round on, only the stretch from 0.9 to about 1.3 is shown.
                m->age = 0.9;
            }
}

}  // namespace game
