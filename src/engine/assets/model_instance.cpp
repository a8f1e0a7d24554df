/*
 * Turns a ModelAsset into a tree of live nodes, and flattens a posed tree back into a single mesh.
 * Builder first decides which asset nodes are bones and groups them by skeleton, then creates
 * scene nodes and skeletons from the top down, and binds skins and clips last, when all their
 * targets exist. For a posed mesh, the tree is instantiated, its player advanced, its skeletons
 * updated and its visible meshes baked, in that order.
 */
#include "engine/assets/model_instance.h"

#include <algorithm>
#include <map>

#include "engine/anim/animation_player.h"
#include "engine/anim/skeleton.h"
#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_node.h"
#include "engine/core/log.h"

namespace engine::assets {

namespace {

// Where an asset node ended up as a bone: the index of its skeleton in _skeletons and its bone
// index there. Both stay -1 for a node that is no bone.
struct BoneRef {
    int group = -1;
    int bone = -1;
};

class Builder {
public:
    explicit Builder(const ModelAsset& a) : _a(a), _n(a.nodes.size()) {}
    std::unique_ptr<Node3D> run();

private:
    void _find_bones();
    void _make_skeletons_under(int parent, Node3D* parent_node);
    void _build(int index, Node3D* parent_node);
    Node3D* _attachment(BoneRef b);

    // Held by reference, so the asset must outlive the builder.
    const ModelAsset& _a;
    size_t _n;
    std::vector<uint8_t> _is_bone;
    std::vector<BoneRef> _bone_of;
    // One skeleton per parent of bone roots (-1: the model root).
    std::map<int, int> _group_of_parent;
    // Indexed by group, as _skeletons is: entry g lists the topmost bones of skeleton g.
    std::vector<std::vector<int>> _group_roots;
    std::vector<anim::Skeleton*> _skeletons;
    // Keyed by group and bone, so that several nodes hanging from one bone share a single
    // attachment.
    std::map<std::pair<int, int>, Node3D*> _attachments;
    std::vector<std::pair<ModelNode*, int>> _skinned;  // node, skin
};

// Marks the bones and sorts their topmost ones into groups. In a chain armature, hip (joint),
// helper, knee (joint), the helper becomes a bone because it has joints on both sides. The
// armature has none above it, so it stays an ordinary node and becomes the parent of the skeleton
// that starts at hip.
void Builder::_find_bones() {
    _is_bone.assign(_n, 0);
    _bone_of.assign(_n, {});
    std::vector<uint8_t> joint(_n, 0);
    for (const SkinDesc& s : _a.skins)
        for (int j : s.joints)
            if (j >= 0 && j < int(_n)) joint[j] = 1;
    // A node between two joints (a joint below it and above it) is a bone too.
    std::vector<uint8_t> joint_below(_n, 0);
    for (size_t i = 0; i < _n; ++i) {
        if (!joint[i]) continue;
        int guard = 0;
        // The guard ends the walk when the parent links form a cycle.
        for (int p = _a.nodes[i].parent; p >= 0 && p < int(_n) && guard++ <= int(_n);
             p = _a.nodes[p].parent)
            joint_below[p] = 1;
    }
    for (size_t i = 0; i < _n; ++i) {
        if (joint[i]) {
            _is_bone[i] = 1;
            continue;
        }
        if (!joint_below[i]) continue;
        int guard = 0;
        for (int p = _a.nodes[i].parent; p >= 0 && p < int(_n) && guard++ <= int(_n);
             p = _a.nodes[p].parent)
            if (joint[p]) {
                _is_bone[i] = 1;
                break;
            }
    }
    for (size_t i = 0; i < _n; ++i) {
        if (!_is_bone[i]) continue;
        int p = _a.nodes[i].parent;
        // A bone below another bone belongs to its parent's skeleton and starts no group.
        if (p >= 0 && p < int(_n) && _is_bone[p]) continue;
        // The size taken here is the index the new list gets on the next line. If bones 3 and 7
        // both sit under node 1, bone 3 creates group 0 and bone 7 finds it, so they share one
        // skeleton.
        auto [it, fresh] = _group_of_parent.emplace(p, int(_group_roots.size()));
        if (fresh) _group_roots.emplace_back();
        _group_roots[it->second].push_back(int(i));
    }
}

// Creates the skeleton for the bone roots directly below a node, if there are any, and fills
// _bone_of for its bones. _build relies on this having run before it reaches anything below those
// bones.
void Builder::_make_skeletons_under(int parent, Node3D* parent_node) {
    auto it = _group_of_parent.find(parent);
    if (it == _group_of_parent.end()) return;
    int g = it->second;
    auto* skel = parent_node->make_child<anim::Skeleton>("Skeleton");
    _skeletons[g] = skel;
    // Parents first: depth first from each bone root.
    std::vector<std::pair<int, int>> stack;  // node, parent bone
    // Pushed in reverse so that the roots are popped, and their bones numbered, in file order.
    for (auto r = _group_roots[g].rbegin(); r != _group_roots[g].rend(); ++r)
        stack.push_back({*r, -1});
    while (!stack.empty()) {
        auto [node, parent_bone] = stack.back();
        stack.pop_back();
        const ModelNodeDesc& d = _a.nodes[node];
        // A bone is popped only after its parent was added, so parent_bone is already a real
        // index, or -1 for a bone root.
        int b = skel->add_bone(d.name, parent_bone, d.transform);
        _bone_of[node] = {g, b};
        for (auto c = d.children.rbegin(); c != d.children.rend(); ++c)
            if (*c >= 0 && *c < int(_n) && _is_bone[*c] && _a.nodes[*c].parent == node)
                stack.push_back({*c, b});
    }
    skel->update_pose(0.0);
}

// Returns the node that carries the children of a bone, making it on first request. The group and
// bone are used as indices unchecked, so the bone must already have been placed by
// _make_skeletons_under.
Node3D* Builder::_attachment(BoneRef b) {
    auto key = std::make_pair(b.group, b.bone);
    if (auto it = _attachments.find(key); it != _attachments.end()) return it->second;
    anim::Skeleton* skel = _skeletons[b.group];
    const std::string& bone = skel->bone_name(b.bone);
    auto* att = skel->make_child<anim::BoneAttachment>(bone, bone + "Attachment");
    att->follow(*skel);
    _attachments[key] = att;
    return att;
}

void Builder::_build(int root, Node3D* root_parent) {
    // Depth first with a stack of our own, as a model may chain nodes far deeper than the
    // call stack goes. Children are pushed last first so they are built in file order, and a
    // bone's attachment is made when its first child is built, as a recursive walk would.
    struct Work {
        int index;
        Node3D* parent;
        int attach_to;  // >= 0: the parent is this bone node's attachment
    };
    std::vector<Work> stack{{root, root_parent, -1}};
    std::vector<Work> kids;
    while (!stack.empty()) {
        Work w = stack.back();
        stack.pop_back();
        Node3D* parent_node = w.attach_to >= 0 ? _attachment(_bone_of[w.attach_to]) : w.parent;
        const int index = w.index;
        const ModelNodeDesc& d = _a.nodes[index];
        // A child entry counts only if the child's own parent field agrees, so a node listed under
        // two parents is built below just one of them.
        auto is_child = [&](int c) { return c >= 0 && c < int(_n) && _a.nodes[c].parent == index; };
        kids.clear();
        // A bone makes no scene node here. If bone 5 has the plain child 6, the work item is {6,
        // nullptr, 5}, and popping it looks up the attachment of bone 5 to use as the parent.
        if (_is_bone[index]) {
            // The bone lives in the skeleton; only non-bone nodes below it need nodes.
            for (int c : d.children)
                if (is_child(c))
                    kids.push_back(_is_bone[c] ? Work{c, parent_node, -1}
                                               : Work{c, nullptr, index});
        } else {
            Node3D* self = nullptr;
            if (d.mesh >= 0 && d.mesh < int(_a.meshes.size())) {
                auto* m = parent_node->make_child<ModelNode>(d.name, _a.meshes[d.mesh]);
                for (size_t i = 0; i < d.morph_weights.size(); ++i)
                    m->set_blend_shape_weight(i, d.morph_weights[i]);
                // Binding waits until run has built the whole tree, since the skeleton may belong
                // to a node that is reached later.
                if (d.skin >= 0 && d.skin < int(_a.skins.size())) _skinned.push_back({m, d.skin});
                self = m;
            } else {
                self = parent_node->make_child<Node3D>(d.name);
            }
            self->set_position(d.transform.position);
            self->set_rotation(d.transform.rotation);
            self->set_scale(d.transform.scale);
            if (!d.extras.is_null()) self->set_meta("extras", d.extras);
            // Has to come before the children are popped, because nodes below a bone look up its
            // skeleton through _bone_of.
            _make_skeletons_under(index, self);
            for (int c : d.children)
                if (is_child(c) && !_is_bone[c]) kids.push_back({c, self, -1});
            // Bone roots below this node were placed in the skeleton made above; their own
            // non-bone children still need building.
            for (int c : d.children)
                if (is_child(c) && _is_bone[c]) kids.push_back({c, self, -1});
        }
        // For kids a and b the stack receives b, then a, so a and its whole subtree are finished
        // before b starts.
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
}

std::unique_ptr<Node3D> Builder::run() {
    auto root = std::make_unique<Node3D>(_a.name.empty() ? std::string("Model") : _a.name);
    _find_bones();
    // The number of groups is known only after _find_bones. Entries stay null until their skeleton
    // is made.
    _skeletons.assign(_group_roots.size(), nullptr);
    // Bones without a parent node are grouped under -1, and their skeleton hangs directly from the
    // model root.
    _make_skeletons_under(-1, root.get());
    for (int r : _a.roots)
        if (r >= 0 && r < int(_n)) _build(r, root.get());
    for (auto [node, skin] : _skinned) {
        const SkinDesc& s = _a.skins[skin];
        // A skin is bound to one skeleton, that of its first joint that is a placed bone. Other
        // joints become -1 rather than being dropped, so that bones keeps matching inverse_bind by
        // position. Joints with (group, bone) of (0, 2), (0, 3) and (1, 0) give 2, 3, -1.
        int group = -1;
        std::vector<int> bones;
        for (int j : s.joints) {
            BoneRef b = j >= 0 && j < int(_n) ? _bone_of[j] : BoneRef{};
            if (group < 0) group = b.group;
            bones.push_back(b.group == group ? b.bone : -1);
        }
        // With no usable joint the mesh node stays in the tree without a skin.
        if (group < 0 || !_skeletons[group]) continue;
        node->set_skin(_skeletons[group], std::move(bones), s.inverse_bind);
    }
    if (!_a.clips.empty()) {
        auto* player = root->make_child<anim::AnimationPlayer>("AnimationPlayer");
        for (const anim::ClipRef& c : _a.clips) player->add_clip(c);
        player->set_root(root.get());
    }
    return root;
}

void bake_into(const Node& n, const glm::mat4& to_root, render::MeshData& out) {
    // A hidden node drops its whole subtree from the bake, including children that are visible
    // themselves.
    if (auto* d = dynamic_cast<const Node3D*>(&n); d && !d->is_visible()) return;
    if (auto* m = dynamic_cast<const ModelNode*>(&n)) {
        render::MeshData posed = m->posed_mesh();
        glm::mat4 xf = to_root * m->render_transform();
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
        // For a scale of (2, 1, 1) normals are multiplied by (0.5, 1, 1) and then brought back to
        // unit length.
        glm::mat3 nxf = glm::transpose(glm::inverse(glm::mat3(xf)));
        for (render::MeshSurface& s : posed.surfaces) {
            for (glm::vec3& p : s.positions) p = glm::vec3(xf * glm::vec4(p, 1.0f));
            for (glm::vec3& v : s.normals) {
                glm::vec3 t = nxf * v;
                float len = glm::length(t);
                // A normal that shrinks to almost nothing keeps its old value, which avoids a
                // division by zero.
                v = len > 1e-12f ? t / len : v;
            }
            out.surfaces.push_back(std::move(s));
        }
    }
    for (const auto& c : n.children()) bake_into(*c, to_root, out);
}

}  // namespace

std::unique_ptr<Node3D> instantiate_model(const ModelAsset& asset) {
    return Builder(asset).run();
}

std::unique_ptr<Node3D> load_model_scene(const std::filesystem::path& path) {
    ModelAssetRef asset = load_model(path);
    // A failed load still yields a node, empty and named after the file, so callers get no null:
    // "models/hobo.glb" gives "hobo".
    if (!asset) return std::make_unique<Node3D>(path.stem().string());
    return instantiate_model(*asset);
}

render::MeshData bake_posed_mesh(const Node3D& root) {
    render::MeshData out;
    out.name = root.name();
    // Cancels the root's own placement, so the result does not depend on where the root stands.
    // The root's scale must not be zero on any axis, or there is no inverse.
    glm::mat4 to_root = glm::inverse(root.global_transform());
    for (const auto& c : root.children()) bake_into(*c, to_root, out);
    return out;
}

render::MeshData pose_model_mesh(const ModelAsset& asset, const std::string& clip, double t) {
    std::unique_ptr<Node3D> root = instantiate_model(asset);
    if (auto* player = root->find_child_of_type<anim::AnimationPlayer>()) {
        // If the clip cannot be started, the time is not advanced and the model is baked as it was
        // instantiated.
        if (player->play_from_start(clip, 0.0f)) player->advance(t);
    } else {
        log_warn("assets", "%s: no clips to pose '%s'", asset.name.c_str(), clip.c_str());
    }
    // Walks the whole tree, since a skeleton can sit below any node, and updates each one after
    // the player has advanced and before the meshes are baked.
    std::vector<Node*> stack{root.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* s = dynamic_cast<anim::Skeleton*>(n)) s->update_pose(0.0);
        for (const auto& c : n->children()) stack.push_back(c.get());
    }
    return bake_posed_mesh(*root);
}

}  // namespace engine::assets
