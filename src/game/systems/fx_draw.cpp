#include "game/systems/fx_draw.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh_builder.h"
#include "game/core/fx.h"

namespace game {

namespace {

engine::render::MultiMeshId make_batch(engine::render::RenderWorld& render, bool additive,
                                       size_t capacity) {
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = additive ? "fx_additive" : "fx_blended";
    mat->shader = "particles";
    mat->unshaded = true;
    mat->transparency = engine::render::Transparency::alpha_blend;
    // Flames and sparks are laid over the scene rather than added to it: added light washes
    // out to white over the flat's pale walls and floors in daylight, laid colour stays orange.
    mat->blend_additive = false;
    mat->depth_write = false;
    mat->cast_shadow = false;
    mat->receive_shadow = false;
    mat->cull = engine::render::CullMode::none;
    mat->render_priority = additive ? 3 : 2;  // glow over the smoke it rises through
    engine::render::MultiMeshDesc mm;
    mm.mesh = engine::render::make_mesh(engine::render::make_quad({1.0f, 1.0f}), mat, mat->name);
    mm.material = mat;
    mm.cast_shadow = false;
    // The dots move every frame: one box over the whole block rather than one made from them.
    mm.custom_aabb = {{-200.0f, -50.0f, -200.0f}, {200.0f, 150.0f, 200.0f}};
    auto id = render.add_multimesh(mm, int(capacity));
    render.set_visible_instance_count(id, 0);
    return id;
}

int upload(engine::render::RenderWorld& render, engine::render::MultiMeshId id, const PSystem& ps) {
    auto pos = ps.positions();
    auto col = ps.colors();
    auto size = ps.sizes();
    const int n = int(std::min({pos.size(), col.size(), size.size(), ps.capacity()}));
    for (int i = 0; i < n; ++i) {
        render.set_instance_transform(id, i, glm::translate(glm::mat4(1.0f), pos[size_t(i)]));
        render.set_instance_color(id, i, col[size_t(i)]);
        render.set_instance_custom(id, i, {size[size_t(i)], 0.0f, 0.0f, 0.0f});
    }
    render.set_visible_instance_count(id, n);
    return n;
}

}  // namespace

FxDraw::FxDraw(engine::render::RenderWorld& render, const FX& fx) : _render(render), _fx(fx) {
    _add = make_batch(render, true, fx.additive().capacity());
    _blend = make_batch(render, false, fx.blended().capacity());
}

FxDraw::~FxDraw() {
    _render.remove_multimesh(_add);
    _render.remove_multimesh(_blend);
}

void FxDraw::sync() {
    _add_n = upload(_render, _add, _fx.additive());
    _blend_n = upload(_render, _blend, _fx.blended());
}

}  // namespace game
