/*
 * Turns a ModelAsset into the bytes of a binary glTF file, in memory or on disk. A one-shot Writer
 * walks the asset and fills two things side by side: a tinygltf model holding the descriptions,
 * and one byte array holding vertex data, key times and encoded images. Helpers append to both and
 * return the index of what they added, or -1 for a texture or material that is absent, and the
 * caller stores that index. Meshes go first because nodes check them, and the byte array becomes
 * the model's single buffer only after the last helper has run.
 */
#include "engine/assets/gltf_writer.h"

#include <stb/stb_image_write.h>

#include <cstring>
#include <map>
#include <sstream>

#include "engine/assets/gltf_impl.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine::assets {

namespace {

// Good for one run: the model and caches only grow, and run() moves the byte array away at its
// end. The asset is held by reference and the caches are keyed by addresses inside it, so it must
// outlive the writer and stay unchanged meanwhile.
class Writer {
public:
    explicit Writer(const ModelAsset& a) : _a(a) {}
    bool run(std::vector<uint8_t>& out);

private:
    int _view(const void* data, size_t bytes, int target = 0);
    int _accessor(int view, int component, size_t count, int type, bool normalized = false);
    int _floats(const float* data, size_t count, int type, int target = 0, bool bounds = false);
    int _times(const std::vector<float>& times);
    int _texture(const render::CpuTextureRef& tex);
    int _sampled(const render::CpuTexture& tex, int image);  // a texture of the image
    int _material(const render::MeshSurface& s);
    int _mesh(const render::MeshData& mesh);
    void _clip(const anim::AnimationClip& clip);

    const ModelAsset& _a;
    tinygltf::Model _m;
    // Contents of buffer 0. Views refer to it by offset, so bytes already added must not move
    // relative to the start.
    std::vector<uint8_t> _bin;
    // Also remembers -1 for a texture that failed, so its warning is logged once however many
    // materials use it.
    std::map<const render::CpuTexture*, int> _textures;
    std::map<const render::MaterialDesc*, int> _materials;
    std::map<std::string, int> _named_materials;  // surfaces with only a material name
    // Keyed by the time values themselves, so tracks with equal key times share one accessor even
    // when they hold separate vectors.
    std::map<std::vector<float>, int> _time_accessors;
};

// Pads to a multiple of four first, because glTF wants accessor data aligned to its component size
// and four covers floats and 32-bit indices. With 10 bytes present, two zeros are added and the
// view starts at 12.
int Writer::_view(const void* data, size_t bytes, int target) {
    while (_bin.size() % 4) _bin.push_back(0);
    tinygltf::BufferView v;
    // Buffer 0 does not exist yet; run() creates it once all bytes are collected.
    v.buffer = 0;
    v.byteOffset = _bin.size();
    v.byteLength = bytes;
    v.target = target;
    const auto* p = static_cast<const uint8_t*>(data);
    _bin.insert(_bin.end(), p, p + bytes);
    _m.bufferViews.push_back(std::move(v));
    return int(_m.bufferViews.size()) - 1;
}

// Each accessor starts at offset 0 of its view with no stride set, so the data must be tightly
// packed. `count` is in elements, not components or bytes.
int Writer::_accessor(int view, int component, size_t count, int type, bool normalized) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.byteOffset = 0;
    a.componentType = component;
    a.count = count;
    a.type = type;
    a.normalized = normalized;
    _m.accessors.push_back(std::move(a));
    return int(_m.accessors.size()) - 1;
}

// `count` is in elements: 24 of type VEC3 take 24 * 3 * 4 = 288 bytes. Ask for `bounds` where glTF
// demands min and max, which is for POSITION and for animation times.
int Writer::_floats(const float* data, size_t count, int type, int target, bool bounds) {
    int comps = tinygltf::GetNumComponentsInType(uint32_t(type));
    int view = _view(data, count * comps * sizeof(float), target);
    int acc = _accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, count, type);
    // Without elements the starting values of 1e300 and -1e300 would be written as the bounds, so
    // an empty accessor gets none.
    if (bounds && count > 0) {
        tinygltf::Accessor& a = _m.accessors[acc];
        a.minValues.assign(comps, 1e300);
        a.maxValues.assign(comps, -1e300);
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < comps; ++c) {
                double v = data[i * comps + c];
                a.minValues[c] = std::min(a.minValues[c], v);
                a.maxValues[c] = std::max(a.maxValues[c], v);
            }
    }
    return acc;
}

int Writer::_times(const std::vector<float>& times) {
    auto it = _time_accessors.find(times);
    if (it != _time_accessors.end()) return it->second;
    int acc = _floats(times.data(), times.size(), TINYGLTF_TYPE_SCALAR, 0, true);
    _time_accessors.emplace(times, acc);
    return acc;
}

// Returns a texture index, or -1 when there is nothing to write. A URI wins over pixels: the image
// is then only referenced, and its pixels are not embedded.
int Writer::_texture(const render::CpuTextureRef& tex) {
    if (!tex || (tex->image.empty() && tex->uri.empty())) return -1;
    auto it = _textures.find(tex.get());
    if (it != _textures.end()) return it->second;
    if (!tex->uri.empty()) {
        tinygltf::Image gi;
        gi.uri = tex->uri;
        gi.mimeType = "image/png";
        _m.images.push_back(std::move(gi));
        return _textures[tex.get()] = _sampled(*tex, int(_m.images.size()) - 1);
    }
    const render::Image& img = tex->image;
    // The encoder reads width * height * 4 bytes through a bare pointer, so the size has to match
    // before the call; a 4x4 image needs exactly 64.
    if (img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) {
        log_warn("assets", "%s: a texture with a wrong pixel count is left out", _a.name.c_str());
        return _textures[tex.get()] = -1;
    }
    std::vector<uint8_t> png;
    // stb may hand over the PNG in several pieces, so each call appends.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        const auto* p = static_cast<const uint8_t*>(data);
        v->insert(v->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(sink, &png, img.width, img.height, 4, img.rgba.data(),
                                img.width * 4) ||
        png.empty()) {
        log_warn("assets", "%s: a texture does not encode", _a.name.c_str());
        return _textures[tex.get()] = -1;
    }
    tinygltf::Image gi;
    gi.bufferView = _view(png.data(), png.size());
    gi.mimeType = "image/png";
    _m.images.push_back(std::move(gi));
    return _textures[tex.get()] = _sampled(*tex, int(_m.images.size()) - 1);
}

// Filtering and wrapping sit in a separate glTF sampler, and each texture gets one of its own.
// Without mipmaps the minifying filter equals the magnifying one, as a mipmap filter would ask the
// reader for levels the texture does not want.
int Writer::_sampled(const render::CpuTexture& tex, int image) {
    tinygltf::Sampler s;
    s.magFilter =
        tex.filter_linear ? TINYGLTF_TEXTURE_FILTER_LINEAR : TINYGLTF_TEXTURE_FILTER_NEAREST;
    s.minFilter = tex.mipmaps ? (tex.filter_linear ? TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR
                                                   : TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST)
                              : s.magFilter;
    s.wrapS = s.wrapT =
        tex.repeat ? TINYGLTF_TEXTURE_WRAP_REPEAT : TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    _m.samplers.push_back(std::move(s));
    tinygltf::Texture t;
    t.source = image;
    t.sampler = int(_m.samplers.size()) - 1;
    _m.textures.push_back(std::move(t));
    return int(_m.textures.size()) - 1;
}

// Surfaces sharing a MaterialDesc share one glTF material, found by address. A surface with only a
// name gets a default material, found by that name, and one with neither gets -1, which leaves the
// primitive without a material.
int Writer::_material(const render::MeshSurface& s) {
    const render::MaterialDesc* d = s.material.get();
    if (!d && s.material_name.empty()) return -1;
    if (d) {
        if (auto it = _materials.find(d); it != _materials.end()) return it->second;
    } else if (auto it = _named_materials.find(s.material_name); it != _named_materials.end()) {
        return it->second;
    }
    render::MaterialDesc plain;
    plain.name = s.material_name;
    const render::MaterialDesc& m = d ? *d : plain;
    tinygltf::Material g;
    // An unnamed description takes the name of the first surface that uses it; later surfaces get
    // the cached entry, whatever their own material name is.
    g.name = m.name.empty() ? s.material_name : m.name;
    g.pbrMetallicRoughness.baseColorFactor = {m.albedo.r, m.albedo.g, m.albedo.b, m.albedo.a};
    g.pbrMetallicRoughness.metallicFactor = m.metallic;
    g.pbrMetallicRoughness.roughnessFactor = m.roughness;
    // -1 from _texture is also tinygltf's mark for no texture, so the index needs no check here or
    // below.
    g.pbrMetallicRoughness.baseColorTexture.index = _texture(m.albedo_texture);
    g.normalTexture.index = _texture(m.normal_texture);
    int orm = _texture(m.orm_texture);
    g.pbrMetallicRoughness.metallicRoughnessTexture.index = orm;
    g.occlusionTexture.index = orm;  // packed: occlusion in red
    // The energy is folded into the colour, and zero or negative energy means no glow. Colour (1,
    // 0.5, 0) at energy 0.5 is written as (0.5, 0.25, 0).
    glm::vec3 e = m.emission * (m.emission_energy > 0.0f ? m.emission_energy : 0.0f);
    if (e != glm::vec3(0.0f)) g.emissiveFactor = {e.r, e.g, e.b};
    if (m.transparency == render::Transparency::alpha_blend) g.alphaMode = "BLEND";
    if (m.transparency == render::Transparency::alpha_scissor) g.alphaMode = "MASK";
    g.alphaCutoff = m.alpha_cutoff;
    g.doubleSided = m.cull == render::CullMode::none;
    if (m.unshaded) {
        g.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
        // The list is shared by the whole file and must name an extension once, however many
        // materials use it.
        if (std::find(_m.extensionsUsed.begin(), _m.extensionsUsed.end(), "KHR_materials_unlit") ==
            _m.extensionsUsed.end())
            _m.extensionsUsed.push_back("KHR_materials_unlit");
    }
    _m.materials.push_back(std::move(g));
    int index = int(_m.materials.size()) - 1;
    if (d)
        _materials[d] = index;
    else
        _named_materials[s.material_name] = index;
    return index;
}

// Writes one primitive per surface that has vertices. The mesh is added even when none has, so
// that its index stays equal to its place in the asset's mesh list.
int Writer::_mesh(const render::MeshData& mesh) {
    tinygltf::Mesh g;
    g.name = mesh.name;
    // The largest target count of the surfaces applies to the whole mesh. If one surface has two
    // targets and another none, the second gets two targets of zeros.
    size_t morphs = 0;
    for (const render::MeshSurface& s : mesh.surfaces) morphs = std::max(morphs, s.morphs.size());
    std::vector<std::string> names(morphs);
    // Targets are matched across surfaces by position, and the first surface with a non-empty name
    // for a slot names it.
    for (const render::MeshSurface& s : mesh.surfaces)
        for (size_t t = 0; t < s.morphs.size(); ++t)
            if (names[t].empty()) names[t] = s.morphs[t].name;
    for (const render::MeshSurface& s : mesh.surfaces) {
        const size_t n = s.positions.size();
        if (n == 0) continue;
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.attributes["POSITION"] =
            _floats(&s.positions[0].x, n, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        // glTF requires all attributes of a primitive to have the same count, so here and below an
        // attribute that does not have one entry per vertex is left out.
        if (s.normals.size() == n)
            p.attributes["NORMAL"] =
                _floats(&s.normals[0].x, n, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (s.uvs.size() == n)
            p.attributes["TEXCOORD_0"] =
                _floats(&s.uvs[0].x, n, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (s.colors.size() == n)
            p.attributes["COLOR_0"] =
                _floats(&s.colors[0].x, n, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (s.tangents.size() == n)
            p.attributes["TANGENT"] =
                _floats(&s.tangents[0].x, n, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
        // Joints and weights mean nothing apart, so they are written as a pair or not at all.
        if (s.joints.size() == n && s.weights.size() == n) {
            int jv = _view(s.joints.data(), n * sizeof(glm::u16vec4), TINYGLTF_TARGET_ARRAY_BUFFER);
            p.attributes["JOINTS_0"] =
                _accessor(jv, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, n, TINYGLTF_TYPE_VEC4);
            p.attributes["WEIGHTS_0"] =
                _floats(&s.weights[0].x, n, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        if (!s.indices.empty()) {
            // 16-bit indices stop at 65535 vertices, where the highest index is 65534, because
            // glTF reserves the value 65535. With 65536 vertices the indices stay 32-bit.
            bool small = n <= 65535;
            int iv;
            if (small) {
                std::vector<uint16_t> idx(s.indices.begin(), s.indices.end());
                iv = _view(idx.data(), idx.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            } else {
                iv = _view(s.indices.data(), s.indices.size() * 4,
                           TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            }
            p.indices = _accessor(iv,
                                  small ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                        : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                  s.indices.size(), TINYGLTF_TYPE_SCALAR);
        }
        // Every primitive of a mesh carries the same number of targets; missing ones are zero.
        std::vector<glm::vec3> zeros;
        for (size_t t = 0; t < morphs; ++t) {
            std::map<std::string, int> target;
            const render::MorphTarget* mt = t < s.morphs.size() ? &s.morphs[t] : nullptr;
            // A target whose length does not fit the vertices is replaced by zeros rather than
            // skipped, since skipping it would shift the later targets against their names and
            // weights.
            if (mt && mt->positions.size() == n) {
                target["POSITION"] = _floats(&mt->positions[0].x, n, TINYGLTF_TYPE_VEC3, 0, true);
            } else {
                zeros.assign(n, glm::vec3(0.0f));
                target["POSITION"] = _floats(&zeros[0].x, n, TINYGLTF_TYPE_VEC3, 0, true);
            }
            if (mt && mt->normals.size() == n)
                target["NORMAL"] = _floats(&mt->normals[0].x, n, TINYGLTF_TYPE_VEC3);
            p.targets.push_back(std::move(target));
        }
        p.material = _material(s);
        g.primitives.push_back(std::move(p));
    }
    // glTF has no field for target names; extras.targetNames is the common convention for them.
    if (morphs > 0) {
        tinygltf::Value::Array arr;
        for (const std::string& nm : names) arr.push_back(tinygltf::Value(nm));
        tinygltf::Value::Object ex;
        ex["targetNames"] = tinygltf::Value(std::move(arr));
        g.extras = tinygltf::Value(std::move(ex));
    }
    _m.meshes.push_back(std::move(g));
    return int(_m.meshes.size()) - 1;
}

// Tracks are bound to nodes by name. The index from find_node can be used directly because run()
// writes the nodes in asset order without skipping one.
void Writer::_clip(const anim::AnimationClip& clip) {
    tinygltf::Animation g;
    g.name = clip.name;
    if (clip.loop_mode == anim::LoopMode::loop) {
        tinygltf::Value::Object ex;
        ex["loop"] = tinygltf::Value(true);
        g.extras = tinygltf::Value(std::move(ex));
    }
    // Adds a sampler and the channel that plays it. `count` is in elements of `type` and may
    // exceed the number of times, as it does for morph weights.
    auto channel = [&](int node, const char* path, const std::vector<float>& times,
                       const float* values, size_t count, int type, anim::Interpolation interp) {
        tinygltf::AnimationSampler s;
        s.input = _times(times);
        s.output = _floats(values, count, type);
        // An interpolation other than step is written as linear.
        s.interpolation = interp == anim::Interpolation::step ? "STEP" : "LINEAR";
        g.samplers.push_back(std::move(s));
        tinygltf::AnimationChannel c;
        c.sampler = int(g.samplers.size()) - 1;
        c.target_node = node;
        c.target_path = path;
        g.channels.push_back(std::move(c));
    };
    for (const anim::TransformTrack& tr : clip.tracks) {
        int node = _a.find_node(tr.target);
        if (node < 0) {
            log_warn("assets", "%s: clip '%s' keys '%s', which is no node; left out",
                     _a.name.c_str(), clip.name.c_str(), tr.target.c_str());
            continue;
        }
        auto vec3 = [&](const anim::Keys<glm::vec3>& k, const char* path) {
            // Times and values may differ in length, and only complete pairs are kept: five times
            // with four values give four keys.
            size_t n = std::min(k.times.size(), k.values.size());
            if (n == 0) return;
            std::vector<float> t(k.times.begin(), k.times.begin() + n);
            channel(node, path, t, &k.values[0].x, n, TINYGLTF_TYPE_VEC3, k.interpolation);
        };
        vec3(tr.translation, "translation");
        vec3(tr.scale, "scale");
        size_t n = std::min(tr.rotation.times.size(), tr.rotation.values.size());
        if (n > 0) {
            std::vector<float> xyzw;
            for (size_t i = 0; i < n; ++i) {
                const glm::quat& q = tr.rotation.values[i];
                // glTF stores rotations as x, y, z, w. Copying by member name keeps that order
                // whatever the memory layout of glm::quat is.
                xyzw.insert(xyzw.end(), {q.x, q.y, q.z, q.w});
            }
            std::vector<float> t(tr.rotation.times.begin(), tr.rotation.times.begin() + n);
            channel(node, "rotation", t, xyzw.data(), n, TINYGLTF_TYPE_VEC4,
                    tr.rotation.interpolation);
        }
    }
    for (const anim::MorphTrack& mt : clip.morph_tracks) {
        int node = _a.find_node(mt.target);
        // Each key holds `count` weights in a row. Four times and seven weights with a count of 2
        // give min(4, 7 / 2) = 3 keys, and the odd weight is ignored. A count of 0 gives no keys
        // and avoids dividing by zero.
        size_t keys = mt.count ? std::min(mt.times.size(), mt.weights.size() / mt.count) : 0;
        if (node < 0 || keys == 0) {
            log_warn("assets", "%s: blend-shape track '%s' of clip '%s' left out", _a.name.c_str(),
                     mt.target.c_str(), clip.name.c_str());
            continue;
        }
        std::vector<float> t(mt.times.begin(), mt.times.begin() + keys);
        // The output is a flat list of scalars, so three keys of two weights are six elements
        // against three times.
        channel(node, "weights", t, mt.weights.data(), keys * mt.count, TINYGLTF_TYPE_SCALAR,
                mt.interpolation);
    }
    // glTF does not allow an animation without channels, so a clip that lost all its tracks is
    // dropped.
    if (!g.channels.empty()) _m.animations.push_back(std::move(g));
}

// Meshes, nodes and skins keep their asset indices, since they refer to each other by number.
// `out` is set only on success.
bool Writer::run(std::vector<uint8_t>& out) {
    _m.asset.version = "2.0";
    _m.asset.generator = "valmora";
    for (const render::MeshRef& mesh : _a.meshes) {
        if (mesh) {
            _mesh(*mesh);
        } else {
            _m.meshes.emplace_back();  // keeps node mesh indices aligned
            _m.meshes.back().name = "empty";
        }
    }
    const int count = int(_a.nodes.size());
    for (int i = 0; i < count; ++i) {
        const ModelNodeDesc& d = _a.nodes[i];
        tinygltf::Node g;
        g.name = d.name;
        const anim::BonePose& t = d.transform;
        // Parts equal to the glTF defaults are left out, as a reader fills in the same values.
        if (t.position != glm::vec3(0.0f))
            g.translation = {t.position.x, t.position.y, t.position.z};
        if (t.rotation != glm::quat(1, 0, 0, 0))
            g.rotation = {t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w};
        if (t.scale != glm::vec3(1.0f)) g.scale = {t.scale.x, t.scale.y, t.scale.z};
        // The mesh must exist and have produced a primitive. This reads the written meshes, so
        // they have to be complete before the node loop.
        bool mesh_ok = d.mesh >= 0 && d.mesh < int(_a.meshes.size()) && _a.meshes[d.mesh] &&
                       !_m.meshes[d.mesh].primitives.empty();
        if (mesh_ok) g.mesh = d.mesh;
        // glTF allows a skin only on a node that has a mesh.
        if (mesh_ok && d.skin >= 0 && d.skin < int(_a.skins.size())) g.skin = d.skin;
        for (float w : d.morph_weights) g.weights.push_back(w);
        // A link counts only if the child names this node as its parent. A child listed under two
        // nodes therefore stays with its own parent, which keeps the hierarchy a tree as glTF
        // demands.
        for (int c : d.children)
            if (c >= 0 && c < count && _a.nodes[c].parent == i) g.children.push_back(c);
        if (!d.extras.is_null()) g.extras = gltf_impl::json_to_value(d.extras);
        _m.nodes.push_back(std::move(g));
    }
    for (const SkinDesc& s : _a.skins) {
        tinygltf::Skin g;
        g.name = s.name;
        // A joint out of range becomes node 0 instead of being removed: vertices address joints by
        // position in this list, and so do the inverse bind matrices.
        for (int j : s.joints) g.joints.push_back(j >= 0 && j < count ? j : 0);
        if (!s.inverse_bind.empty()) {
            // There must be a matrix for each joint. With three joints and two matrices the third
            // is the identity, and surplus matrices are ignored.
            std::vector<glm::mat4> ibm(s.joints.size(), glm::mat4(1.0f));
            for (size_t j = 0; j < ibm.size() && j < s.inverse_bind.size(); ++j)
                ibm[j] = s.inverse_bind[j];
            g.inverseBindMatrices = _floats(&ibm[0][0][0], ibm.size(), TINYGLTF_TYPE_MAT4);
        }
        _m.skins.push_back(std::move(g));
    }
    for (const anim::ClipRef& c : _a.clips)
        if (c) _clip(*c);
    tinygltf::Scene scene;
    scene.name = _a.name;
    // Only parentless nodes may be scene roots in glTF, so other entries are passed over.
    for (int r : _a.roots)
        if (r >= 0 && r < count && _a.nodes[r].parent < 0) scene.nodes.push_back(r);
    _m.scenes.push_back(std::move(scene));
    _m.defaultScene = 0;
    while (_bin.size() % 4) _bin.push_back(0);
    // From here on no helper may add data, because the bytes now belong to the model.
    if (!_bin.empty()) {
        tinygltf::Buffer b;
        b.data = std::move(_bin);
        _m.buffers.push_back(std::move(b));
    }
    std::ostringstream ss;
    bool ok = false;
    try {
        tinygltf::TinyGLTF ctx;
        // The last two arguments turn pretty printing off and the binary container on.
        ok = ctx.WriteGltfSceneToStream(&_m, ss, false, true);
    } catch (...) {
        ok = false;
    }
    if (!ok) return false;
    std::string s = ss.str();
    out.assign(s.begin(), s.end());
    return true;
}

}  // namespace

// An empty result means failure, which has been logged.
std::vector<uint8_t> encode_glb(const ModelAsset& asset) {
    std::vector<uint8_t> out;
    if (!Writer(asset).run(out)) {
        log_warn("assets", "model '%s' does not encode", asset.name.c_str());
        out.clear();
    }
    return out;
}

bool write_glb(const ModelAsset& asset, const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = encode_glb(asset);
    if (bytes.empty()) return false;
    std::error_code ec;
    // An error from creating the folders is not reported here, and the error code keeps it from
    // throwing; the outcome rests on the write below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The view carries an explicit length, as the binary data contains zero bytes.
    if (!write_text_file_atomic(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        log_warn("assets", "cannot write model '%s'", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace engine::assets
