/*
 * Keeps scene nodes mirrored in a RenderWorld. Each node holds a description that outlives its
 * world entry: setters write to it first and forward the change only while an entry exists, so a
 * node can be configured outside the tree. Entering the tree runs _create, a forced _place and
 * then hooks _sync into the world; leaving undoes this in reverse. From then on _sync passes
 * transform and visibility to _place, which stores them in the description, so those two fields
 * follow the node and not the caller.
 */
#include "engine/render/nodes3d.h"

namespace engine::render {

VisualNode3D::VisualNode3D(RenderWorld& world, std::string name)
    : Node3D(std::move(name)), _world(world) {}

VisualNode3D::~VisualNode3D() {
    // A node freed while registered (its tree torn down without exit): the subclass has
    // removed its entry already; the sync hook goes here.
    if (_registered) _world.remove_sync(_sync_id);
}

// _registered is set before _create and _sync because the _push helpers reached through _place do
// nothing while it is false. The hook is added last, so it can only run once the entry exists. A
// second call returns early and adds no second entry.
void VisualNode3D::enter_tree() {
    if (_registered) return;
    _registered = true;
    _create();
    // Forced, since a hidden node still at version 0 would match the initial _seen values and
    // never be placed.
    _sync(true);
    _sync_id = _world.add_sync([this] { _sync(false); });
}

// The hook goes first so that no sync can reach an entry that _destroy has removed.
void VisualNode3D::exit_tree() {
    if (!_registered) return;
    _world.remove_sync(_sync_id);
    _sync_id = {};
    _destroy();
    _registered = false;
}

// Skips the world call when nothing changed: with version 5 and visible already seen, another sync
// at version 5 returns, while hiding the node at version 5 still gets through to _place.
void VisualNode3D::_sync(bool force) {
    uint64_t v = transform_version();
    bool vis = is_visible_in_tree();
    if (!force && v == _seen_version && vis == _seen_visible) return;
    _seen_version = v;
    _seen_visible = vis;
    _place(global_transform(), vis);
}

MeshInstance3D::MeshInstance3D(RenderWorld& world, MeshInstanceDesc desc, std::string name)
    : VisualNode3D(world, std::move(name)), _desc(std::move(desc)) {}

// The entry must be removed here: once the base destructor runs, a virtual call to _destroy would
// no longer reach this class. After a normal exit _id is already empty, so nothing is removed
// twice.
MeshInstance3D::~MeshInstance3D() {
    if (_id.valid()) world().remove_mesh(_id);
}
void MeshInstance3D::_create() {
    _id = world().add_mesh(_desc);
}
void MeshInstance3D::_destroy() {
    world().remove_mesh(_id);
    _id = {};
}
void MeshInstance3D::_place(const glm::mat4& global, bool visible) {
    // Stored even without an entry, so a later add_mesh in _push starts at the right place.
    _desc.transform = global;
    _desc.visible = visible;
    if (_id.valid()) {
        world().set_mesh_transform(_id, global);
        world().set_mesh_visible(_id, visible);
    }
}
// When update_mesh refuses the description, the entry is dropped and _id cleared. The node stays
// registered, and the next setter call takes the other branch and adds a new entry from the whole
// description.
void MeshInstance3D::_push() {
    if (!is_registered()) return;
    if (_id.valid()) {
        if (!world().update_mesh(_id, _desc)) {
            world().remove_mesh(_id);
            _id = {};
        }
    } else {
        _id = world().add_mesh(_desc);
    }
}
void MeshInstance3D::set_mesh(MeshRef mesh) {
    _desc.mesh = std::move(mesh);
    _push();
}
void MeshInstance3D::set_material_override(MaterialRef material) {
    _desc.material = std::move(material);
    _push();
}
void MeshInstance3D::set_surface_material(size_t surface, MaterialRef material) {
    // Grows the list only as far as needed: setting surface 3 on a list of one gives four slots,
    // with 1 and 2 left null.
    if (_desc.surface_materials.size() <= surface) _desc.surface_materials.resize(surface + 1);
    _desc.surface_materials[surface] = std::move(material);
    _push();
}
MaterialRef MeshInstance3D::surface_material(size_t surface) const {
    return surface < _desc.surface_materials.size() ? _desc.surface_materials[surface] : nullptr;
}
void MeshInstance3D::set_layers(uint32_t layers) {
    _desc.layers = layers;
    _push();
}
void MeshInstance3D::set_cast_shadow(bool cast) {
    _desc.cast_shadow = cast;
    _push();
}
void MeshInstance3D::set_custom_aabb(const Aabb& box) {
    _desc.custom_aabb = box;
    _push();
}
void MeshInstance3D::set_visibility_range(float begin, float end) {
    _desc.visibility_begin = begin;
    _desc.visibility_end = end;
    _push();
}
void MeshInstance3D::set_desc(const MeshInstanceDesc& desc) {
    // The node owns transform and visibility, so the caller's values are discarded. Taking them
    // would leave the entry misplaced, because _sync does not place an unmoved node again.
    glm::mat4 xf = _desc.transform;
    bool vis = _desc.visible;
    _desc = desc;
    _desc.transform = xf;
    _desc.visible = vis;
    _push();
}

Light3D::Light3D(RenderWorld& world, LightDesc desc, std::string name)
    : VisualNode3D(world, std::move(name)), _desc(desc) {}
Light3D::~Light3D() {
    if (_id.valid()) world().remove_light(_id);
}
void Light3D::_create() {
    _id = world().add_light(_desc);
}
void Light3D::_destroy() {
    world().remove_light(_id);
    _id = {};
}
void Light3D::_place(const glm::mat4& global, bool visible) {
    _desc.transform = global;
    _desc.visible = visible;
    _push();
}
void Light3D::_push() {
    // Outside the tree the change just stays in _desc, which _create hands over whole on entry.
    if (is_registered()) world().update_light(_id, _desc);
}
void Light3D::set_color(const glm::vec3& color) {
    _desc.color = color;
    _push();
}
void Light3D::set_energy(float energy) {
    _desc.energy = energy;
    _push();
}
void Light3D::set_range(float range) {
    _desc.range = range;
    _push();
}
void Light3D::set_shadows(bool on) {
    _desc.shadows = on;
    _push();
}
void Light3D::set_desc(const LightDesc& desc) {
    glm::mat4 xf = _desc.transform;
    bool vis = _desc.visible;
    _desc = desc;
    _desc.transform = xf;
    _desc.visible = vis;
    _push();
}

// Fields not named in the initializer keep their LightDesc defaults.
OmniLight3D::OmniLight3D(RenderWorld& world, float range, std::string name)
    : Light3D(world, LightDesc{.type = LightType::point, .range = range}, std::move(name)) {}
SpotLight3D::SpotLight3D(RenderWorld& world, float range, float angle_deg, std::string name)
    : Light3D(world,
              LightDesc{.type = LightType::spot, .range = range, .spot_angle_deg = angle_deg},
              std::move(name)) {}
DirectionalLight3D::DirectionalLight3D(RenderWorld& world, std::string name)
    : Light3D(world, LightDesc{.type = LightType::directional}, std::move(name)) {}

Camera3D::Camera3D(RenderWorld& world, CameraDesc desc, std::string name)
    : VisualNode3D(world, std::move(name)), _desc(desc) {}
Camera3D::~Camera3D() {
    if (_id.valid()) world().remove_camera(_id);
}
void Camera3D::_create() {
    _id = world().add_camera(_desc);
    // Honours a make_current() made before there was an id. The flag is not cleared, so the camera
    // takes over again each time it re-enters the tree.
    if (_want_current) world().set_current_camera(_id);
}
void Camera3D::_destroy() {
    world().remove_camera(_id);
    _id = {};
}
// Visibility is ignored: hiding a camera node neither removes its entry nor stops it being
// current.
void Camera3D::_place(const glm::mat4& global, bool visible) {
    (void)visible;
    _desc.transform = global;
    _push();
}
void Camera3D::_push() {
    if (is_registered()) world().update_camera(_id, _desc);
}
void Camera3D::make_current() {
    _want_current = true;
    if (_id.valid()) world().set_current_camera(_id);
}
bool Camera3D::is_current() const {
    // The validity test keeps a camera outside the tree from matching through an empty id.
    return _id.valid() && world().current_camera() == _id;
}
void Camera3D::set_fov(float fov_y_deg) {
    _desc.fov_y_deg = fov_y_deg;
    _push();
}
void Camera3D::set_far(float far) {
    _desc.far = far;
    _push();
}
void Camera3D::set_near(float near) {
    _desc.near = near;
    _push();
}
void Camera3D::set_cull_mask(uint32_t mask) {
    _desc.cull_mask = mask;
    _push();
}

MultiMeshInstance3D::MultiMeshInstance3D(RenderWorld& world, MultiMeshDesc desc, int instance_count,
                                         std::string name)
    : VisualNode3D(world, std::move(name)), _desc(std::move(desc)) {
    // Sizes the three instance arrays; _id is still empty, so the world is not touched.
    set_instance_count(instance_count);
}
MultiMeshInstance3D::~MultiMeshInstance3D() {
    if (_id.valid()) world().remove_multimesh(_id);
}
// A new entry knows nothing of earlier setter calls, so every instance is replayed from the local
// arrays, which also restores them after the node leaves and re-enters.
void MultiMeshInstance3D::_create() {
    _id = world().add_multimesh(_desc, instance_count());
    for (int i = 0; i < instance_count(); ++i) {
        world().set_instance_transform(_id, i, _transforms[size_t(i)]);
        world().set_instance_color(_id, i, _colors[size_t(i)]);
        world().set_instance_custom(_id, i, _customs[size_t(i)]);
    }
    world().set_visible_instance_count(_id, _visible_count);
}
void MultiMeshInstance3D::_destroy() {
    world().remove_multimesh(_id);
    _id = {};
}
void MultiMeshInstance3D::_place(const glm::mat4& global, bool visible) {
    _desc.transform = global;
    _desc.visible = visible;
    if (_id.valid()) world().update_multimesh(_id, _desc);
}
// Negative counts become 0. The three arrays always get the same length, which lets one index
// check against instance_count() cover them all. A stored visible count of 80 drops to 50 when the
// count becomes 50, while -1 passes the test untouched.
void MultiMeshInstance3D::set_instance_count(int count) {
    count = std::max(count, 0);
    _transforms.assign(size_t(count), glm::mat4(1.0f));
    _colors.assign(size_t(count), glm::vec4(1.0f));
    _customs.assign(size_t(count), glm::vec4(0.0f));
    if (_visible_count > count) _visible_count = count;
    if (_id.valid()) world().set_instance_count(_id, count);
}
void MultiMeshInstance3D::set_instance_transform(int index, const glm::mat4& transform) {
    if (index < 0 || index >= instance_count()) return;
    _transforms[size_t(index)] = transform;
    if (_id.valid()) world().set_instance_transform(_id, index, transform);
}
void MultiMeshInstance3D::set_instance_color(int index, const glm::vec4& color) {
    if (index < 0 || index >= instance_count()) return;
    _colors[size_t(index)] = color;
    if (_id.valid()) world().set_instance_color(_id, index, color);
}
void MultiMeshInstance3D::set_instance_custom(int index, const glm::vec4& custom) {
    if (index < 0 || index >= instance_count()) return;
    _customs[size_t(index)] = custom;
    if (_id.valid()) world().set_instance_custom(_id, index, custom);
}
void MultiMeshInstance3D::set_visible_instance_count(int count) {
    // Any negative value becomes -1; with 20 instances, 30 is cut to 20 and 0 stays 0.
    _visible_count = count < 0 ? -1 : std::min(count, instance_count());
    if (_id.valid()) world().set_visible_instance_count(_id, _visible_count);
}
void MultiMeshInstance3D::set_material(MaterialRef material) {
    _desc.material = std::move(material);
    // Sends only the description; the instance arrays are not sent again.
    if (_id.valid()) world().update_multimesh(_id, _desc);
}

Label3D::Label3D(RenderWorld& world, LabelDesc desc, std::string name)
    : VisualNode3D(world, std::move(name)), _desc(std::move(desc)) {}
Label3D::~Label3D() {
    if (_id.valid()) world().remove_label(_id);
}
void Label3D::_create() {
    _id = world().add_label(_desc);
}
void Label3D::_destroy() {
    world().remove_label(_id);
    _id = {};
}
void Label3D::_place(const glm::mat4& global, bool visible) {
    _desc.transform = global;
    _desc.visible = visible;
    _push();
}
// Also called from _place, so moving a label sends its whole description, text included.
void Label3D::_push() {
    if (is_registered()) world().update_label(_id, _desc);
}
void Label3D::set_text(const std::string& text) {
    _desc.text = text;
    _push();
}
void Label3D::set_color(const glm::vec4& color) {
    _desc.color = color;
    _push();
}
void Label3D::set_desc(const LabelDesc& desc) {
    // As with the other nodes, the placement last set by _place survives the replacement.
    glm::mat4 xf = _desc.transform;
    bool vis = _desc.visible;
    _desc = desc;
    _desc.transform = xf;
    _desc.visible = vis;
    _push();
}

}  // namespace engine::render
