/*
 * Mirrors a node tree into a render world by mark and sweep. A sync clears the seen marks, walks
 * the tree to add or update an entry for each node with a mesh, then drops the entries left
 * unmarked. Entries remember what was last sent, so an unchanged rigid node costs comparisons but
 * no update.
 */
#include "engine/assets/model_render_sync.h"

#include "engine/assets/model_node.h"

namespace engine::assets {

ModelRenderSync::ModelRenderSync(render::RenderWorld& world, Node* root)
    : Node("ModelRenderSync"), _world(world), _root(root) {
    // The work hangs on frame_update, so no fixed step is needed.
    set_fixed_processing(false);
    set_pause_mode(PauseMode::always);  // the picture stays while the game is paused
}

ModelRenderSync::~ModelRenderSync() {
    // The world holds these meshes by id and would keep them after this node is gone.
    for (auto& [node, e] : _entries) _world.remove_mesh(e.id);
}

void ModelRenderSync::frame_update(double) {
    sync();
}

render::MeshInstanceDesc ModelRenderSync::_desc_of(const ModelNode& node) const {
    render::MeshInstanceDesc d;
    d.mesh = node.mesh();
    // One material per surface, in surface order; a slot may be null.
    for (size_t i = 0; i < node.surface_count(); ++i)
        d.surface_materials.push_back(node.surface_material(i));
    d.transform = node.render_transform();
    d.layers = node.layers();
    d.visible = node.is_visible_in_tree();
    d.cast_shadow = node.casts_shadow();
    return d;
}

void ModelRenderSync::sync() {
    for (auto& [node, e] : _entries) e.seen = false;
    // With the root freed, the walk is skipped, nothing gets marked, and the sweep below removes
    // all the meshes.
    if (Node* root = _root.get()) {
        std::vector<Node*> stack{root};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            // Children are pushed last to first so that they pop in tree order.
            for (size_t i = n->child_count(); i-- > 0;) stack.push_back(n->child(i));
            auto* m = dynamic_cast<ModelNode*>(n);
            // A node whose mesh was set to null is not marked, so the sweep takes its old mesh
            // away.
            if (!m || !m->mesh()) continue;
            auto it = _entries.find(m);
            if (it != _entries.end() && !it->second.node.get()) {
                // A freed node's address was reused: forget the old entry.
                _world.remove_mesh(it->second.id);
                _entries.erase(it);
                it = _entries.end();
            }
            if (it == _entries.end()) {
                Entry e;
                e.node = WeakRef<ModelNode>(m);
                render::MeshInstanceDesc d = _desc_of(*m);
                e.id = _world.add_mesh(d);
                e.version = m->transform_version();
                e.visible = d.visible;
                e.mesh = d.mesh;
                e.materials = d.surface_materials;
                e.seen = true;
                _entries.emplace(m, std::move(e));
                continue;
            }
            Entry& e = it->second;
            e.seen = true;
            if (m->is_skinned() || !m->blend_shape_weights().empty()) {
                // Pose on the CPU into the entry's own mesh, re-uploaded through its version.
                if (!e.posed) e.posed = std::make_shared<render::MeshData>();
                // The assignment below overwrites the whole MeshData, version included. The next
                // number is taken first and put back after, so it keeps rising: 7 becomes 8,
                // whatever posed_mesh() returned.
                uint64_t next = e.posed->version + 1;
                *e.posed = m->posed_mesh();
                e.posed->version = next;
                render::MeshInstanceDesc d = _desc_of(*m);
                d.mesh = e.posed;
                _world.update_mesh(e.id, d);
                e.visible = d.visible;
                e.version = m->transform_version();
                continue;
            }
            bool visible = m->is_visible_in_tree();
            std::vector<render::MaterialRef> mats;
            mats.reserve(m->surface_count());
            for (size_t i = 0; i < m->surface_count(); ++i) mats.push_back(m->surface_material(i));
            // A change of mesh, material or visibility sends the full description, which includes
            // the transform, so the transform version is recorded too. If just the transform
            // moved, the lighter call below is enough.
            if (m->mesh() != e.mesh || mats != e.materials || visible != e.visible) {
                render::MeshInstanceDesc d = _desc_of(*m);
                _world.update_mesh(e.id, d);
                e.mesh = d.mesh;
                e.materials = std::move(mats);
                e.visible = visible;
                e.version = m->transform_version();
            } else if (uint64_t v = m->transform_version(); v != e.version) {
                _world.set_mesh_transform(e.id, m->render_transform());
                e.version = v;
            }
        }
    }
    // The keys of freed nodes are dangling pointers here, so the sweep uses the entry alone and
    // does not touch the key.
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (!it->second.seen) {
            _world.remove_mesh(it->second.id);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::assets
