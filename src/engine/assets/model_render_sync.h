#pragma once
#include <unordered_map>
#include <vector>

#include "engine/render/render_world.h"
#include "engine/scene/node.h"
#include "engine/scene/object.h"

namespace engine::assets {

class ModelNode;

// Shows the model nodes below a root in a render world: every rendered frame it finds them,
// adds a drawn mesh for each new one, moves, hides and re-materials the known ones when they
// change, and removes the mesh of every node that has gone. Skinned meshes (and meshes with
// blend shapes) are posed on the CPU every frame. The render world must outlive this node.
class ModelRenderSync : public Node {
public:
    ModelRenderSync(render::RenderWorld& world, Node* root);
    ~ModelRenderSync() override;

    void frame_update(double dt) override;
    void sync();  // what frame_update does; for callers that draw without frames
    size_t tracked() const { return _entries.size(); }

private:
    struct Entry {
        WeakRef<ModelNode> node;
        render::MeshInstanceId id;
        uint64_t version = 0;
        bool visible = true;
        render::MeshRef mesh;
        std::vector<render::MaterialRef> materials;
        bool seen = false;
        render::MeshRef posed;  // the posed copy drawn for a skinned or shaped node
    };
    render::MeshInstanceDesc _desc_of(const ModelNode& node) const;

    render::RenderWorld& _world;
    WeakRef<Node> _root;
    std::unordered_map<const ModelNode*, Entry> _entries;
};

}  // namespace engine::assets
