/*
 * Builds skinned triangle meshes by appending primitives to one growing surface per material. A
 * primitive places a vertex, fills in its uv and tag, then calls the weight rule, which picks up
 * to two bones from the position. Ellipsoids and lathes compute their normals last, over just the
 * vertices they added, so primitives that share a material don't shade into one another. The blend
 * shapes are evaluated when the mesh is taken out, so they also cover vertices added before the
 * shapes were set.
 */
#include "mesh.h"

#include <algorithm>
#include <cmath>

namespace chargen {

namespace {
constexpr float PI = 3.14159265358979f;
}

// Both slots name the same bone, so the second joint index stays valid even at weight 0.
WeightRule rigid(int bone) {
    return [bone](Vtx& v) {
        v.b0 = v.b1 = bone;
        v.w1 = 0.0f;
    };
}

WeightRule segment(int bone, int from, int to, glm::vec3 a, glm::vec3 b, float blend) {
    return [=](Vtx& v) {
        glm::vec3 d = b - a;
        float len2 = std::max(1e-8f, glm::dot(d, d));
        // Position along the segment: 0 at a, 1 at b, below 0 or above 1 past the ends. The floor
        // on len2 avoids a division by zero when a and b coincide.
        float s = glm::dot(v.p - a, d) / len2;
        v.b0 = v.b1 = bone;
        v.w1 = 0.0f;
        if (from >= 0 && s < blend) {
            v.b1 = from;
            // The neighbour's share climbs to one half at the joint and stays there beyond it, so
            // two bones that meet there both weigh 0.5 and the skin doesn't split. With blend
            // 0.25, s = 0.125 gives 0.5 * 0.125 / 0.25 = 0.25.
            v.w1 = std::clamp(0.5f * (blend - s) / blend, 0.0f, 0.5f);
        } else if (to >= 0 && s > 1.0f - blend) {
            v.b1 = to;
            v.w1 = std::clamp(0.5f * (s - (1.0f - blend)) / blend, 0.0f, 0.5f);
        }
    };
}

// The list must hold at least one bone and be sorted by rising height. Vertices below the first
// height or above the last follow that end bone alone.
WeightRule by_height(std::vector<std::pair<int, float>> bones_at_y) {
    return [list = std::move(bones_at_y)](Vtx& v) {
        v.b0 = v.b1 = list.front().first;
        v.w1 = 0.0f;
        if (v.p.y <= list.front().second) return;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            float y0 = list[i].second, y1 = list[i + 1].second;
            if (v.p.y <= y1) {
                v.b0 = list[i].first;
                v.b1 = list[i + 1].first;
                // With bones at 1.0 and 1.2, a vertex at 1.05 gets 0.25 of the upper bone and 0.75
                // of the lower.
                v.w1 = std::clamp((v.p.y - y0) / std::max(1e-4f, y1 - y0), 0.0f, 1.0f);
                return;
            }
        }
        v.b0 = v.b1 = list.back().first;
    };
}

// Finds the material's surface or appends an empty one. The reference points into a vector, so it
// holds only until another new material is added; primitives fetch it once and finish with it
// before returning.
MeshBuilder::Surface& MeshBuilder::_surface(const std::string& mat) {
    for (Surface& s : _surfaces)
        if (s.mat == mat) return s;
    _surfaces.push_back({mat, {}, {}});
    return _surfaces.back();
}

void MeshBuilder::_smooth(Surface& s, size_t first) {
    // Normals: the sum of the faces' normals at each vertex of this primitive.
    for (size_t i = first; i < s.v.size(); ++i) s.v[i].n = glm::vec3(0.0f);
    for (size_t t = 0; t + 2 < s.idx.size(); t += 3) {
        uint32_t a = s.idx[t], b = s.idx[t + 1], c = s.idx[t + 2];
        // A primitive's triangles index only its own vertices, so testing one corner is enough to
        // skip the older ones.
        if (a < first) continue;
        // The cross product is left unnormalised, so larger faces pull the shared normal more.
        glm::vec3 n = glm::cross(s.v[b].p - s.v[a].p, s.v[c].p - s.v[a].p);
        s.v[a].n += n;
        s.v[b].n += n;
        s.v[c].n += n;
    }
    for (size_t i = first; i < s.v.size(); ++i) {
        float l = glm::length(s.v[i].n);
        // A vertex whose faces cancel out, or that no triangle uses, gets an up vector instead of
        // a division by zero.
        s.v[i].n = l > 1e-9f ? s.v[i].n / l : glm::vec3(0, 1, 0);
    }
}

// Rows run from the +y pole down to the -y pole, and columns start at +z and turn toward +x. The
// last column repeats the first in position but has u = 1 instead of 0, so the texture can wrap.
void MeshBuilder::ellipsoid(const std::string& mat, glm::vec3 c, glm::vec3 r, const WeightRule& w,
                            int tag, glm::quat rot, int rings, int segs) {
    Surface& s = _surface(mat);
    size_t first = s.v.size();
    uint32_t base = uint32_t(first);
    for (int i = 0; i <= rings; ++i) {
        float th = PI * float(i) / float(rings);
        for (int j = 0; j <= segs; ++j) {
            float ph = 2 * PI * float(j) / float(segs);
            glm::vec3 p(std::sin(th) * std::sin(ph) * r.x, std::cos(th) * r.y,
                        std::sin(th) * std::cos(ph) * r.z);
            Vtx v;
            v.p = c + rot * p;
            v.uv = {float(j) / float(segs), float(i) / float(rings)};
            v.tag = tag;
            w(v);
            s.v.push_back(v);
        }
    }
    const uint32_t row = uint32_t(segs + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            uint32_t a = base + uint32_t(i) * row + uint32_t(j), b = a + row;
            // At each pole a whole row collapses to one point, so the triangle with two corners
            // there is left out. The defaults of 8 rings and 12 segments give 12 * (2 * 8 - 2) =
            // 168 triangles, wound counter-clockwise seen from outside.
            if (i > 0) s.idx.insert(s.idx.end(), {a, b, a + 1});
            if (i < rings - 1) s.idx.insert(s.idx.end(), {a + 1, b, b + 1});
        }
    _smooth(s, first);
    // The seam's duplicated vertices take one normal, so the surface shades without a line.
    for (int i = 0; i <= rings; ++i) {
        Vtx& a = s.v[first + size_t(i) * row];
        Vtx& b = s.v[first + size_t(i) * row + size_t(segs)];
        // The tiny offset keeps normalize away from a zero vector when the two normals cancel
        // exactly.
        glm::vec3 n = glm::normalize(a.n + b.n + glm::vec3(1e-7f));
        a.n = b.n = n;
    }
}

void MeshBuilder::lathe(const std::string& mat, const std::vector<Ring>& rings_in,
                        const WeightRule& w, glm::vec3 x_axis, int segs, float cap, int tag) {
    if (rings_in.size() < 2) return;
    // Dome rings added before the first and after the last ring close the tube.
    std::vector<Ring> rings;
    auto dome = [&](const Ring& end, glm::vec3 out_dir, bool at_start) {
        const int steps = 3;
        std::vector<Ring> d;
        // A quarter circle in three steps, listed from the tip inward and reversed for the far
        // end. For an end radius of 0.1 and cap 0.8 the centres lie 0.08, 0.069 and 0.04 beyond
        // the end, with radii of about 0, 0.05 and 0.087. The tip keeps a thousandth of the radius
        // so its ring never shrinks to a point.
        float rr = std::max(end.rx, end.rz) * cap;
        for (int k = steps; k >= 1; --k) {
            float a = 0.5f * PI * float(k) / float(steps);
            float f = std::cos(a);
            d.push_back({end.c + out_dir * (rr * std::sin(a)), end.rx * std::max(f, 0.001f),
                         end.rz * std::max(f, 0.001f)});
        }
        if (!at_start) std::reverse(d.begin(), d.end());
        return d;
    };
    // The domes point away from the neighbouring ring, so the first two centres must differ, and
    // so must the last two.
    glm::vec3 d0 = glm::normalize(rings_in[0].c - rings_in[1].c);
    glm::vec3 d1 = glm::normalize(rings_in.back().c - rings_in[rings_in.size() - 2].c);
    for (const Ring& r : dome(rings_in.front(), d0, true)) rings.push_back(r);
    for (const Ring& r : rings_in) rings.push_back(r);
    for (const Ring& r : dome(rings_in.back(), d1, false)) rings.push_back(r);

    Surface& s = _surface(mat);
    size_t first = s.v.size();
    uint32_t base = uint32_t(first);
    const uint32_t row = uint32_t(segs + 1);
    for (size_t i = 0; i < rings.size(); ++i) {
        glm::vec3 axis =
            i + 1 < rings.size() ? rings[i + 1].c - rings[i].c : rings[i].c - rings[i - 1].c;
        axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
        // x_axis is flattened into the ring's plane. If the tube runs along x_axis nothing is left
        // of it, and the z axis takes its place, as for a limb stretched out sideways.
        glm::vec3 x = x_axis - axis * glm::dot(x_axis, axis);
        x = glm::length(x) < 1e-4f ? glm::vec3(0, 0, 1) : glm::normalize(x);
        // Derived from the axis, so the frame turns with the tube and the faces point outward
        // whether the rings are listed upward or downward.
        glm::vec3 z = glm::cross(x, axis);
        for (int j = 0; j <= segs; ++j) {
            float ph = 2 * PI * float(j) / float(segs);
            Vtx v;
            v.p = rings[i].c + x * (std::cos(ph) * rings[i].rx) + z * (std::sin(ph) * rings[i].rz);
            v.uv = {float(j) / float(segs), float(i) / float(rings.size() - 1)};
            v.tag = tag;
            w(v);
            s.v.push_back(v);
        }
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int j = 0; j < segs; ++j) {
            uint32_t a = base + uint32_t(i) * row + uint32_t(j), b = a + row;
            s.idx.insert(s.idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    _smooth(s, first);
    for (size_t i = 0; i < rings.size(); ++i) {
        Vtx& a = s.v[first + i * row];
        Vtx& b = s.v[first + i * row + size_t(segs)];
        glm::vec3 n = glm::normalize(a.n + b.n + glm::vec3(1e-7f));
        a.n = b.n = n;
    }
}

void MeshBuilder::limb(const std::string& mat, glm::vec3 a, glm::vec3 b, float ra, float rb,
                       const WeightRule& w, int segs, int tag) {
    std::vector<Ring> rings;
    // Four rings let the skin bend near the joints. Under a segment rule over the same a and b
    // with blend 0.25, the rings at 1/3 and 2/3 stay wholly on the limb's own bone.
    for (int i = 0; i <= 3; ++i) {
        float t = float(i) / 3.0f;
        float r = ra + (rb - ra) * t;
        rings.push_back({a + (b - a) * t, r, r});
    }
    lathe(mat, rings, w, {1, 0, 0}, segs, 0.8f, tag);
}

// Each face has four vertices of its own, 24 in all, with the normal set directly; smoothing would
// round the edges.
void MeshBuilder::box(const std::string& mat, glm::vec3 c, glm::vec3 h, const WeightRule& w,
                      glm::quat rot, int tag) {
    Surface& s = _surface(mat);
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        int ax = f / 2;
        float sg = (f % 2) ? -1.0f : 1.0f;
        glm::vec3 n = axes[ax] * sg;
        glm::vec3 u = axes[(ax + 1) % 3], v = axes[(ax + 2) % 3];
        // Swapping u and v on the negative sides keeps u x v equal to n, so one index order winds
        // all six faces outward.
        if (sg < 0) std::swap(u, v);
        uint32_t base = uint32_t(s.v.size());
        const float cs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& k : cs) {
            Vtx vt;
            glm::vec3 lp = n * h + u * (k[0] * glm::dot(glm::abs(u), h)) +
                           v * (k[1] * glm::dot(glm::abs(v), h));
            vt.p = c + rot * lp;
            vt.n = rot * n;
            vt.uv = {0.5f + 0.5f * k[0], 0.5f + 0.5f * k[1]};
            vt.tag = tag;
            w(vt);
            s.v.push_back(vt);
        }
        s.idx.insert(s.idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

engine::render::MeshData MeshBuilder::take(const std::string& name) const {
    engine::render::MeshData m;
    m.name = name;
    for (const Surface& src : _surfaces) {
        engine::render::MeshSurface s;
        s.material_name = src.mat;
        for (const Vtx& v : src.v) {
            s.positions.push_back(v.p);
            s.normals.push_back(v.n);
            s.uvs.push_back(v.uv);
            // Weights add up to 1 over the first two slots. Bone indices must be non-negative to
            // survive the cast.
            s.joints.push_back(glm::u16vec4(uint16_t(v.b0), uint16_t(v.b1), 0, 0));
            s.weights.push_back(glm::vec4(1.0f - v.w1, v.w1, 0, 0));
        }
        s.indices = src.idx;
        for (const std::string& shape : _morph_names) {
            engine::render::MorphTarget t;
            t.name = shape;
            // Deltas are stored in vertex order, one per position, including vertices that a shape
            // doesn't move.
            for (const Vtx& v : src.v) t.positions.push_back(_morph_fn(shape, v));
            s.morphs.push_back(std::move(t));
        }
        m.surfaces.push_back(std::move(s));
    }
    return m;
}

}  // namespace chargen
