#pragma once
// Skinned low-poly meshes from rounded primitives. Every vertex takes up to two bones from a
// weight rule and a tag (the face's features, so its blend shapes can find them).
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/mesh_data.h"

namespace chargen {

struct Vtx {
    glm::vec3 p{0.0f}, n{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    int b0 = 0, b1 = 0;
    float w1 = 0.0f;  // weight of b1; b0 takes the rest
    int tag = 0;
};

// Sets the bones of a vertex from its position.
using WeightRule = std::function<void(Vtx& v)>;
WeightRule rigid(int bone);
// Along the segment a..b of `bone`: near a it blends into `from`, near b into `to` (-1: none),
// over `blend` of the length at each end.
WeightRule segment(int bone, int from, int to, glm::vec3 a, glm::vec3 b, float blend = 0.25f);
// Bones stacked by height (the spine): between two neighbours a vertex blends linearly.
WeightRule by_height(std::vector<std::pair<int, float>> bones_at_y);

// One ring of a lathe: centre, half-widths along the lathe's x and z.
struct Ring {
    glm::vec3 c;
    float rx, rz;
};

class MeshBuilder {
public:
    void ellipsoid(const std::string& mat, glm::vec3 c, glm::vec3 r, const WeightRule& w,
                   int tag = 0, glm::quat rot = glm::quat(1, 0, 0, 0), int rings = 8,
                   int segs = 12);
    // A closed rounded tube through the rings (at least two), in the frame whose x axis is
    // `x_axis`; the ends are capped with domes of `cap` times their radius.
    void lathe(const std::string& mat, const std::vector<Ring>& rings, const WeightRule& w,
               glm::vec3 x_axis = {1, 0, 0}, int segs = 10, float cap = 1.0f, int tag = 0);
    // A limb from a to b with radii ra, rb (a lathe of round rings).
    void limb(const std::string& mat, glm::vec3 a, glm::vec3 b, float ra, float rb,
              const WeightRule& w, int segs = 9, int tag = 0);
    // A box with flat faces, turned by rot about its centre.
    void box(const std::string& mat, glm::vec3 c, glm::vec3 half, const WeightRule& w,
             glm::quat rot = glm::quat(1, 0, 0, 0), int tag = 0);

    // Blend shapes of every surface: the delta of each vertex by shape name.
    using MorphFn = std::function<glm::vec3(const std::string& shape, const Vtx& v)>;
    void set_morphs(std::vector<std::string> names, MorphFn fn) {
        _morph_names = std::move(names);
        _morph_fn = std::move(fn);
    }

    bool empty() const { return _surfaces.empty(); }
    // One surface per material in first-use order, with joints and weights, named materials.
    engine::render::MeshData take(const std::string& name) const;

    // The vertices of a material's surface (for blend shapes).
    struct Surface {
        std::string mat;
        std::vector<Vtx> v;
        std::vector<uint32_t> idx;
    };
    const std::vector<Surface>& surfaces() const { return _surfaces; }

private:
    Surface& _surface(const std::string& mat);
    static void _smooth(Surface& s, size_t first);

    std::vector<Surface> _surfaces;
    std::vector<std::string> _morph_names;
    MorphFn _morph_fn;
};

}  // namespace chargen
