/*
 * Turns glTF bytes, text or binary, into a ModelAsset. load_model reads the file;
 * load_model_from_memory checks the header and the JSON depth, lets tinygltf parse with the file
 * and image callbacks defined here, and passes the result to Reader. Reader converts meshes with
 * their materials and textures first, then nodes, skins and animations, because the later parts
 * look up slots filled by the earlier ones. Accessor data is found through locate, which checks
 * ranges before bytes are read. A failed parse gives a null model, while a broken part is logged
 * and left out or replaced by a default.
 */
#include "engine/assets/gltf_loader.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "engine/assets/gltf_impl.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine::assets {

namespace {

// Limit for one side only. An image of 8192 x 8192 has 67,108,864 pixels, four times
// MAX_MODEL_PIXELS, so the budget can still refuse what passes this limit.
constexpr int MAX_TEXTURE_SIDE = 8192;
// Decoded pixels of all of a model's images together: 64 MB of RGBA8, far above what any
// model we ship holds (32 K pixels at most); beyond it images are refused one by one.
constexpr size_t MAX_MODEL_PIXELS = size_t(1) << 24;
constexpr size_t MAX_ELEMENTS = size_t(1) << 26;  // far above any model we ship
// An accessor without a buffer view is all zeros: nothing in the file bounds its count.
constexpr size_t MAX_ZERO_ELEMENTS = size_t(1) << 20;
// Node trees deeper than this are cut: every walk of a scene tree recurses per level.
constexpr int MAX_NODE_DEPTH = 256;

using tinygltf::Model;

// ---- file access for .gltf: only files inside the model's folder.
struct FsContext {
    // The folder that external files must lie in. When it is empty, inside_base refuses every
    // path.
    std::filesystem::path base;
};

// Compares the paths as text after normalizing both. With base models/a, the path
// models/a/../b.bin becomes models/b.bin and its relative form ../b.bin, which is what
// is_safe_relative_path gets to judge. An empty relative form means the two have no common root
// and is refused.
bool inside_base(const std::string& full, const FsContext* ctx) {
    if (!ctx || ctx->base.empty()) return false;
    std::filesystem::path p = std::filesystem::path(full).lexically_normal();
    std::filesystem::path rel = p.lexically_relative(ctx->base.lexically_normal());
    return !rel.empty() && is_safe_relative_path(rel.generic_string());
}

// A path outside the folder is reported as absent, the same answer as for a file that does not
// exist.
bool fs_exists(const std::string& path, void* user) {
    auto* ctx = static_cast<FsContext*>(user);
    return inside_base(path, ctx) && file_exists(path);
}

// Part of tinygltf's callback set. The path comes back unchanged, so the folder checks see the
// same text that will be opened.
std::string fs_expand(const std::string& path, void*) {
    return path;
}

bool fs_read(std::vector<unsigned char>* out, std::string* err, const std::string& path,
             void* user) {
    auto* ctx = static_cast<FsContext*>(user);
    if (!inside_base(path, ctx)) {
        if (err) *err += "refused path outside the model folder: " + path + "\n";
        return false;
    }
    auto data = read_text_file(path);
    if (!data) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    out->assign(data->begin(), data->end());
    return true;
}

// tinygltf's callback set also has a writer; this one fails on every call, so parsing a model
// cannot create files through it.
bool fs_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed while loading\n";
    return false;
}

// ---- images: decoded to RGBA8 by stb. Only PNG is taken, and its size is read from the
// header and checked before anything is decoded.
constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The image, or nothing (with the reason in `why`) when the bytes are not a PNG within the
// side limit and the model's remaining pixel budget, which a decoded image is taken from.
std::optional<render::Image> decode_image(const uint8_t* bytes, size_t size, size_t& budget,
                                          std::string& why) {
    // The length is tested before memcmp so that there are eight bytes to compare. The upper limit
    // is needed because stb takes the length as an int.
    if (!bytes || size < sizeof PNG_SIGNATURE ||
        std::memcmp(bytes, PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0 || size > INT32_MAX) {
        why = "is not a PNG";
        return std::nullopt;
    }
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &n) || w <= 0 || h <= 0) {
        why = "has a broken header";
        return std::nullopt;
    }
    // The budget counts pixels, not bytes. A 2048 x 2048 image takes 4,194,304 of the 16,777,216,
    // so four of them use it up and a fifth is refused.
    if (w > MAX_TEXTURE_SIDE || h > MAX_TEXTURE_SIDE || size_t(w) * size_t(h) > budget) {
        why = "is too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
        return std::nullopt;
    }
    auto img = render::decode_png(bytes, size);
    // The limits above were tested with the size in the header, so the decoded image must have
    // that same size.
    if (!img || img->width != w || img->height != h) {
        why = "does not decode";
        return std::nullopt;
    }
    // Charged only on success, so a refused image takes nothing from those that follow.
    budget -= size_t(w) * size_t(h);
    return img;
}

// Carries the pixel budget through tinygltf's user pointer. What is left after parsing becomes the
// Reader's starting budget.
struct ImageContext {
    size_t budget = MAX_MODEL_PIXELS;
};

// tinygltf's callback. For an image in a buffer view it is handed a range it never checked
// against the buffer, so those are left empty here and decoded by the Reader after its own
// check; an image from a file or data URI comes as bytes it owns and is decoded now.
bool load_image(tinygltf::Image* image, const int index, std::string*, std::string* warn, int, int,
                const unsigned char* bytes, int size, void* user) {
    // A size of zero marks an image with no pixels yet. Reader::_image tests for it before it uses
    // an image that came from a file or data URI.
    image->width = image->height = 0;
    if (image->bufferView >= 0) return true;
    auto* ctx = static_cast<ImageContext*>(user);
    std::string why;
    auto img = decode_image(bytes, size_t(std::max(0, size)), ctx->budget, why);
    // A refused picture still returns true: false would make tinygltf fail the whole model, while
    // this way only the texture is lost.
    if (!img) {
        if (warn) *warn += "image " + std::to_string(index) + " " + why + "\n";
        return true;
    }
    image->width = img->width;
    image->height = img->height;
    // Describes the RGBA8 layout of the pixels; Reader::_image accepts only 4 components of 8
    // bits.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(img->rgba);
    return true;
}

// ---- accessors, with every offset checked against the buffers.
struct ByteView {
    // Points into a buffer owned by the Model, so it must not outlive it. Element i starts at data
    // + i * stride.
    const uint8_t* data = nullptr;
    size_t stride = 0;
};

// Where `count` elements of `elem_size` bytes start in a buffer view, or nothing when
// any of them would lie outside it.
bool locate(const Model& m, int view_index, size_t offset, size_t elem_size, size_t count,
            size_t stride_override, ByteView& out) {
    if (view_index < 0 || view_index >= int(m.bufferViews.size())) return false;
    const tinygltf::BufferView& v = m.bufferViews[view_index];
    if (v.buffer < 0 || v.buffer >= int(m.buffers.size())) return false;
    const auto& buf = m.buffers[v.buffer].data;
    // Added in 64 bits so the sum does not wrap where size_t has only 32. The view must fit its
    // buffer before the elements are checked against the view.
    uint64_t vend = uint64_t(v.byteOffset) + uint64_t(v.byteLength);
    if (vend > buf.size()) return false;
    // The caller's stride wins, then the view's own, and otherwise elements are tightly packed.
    // Sparse data and images pass a stride so that the view's byteStride does not apply to them.
    // Elements may not overlap, hence the refusal of a stride below elem_size.
    size_t stride = stride_override ? stride_override : (v.byteStride ? v.byteStride : elem_size);
    if (stride < elem_size) return false;
    if (count > 0) {
        // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
        // stride 16 and offset 4 need 4 + 2 * 16 + 12 = 48 bytes. With a count of zero, count - 1
        // would wrap, so the test is skipped.
        uint64_t need = uint64_t(offset) + uint64_t(stride) * (count - 1) + elem_size;
        if (need > v.byteLength) return false;
    }
    out.data = buf.data() + v.byteOffset + offset;
    out.stride = stride;
    return true;
}

// Reads one component, using memcpy for wider types because the bytes need not be aligned.
// Normalized signed values are clamped, as -128 / 127 would fall just below -1. A NaN or infinity
// in the file becomes 0 and so does not spread into positions, weights or key times. A type not
// listed here also reads as 0.
float component_float(const uint8_t* p, int type, bool normalized) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.0f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? p[0] / 255.0f : float(p[0]);
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto c = int8_t(p[0]);
            return normalized ? std::max(c / 127.0f, -1.0f) : float(c);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t c;
            std::memcpy(&c, p, 2);
            return normalized ? c / 65535.0f : float(c);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t c;
            std::memcpy(&c, p, 2);
            return normalized ? std::max(c / 32767.0f, -1.0f) : float(c);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t c;
            std::memcpy(&c, p, 4);
            return float(c);
        }
        default:
            return 0.0f;
    }
}

// A type not listed gives UINT32_MAX, which then fails the callers' range tests on sparse targets,
// vertex indices and joint numbers.
uint32_t component_uint(const uint8_t* p, int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t c;
            std::memcpy(&c, p, 2);
            return c;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t c;
            std::memcpy(&c, p, 4);
            return c;
        }
        default:
            return UINT32_MAX;
    }
}

// Reads an accessor as `comps` floats per element (integers converted, normalised ones
// scaled). `allowed_comps` lists other component counts accepted (for example a colour of
// 3 read into 4, the missing one filled with `fill`).
bool read_floats(const Model& m, int index, int comps, std::vector<float>& out, int alt_comps = 0,
                 float fill = 1.0f) {
    out.clear();
    if (index < 0 || index >= int(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[index];
    int have = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    // The element must have comps components, or alt_comps when that is not 0. COLOR_0 asks for 4
    // and also accepts 3.
    if (csize <= 0 || (have != comps && (alt_comps == 0 || have != alt_comps))) return false;
    if (a.count > (a.bufferView >= 0 ? MAX_ELEMENTS : MAX_ZERO_ELEMENTS)) return false;
    size_t elem = size_t(csize) * size_t(have);
    // The data is located before anything is allocated, so the count is one the file's
    // bytes can hold.
    ByteView bv;
    if (a.bufferView >= 0 && !locate(m, a.bufferView, a.byteOffset, elem, a.count, 0, bv))
        return false;
    // These zeros are already the result for an accessor without a buffer view, apart from the
    // fill below and any sparse entries.
    out.assign(a.count * size_t(comps), 0.0f);
    // Converts one element and is used for both dense data and sparse replacements. With have 3
    // and comps 4, the stored colour 0.2, 0.4, 0.6 becomes 0.2, 0.4, 0.6, fill.
    auto put = [&](size_t i, const uint8_t* p) {
        for (int c = 0; c < comps; ++c)
            out[i * comps + c] =
                c < have ? component_float(p + c * csize, a.componentType, a.normalized) : fill;
    };
    if (a.bufferView >= 0) {
        for (size_t i = 0; i < a.count; ++i) put(i, bv.data + i * bv.stride);
    } else if (have < comps) {
        // No bytes are stored here, so put is not called; components that the type lacks must
        // still receive fill.
        for (size_t i = 0; i < a.count; ++i)
            for (int c = have; c < comps; ++c) out[i * comps + c] = fill;
    }
    // Sparse entries overwrite single elements of the base written above, so they have to be
    // applied last. Indices and values are two packed lists of the same length n, and both are
    // located before either is read.
    if (a.sparse.isSparse) {
        size_t n = size_t(std::max(0, a.sparse.count));
        int isize = tinygltf::GetComponentSizeInBytes(uint32_t(a.sparse.indices.componentType));
        ByteView iv, vv;
        if (isize <= 0 || n > a.count ||
            !locate(m, a.sparse.indices.bufferView,
                    size_t(std::max(0, a.sparse.indices.byteOffset)), size_t(isize), n,
                    size_t(isize), iv) ||
            !locate(m, a.sparse.values.bufferView, size_t(std::max(0, a.sparse.values.byteOffset)),
                    elem, n, elem, vv))
            return false;
        for (size_t k = 0; k < n; ++k) {
            uint32_t target = component_uint(iv.data + k * isize, a.sparse.indices.componentType);
            // One bad target refuses the whole accessor. By then out is already filled, so callers
            // must go by the return value and not by whether out is empty.
            if (target >= a.count) return false;
            put(target, vv.data + k * elem);
        }
    }
    return true;
}

// Integer counterpart of read_floats. Values stay integers because a float cannot hold every whole
// number above 16,777,216. The component count must match exactly, and float and signed 8-bit or
// 16-bit data are refused.
bool read_uints(const Model& m, int index, int comps, std::vector<uint32_t>& out) {
    out.clear();
    if (index < 0 || index >= int(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[index];
    if (a.sparse.isSparse) return false;  // never used for indices or joints by exporters
    int have = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (have != comps || csize <= 0 || a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
        a.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
        a.componentType == TINYGLTF_COMPONENT_TYPE_SHORT || a.count > MAX_ELEMENTS)
        return false;
    size_t elem = size_t(csize) * size_t(comps);
    ByteView bv;
    // An accessor without a buffer view has index -1, which locate refuses, so there is no
    // all-zero result here as there is in read_floats.
    if (!locate(m, a.bufferView, a.byteOffset, elem, a.count, 0, bv)) return false;
    out.resize(a.count * size_t(comps));
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < comps; ++c)
            out[i * comps + c] =
                component_uint(bv.data + i * bv.stride + c * csize, a.componentType);
    return true;
}

// Regroups flat floats into vectors of the length of V. The division drops a remainder too short
// for a whole vector, so callers compare the float count with the vertex count where it matters.
template <class V>
std::vector<V> to_vecs(const std::vector<float>& f) {
    constexpr int N = V::length();
    std::vector<V> out(f.size() / N);
    for (size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < N; ++c) out[i][c] = f[i * N + c];
    return out;
}

// Prefers the original JSON text, which the loader asks tinygltf to keep, and falls back to
// converting the parsed value when that text is empty or does not parse.
json extras_of(const std::string& json_text, const tinygltf::Value& value) {
    if (!json_text.empty()) {
        if (auto j = parse_json(json_text)) return *j;
    }
    return gltf_impl::value_to_json(value);
}

// ---- the conversion, with a warning per refused part.
class Reader {
public:
    // The model is held by reference and must outlive the Reader. The pixel budget is what image
    // decoding during the parse has left over.
    Reader(const Model& m, std::string name, size_t pixel_budget)
        : _m(m), _label(std::move(name)), _pixel_budget(pixel_budget) {}
    ModelAssetRef run();

private:
    void _warn(const char* what, int index) {
        log_warn("assets", "%s: %s %d refused", _label.c_str(), what, index);
    }
    render::CpuTextureRef _texture(int index, bool srgb);
    std::optional<render::Image> _image(int index);
    render::MaterialRef _material(int index);
    render::MeshRef _mesh(int index);
    bool _surface(const tinygltf::Primitive& p, const std::vector<std::string>& target_names,
                  render::MeshSurface& s);
    void _nodes(ModelAsset& out);
    void _skins(ModelAsset& out);
    void _animations(ModelAsset& out);

    const Model& _m;
    std::string _label;
    size_t _pixel_budget;
    // Keyed by colour space as well as index, since a picture used both as colour and as data
    // needs two textures with different srgb flags.
    std::map<std::pair<int, bool>, render::CpuTextureRef> _textures;
    // Refused materials are stored as null, so that each is logged once and not again for every
    // surface that names it.
    std::map<int, render::MaterialRef> _materials;
    std::vector<render::MeshRef> _meshes;
    std::vector<int> _mesh_slot;  // glTF mesh -> index in ModelAsset::meshes, -1 refused
    std::vector<int> _node_slot;  // glTF node -> index in ModelAsset::nodes, -1 dropped
};

// A negative index means that no texture is set and gives null without a warning. Failures are
// cached as null too, so a broken texture is tried once per colour space.
render::CpuTextureRef Reader::_texture(int index, bool srgb) {
    if (index < 0) return nullptr;
    auto key = std::make_pair(index, srgb);
    if (auto it = _textures.find(key); it != _textures.end()) return it->second;
    render::CpuTextureRef ref;
    if (index >= int(_m.textures.size())) {
        _warn("texture", index);
    } else {
        const tinygltf::Texture& t = _m.textures[index];
        if (t.source < 0 || t.source >= int(_m.images.size())) {
            _warn("texture source", t.source);
        } else {
            if (auto image = _image(t.source)) {
                ref = std::make_shared<render::CpuTexture>();
                ref->image = std::move(*image);
                ref->srgb = srgb;
                ref->uri = _m.images[t.source].uri;
                if (t.sampler >= 0 && t.sampler < int(_m.samplers.size())) {
                    const tinygltf::Sampler& s = _m.samplers[t.sampler];
                    // tinygltf uses -1 for a filter that the file leaves out. That counts as
                    // linear for magnification and as mipmapped for minification; plain NEAREST
                    // and LINEAR are the two minification modes without mipmaps.
                    ref->filter_linear = s.magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
                    ref->mipmaps =
                        s.minFilter == -1 || (s.minFilter != TINYGLTF_TEXTURE_FILTER_NEAREST &&
                                              s.minFilter != TINYGLTF_TEXTURE_FILTER_LINEAR);
                    ref->repeat = s.wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
                }
            }
        }
    }
    _textures[key] = ref;
    return ref;
}

// Serves two kinds of image: those from files or data URIs were decoded during the parse and are
// only copied, while those in a buffer view are decoded here from the remaining budget. The index
// must be valid, which _texture has checked.
std::optional<render::Image> Reader::_image(int index) {
    const tinygltf::Image& img = _m.images[index];
    if (img.bufferView < 0) {
        // Without the tests for a positive size, an image that failed to decode would pass as a
        // good one: its width and height of 0 give want 0, which equals its empty pixel list.
        size_t want = size_t(std::max(0, img.width)) * size_t(std::max(0, img.height)) * 4;
        if (img.width > 0 && img.height > 0 && img.component == 4 && img.bits == 8 &&
            img.image.size() == want) {
            render::Image out;
            out.width = img.width;
            out.height = img.height;
            out.rgba = img.image;
            return out;
        }
        if (!img.uri.empty())
            // A missing or broken picture file: the material keeps its plain colour.
            log_warn("assets", "%s: no texture '%s', its material is drawn in its colour",
                     _label.c_str(), img.uri.c_str());
        else
            log_warn("assets", "%s: image %d is empty or does not decode", _label.c_str(), index);
        return std::nullopt;
    }
    // The view's whole range must lie in its buffer before a byte of it is read.
    ByteView bv;
    // Elements of one byte at stride 1 make locate check the full byteLength. The view index is
    // tested first because the next argument already reads bufferViews.
    if (img.bufferView >= int(_m.bufferViews.size()) ||
        !locate(_m, img.bufferView, 0, 1, _m.bufferViews[img.bufferView].byteLength, 1, bv)) {
        log_warn("assets", "%s: image %d lies outside its buffer", _label.c_str(), index);
        return std::nullopt;
    }
    std::string why;
    auto out = decode_image(bv.data, _m.bufferViews[img.bufferView].byteLength, _pixel_budget, why);
    if (!out) log_warn("assets", "%s: image %d %s", _label.c_str(), index, why.c_str());
    return out;
}

// Builds one shared description per glTF material, so surfaces that name the same index receive
// the same object and a change made through one of them shows in all.
render::MaterialRef Reader::_material(int index) {
    if (index < 0) return nullptr;
    if (auto it = _materials.find(index); it != _materials.end()) return it->second;
    if (index >= int(_m.materials.size())) {
        _warn("material", index);
        return _materials[index] = nullptr;
    }
    const tinygltf::Material& g = _m.materials[index];
    auto mat = std::make_shared<render::MaterialDesc>();
    mat->name = g.name.empty() ? "material" + std::to_string(index) : g.name;
    const auto& pbr = g.pbrMetallicRoughness;
    // Stopping at the length of the factor leaves MaterialDesc's own defaults in the channels a
    // short list does not give.
    for (int c = 0; c < 4 && c < int(pbr.baseColorFactor.size()); ++c)
        mat->albedo[c] = float(pbr.baseColorFactor[c]);
    mat->metallic = float(pbr.metallicFactor);
    mat->roughness = float(pbr.roughnessFactor);
    // Base colour is picture data in sRGB, while normals, roughness, metallic and occlusion are
    // plain numbers that must not be converted, hence the false in the other calls.
    mat->albedo_texture = _texture(pbr.baseColorTexture.index, true);
    mat->normal_texture = _texture(g.normalTexture.index, false);
    if (pbr.metallicRoughnessTexture.index >= 0) {
        render::CpuTextureRef mr = _texture(pbr.metallicRoughnessTexture.index, false);
        // glTF keeps occlusion in red, roughness in green and metallic in blue. When both slots
        // name the same texture, that picture already has the packed layout and is used without a
        // copy.
        if (mr && g.occlusionTexture.index == pbr.metallicRoughnessTexture.index) {
            mat->orm_texture = mr;
        } else if (mr) {
            // Occlusion lives in red of our packed texture: without a shared occlusion map
            // it is made fully lit (or taken from a separate map of the same size).
            auto orm = std::make_shared<render::CpuTexture>(*mr);
            // orm is a copy, so writing its red channel leaves the cached texture alone, which
            // other materials may be using.
            render::CpuTextureRef occ = _texture(g.occlusionTexture.index, false);
            bool same = occ && occ->image.width == orm->image.width &&
                        occ->image.height == orm->image.height;
            // Each step of 4 lands on the red byte of the next RGBA pixel. A separate occlusion
            // map of another size is not resampled; red becomes 255 as if there were no map.
            for (size_t p = 0; p < orm->image.rgba.size(); p += 4)
                orm->image.rgba[p] = same ? occ->image.rgba[p] : 255;
            mat->orm_texture = orm;
        }
    }
    for (int c = 0; c < 3 && c < int(g.emissiveFactor.size()); ++c)
        mat->emission[c] = float(g.emissiveFactor[c]);
    if (mat->emission != glm::vec3(0.0f)) mat->emission_energy = 1.0f;
    if (g.alphaMode == "BLEND")
        mat->transparency = render::Transparency::alpha_blend;
    else if (g.alphaMode == "MASK")
        mat->transparency = render::Transparency::alpha_scissor;
    mat->alpha_cutoff = float(g.alphaCutoff);
    if (g.doubleSided) mat->cull = render::CullMode::none;
    if (g.extensions.count("KHR_materials_unlit")) mat->unshaded = true;
    return _materials[index] = mat;
}

// Fills s from one primitive. Unusable positions or indices return false and cost the surface,
// while a bad optional attribute, skinning pair or morph is dropped or zeroed and the surface
// stays. f is scratch space that each read clears and refills.
bool Reader::_surface(const tinygltf::Primitive& p, const std::vector<std::string>& target_names,
                      render::MeshSurface& s) {
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    std::vector<float> f;
    if (!read_floats(_m, attr("POSITION"), 3, f)) return false;
    s.positions = to_vecs<glm::vec3>(f);
    // The vertex count in the file. Every other per-vertex array is compared with it, so it must
    // not change when positions is shortened further down.
    const size_t n = s.positions.size();
    // Reads one optional attribute, taking the vector type from the destination. An attribute that
    // is absent is passed over silently; one that does not read or has a different vertex count is
    // logged and its destination stays empty.
    auto optional = [&](const char* name, int comps, int alt, float fill, auto& dst) {
        int a = attr(name);
        if (a < 0) return;
        using V = typename std::decay_t<decltype(dst)>::value_type;
        if (read_floats(_m, a, comps, f, alt, fill) && f.size() == n * comps)
            dst = to_vecs<V>(f);
        else
            log_warn("assets", "%s: attribute %s refused", _label.c_str(), name);
    };
    optional("NORMAL", 3, 0, 0.0f, s.normals);
    optional("TEXCOORD_0", 2, 0, 0.0f, s.uvs);
    optional("COLOR_0", 4, 3, 1.0f, s.colors);
    optional("TANGENT", 4, 0, 1.0f, s.tangents);
    int ja = attr("JOINTS_0"), wa = attr("WEIGHTS_0");
    // Joints and weights are useful only together, so a lone one is ignored and a failure in
    // either leaves both arrays empty.
    if (ja >= 0 && wa >= 0) {
        std::vector<uint32_t> j;
        if (read_uints(_m, ja, 4, j) && j.size() == n * 4 && read_floats(_m, wa, 4, f) &&
            f.size() == n * 4) {
            s.joints.resize(n);
            s.weights = to_vecs<glm::vec4>(f);
            bool ok = true;
            for (size_t v = 0; v < n && ok; ++v)
                for (int c = 0; c < 4; ++c) {
                    // Joint numbers are stored in 16 bits, and the cast below would quietly turn
                    // 65,536 into 0. One such value discards the skinning of the whole surface.
                    if (j[v * 4 + c] > 0xFFFF) ok = false;
                    s.joints[v][c] = uint16_t(j[v * 4 + c]);
                }
            if (!ok) {
                s.joints.clear();
                s.weights.clear();
            }
        }
        if (s.joints.empty()) log_warn("assets", "%s: skinning attributes refused", _label.c_str());
    }
    if (p.indices >= 0) {
        std::vector<uint32_t> idx;
        if (!read_uints(_m, p.indices, 1, idx)) return false;
        // Each index has to name an existing vertex, and a single bad one refuses the surface.
        for (uint32_t i : idx)
            if (i >= n) return false;
        // Integer division cuts the list to whole triangles: 8 indices become 8 / 3 * 3 = 6.
        idx.resize(idx.size() / 3 * 3);
        s.indices = std::move(idx);
    } else {
        // Without indices the vertices themselves form the triangles, so 7 positions become 6.
        // Only positions is cut here; the morphs below are still read at the full count n, and the
        // other arrays follow at the end.
        if (n % 3) s.positions.resize(n / 3 * 3);
    }
    // A morph that cannot be read stays in the list with zero offsets. Morph weights are matched
    // by position, so removing an entry would shift every later one.
    for (size_t t = 0; t < p.targets.size(); ++t) {
        render::MorphTarget mt;
        mt.name = t < target_names.size() ? target_names[t] : "morph" + std::to_string(t);
        auto it = p.targets[t].find("POSITION");
        if (it != p.targets[t].end() && read_floats(_m, it->second, 3, f) && f.size() == n * 3)
            mt.positions = to_vecs<glm::vec3>(f);
        else
            mt.positions.assign(n, glm::vec3(0.0f));
        it = p.targets[t].find("NORMAL");
        if (it != p.targets[t].end() && read_floats(_m, it->second, 3, f) && f.size() == n * 3)
            mt.normals = to_vecs<glm::vec3>(f);
        s.morphs.push_back(std::move(mt));
    }
    if (s.positions.size() != n) {
        // A non-indexed surface cut to whole triangles: cut every per-vertex array too.
        size_t k = s.positions.size();
        auto cut = [k](auto& v) {
            if (v.size() > k) v.resize(k);
        };
        cut(s.normals), cut(s.uvs), cut(s.colors), cut(s.tangents), cut(s.joints), cut(s.weights);
        for (auto& mt : s.morphs) cut(mt.positions), cut(mt.normals);
    }
    s.material = _material(p.material);
    if (s.material) {
        s.material_name = s.material->name;
        if (!s.colors.empty()) s.material->vertex_colors = true;
    }
    return true;
}

// A mesh is returned even if all its surfaces were refused, which keeps the asset's mesh indices
// equal to those in the glTF file.
render::MeshRef Reader::_mesh(int index) {
    const tinygltf::Mesh& g = _m.meshes[index];
    auto mesh = std::make_shared<render::MeshData>();
    mesh->name = g.name.empty() ? "mesh" + std::to_string(index) : g.name;
    std::vector<std::string> names;
    json extras = extras_of(g.extras_json_string, g.extras);
    // glTF has no field of its own for morph names; exporters commonly put them in the mesh extras
    // as targetNames. Targets beyond the list are named morph0, morph1 and so on by their index.
    for (const json& n : js::arr(extras, "targetNames")) names.push_back(js::as_str(n));
    for (size_t i = 0; i < g.primitives.size(); ++i) {
        const tinygltf::Primitive& p = g.primitives[i];
        // tinygltf's unset mode is -1, and glTF's default is triangles.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
            log_warn("assets", "%s: mesh '%s' has a non-triangle surface, left out", _label.c_str(),
                     mesh->name.c_str());
            continue;
        }
        render::MeshSurface s;
        if (_surface(p, names, s))
            mesh->surfaces.push_back(std::move(s));
        else
            log_warn("assets", "%s: surface %zu of mesh '%s' refused", _label.c_str(), i,
                     mesh->name.c_str());
    }
    return mesh;
}

// Works in three steps: parent links from the child lists, roots from the scene, then a walk that
// adds the nodes and records their slots. Nodes that the walk does not reach keep slot -1, which
// skins and animations take as dropped.
void Reader::_nodes(ModelAsset& out) {
    const size_t count = _m.nodes.size();
    // Parents, refusing a second parent and self-links; a cycle leaves its nodes
    // unreachable from the scene and so dropped.
    std::vector<int> parent(count, -1);
    for (size_t i = 0; i < count; ++i)
        for (int c : _m.nodes[i].children) {
            // The first parent in file order keeps the child: a node listed by nodes 1 and 3 stays
            // under node 1, and the second link is logged and skipped.
            if (c < 0 || c >= int(count) || c == int(i) || parent[c] >= 0) {
                _warn("child node", c);
                continue;
            }
            parent[c] = int(i);
        }
    std::vector<int> roots;
    // Takes the default scene if its index is valid, otherwise the first scene. With no scenes the
    // result is -1, and every node without a parent becomes a root.
    int scene = _m.defaultScene >= 0 && _m.defaultScene < int(_m.scenes.size()) ? _m.defaultScene
                : _m.scenes.empty()                                             ? -1
                                                                                : 0;
    if (scene >= 0) {
        for (int r : _m.scenes[scene].nodes) {
            // A node that has a parent or is listed twice is refused as a root, so each node has a
            // single place in the tree.
            if (r < 0 || r >= int(count) || parent[r] >= 0 ||
                std::find(roots.begin(), roots.end(), r) != roots.end()) {
                _warn("scene node", r);
                continue;
            }
            roots.push_back(r);
        }
    } else {
        for (size_t i = 0; i < count; ++i)
            if (parent[i] < 0) roots.push_back(int(i));
    }
    _node_slot.assign(count, -1);
    // Depth first, parents before children, so every asset node's parent comes first.
    struct Visit {
        int node, asset_parent, depth;
    };
    // An explicit stack, so that the depth of the file's tree does not consume the call stack.
    std::vector<Visit> stack;
    // Pushed in reverse so that they are popped in file order. The children are pushed the same
    // way below.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1, 0});
    bool cut = false;
    while (!stack.empty()) {
        auto [g, asset_parent, depth] = stack.back();
        stack.pop_back();
        if (_node_slot[g] >= 0) continue;
        // Roots have depth 0, so depths 0 to 255 are kept. The children of a cut node are not
        // pushed, which drops the whole branch under it, and the warning is logged once per model.
        if (depth >= MAX_NODE_DEPTH) {
            if (!cut)
                log_warn("assets", "%s: nodes deeper than %d levels dropped", _label.c_str(),
                         MAX_NODE_DEPTH);
            cut = true;
            continue;
        }
        const tinygltf::Node& gn = _m.nodes[g];
        anim::BonePose pose;
        // A full matrix takes the place of separate translation, rotation and scale. glTF lists it
        // column by column, as glm stores it: value 13 goes to mm[3][1], the y translation.
        if (gn.matrix.size() == 16) {
            glm::mat4 mm;
            for (int c = 0; c < 16; ++c) mm[c / 4][c % 4] = float(gn.matrix[c]);
            pose = anim::BonePose::from_matrix(mm);
        } else {
            if (gn.translation.size() == 3)
                pose.position = {float(gn.translation[0]), float(gn.translation[1]),
                                 float(gn.translation[2])};
            if (gn.rotation.size() == 4) {
                // glTF stores x, y, z, w, but this glm constructor takes w first.
                glm::quat q(float(gn.rotation[3]), float(gn.rotation[0]), float(gn.rotation[1]),
                            float(gn.rotation[2]));
                float len = glm::length(q);
                // A quaternion of zero or non-finite length cannot be normalized and becomes the
                // identity.
                pose.rotation = len > 1e-6f && std::isfinite(len) ? q / len : glm::quat(1, 0, 0, 0);
            }
            if (gn.scale.size() == 3)
                pose.scale = {float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2])};
        }
        std::string name = gn.name.empty() ? "node" + std::to_string(g) : gn.name;
        // The walk reaches parents first, so asset_parent is already a valid index here. No other
        // node is added in this iteration, so the reference d taken from out.nodes stays valid.
        int idx = out.add_node(name, asset_parent, pose);
        _node_slot[g] = idx;
        ModelNodeDesc& d = out.nodes[idx];
        if (gn.mesh >= 0) {
            if (gn.mesh < int(_mesh_slot.size()) && _mesh_slot[gn.mesh] >= 0)
                d.mesh = _mesh_slot[gn.mesh];
            else
                _warn("mesh", gn.mesh);
        }
        // The node's own weights win over the defaults of its mesh. d.mesh is set only when
        // gn.mesh is a valid index, so the lookup stays in range. The last branch is the empty
        // list and only gives the reference something to bind to.
        const std::vector<double>& w = !gn.weights.empty() ? gn.weights
                                       : d.mesh >= 0       ? _m.meshes[gn.mesh].weights
                                                           : gn.weights;
        for (double x : w) d.morph_weights.push_back(float(x));
        json ex = extras_of(gn.extras_json_string, gn.extras);
        if (!ex.is_null()) d.extras = std::move(ex);
        // The comparison with parent filters out links refused above, so a child is pushed only by
        // the parent that owns it.
        for (auto it = gn.children.rbegin(); it != gn.children.rend(); ++it)
            if (*it >= 0 && *it < int(count) && parent[*it] == g)
                stack.push_back({*it, idx, depth + 1});
    }
}

// Refused skins are added too, with an empty joint list, so that the skin indices in the glTF
// nodes still match out.skins. The binding step in run takes an empty list as refused.
void Reader::_skins(ModelAsset& out) {
    for (size_t i = 0; i < _m.skins.size(); ++i) {
        const tinygltf::Skin& g = _m.skins[i];
        SkinDesc s;
        s.name = g.name.empty() ? "skin" + std::to_string(i) : g.name;
        bool ok = !g.joints.empty();
        for (int j : g.joints) {
            // Joints change from glTF node index to asset node index. One dropped joint refuses
            // the whole skin: vertices refer to joints by position in this list, and leaving one
            // out would renumber the rest.
            int slot = j >= 0 && j < int(_node_slot.size()) ? _node_slot[j] : -1;
            if (slot < 0) ok = false;
            s.joints.push_back(slot);
        }
        std::vector<float> f;
        if (g.inverseBindMatrices >= 0) {
            // There must be at least one matrix, or 16 floats, per joint. Extra matrices are
            // accepted and not read.
            if (!read_floats(_m, g.inverseBindMatrices, 16, f) || f.size() < s.joints.size() * 16)
                ok = false;
        }
        if (!ok) {
            _warn("skin", int(i));
            s.joints.clear();
        } else {
            // The identity is glTF's default when a skin names no inverse bind matrices.
            s.inverse_bind.assign(s.joints.size(), glm::mat4(1.0f));
            if (!f.empty())
                for (size_t j = 0; j < s.joints.size(); ++j)
                    for (int c = 0; c < 16; ++c) s.inverse_bind[j][c / 4][c % 4] = f[j * 16 + c];
        }
        out.skins.push_back(std::move(s));
    }
}

// Converts each channel to keys aimed at an asset node. Translation, rotation and scale of one
// node share a TransformTrack, while morph weights get a track of their own. A channel that fails
// a check is logged and skipped, and the rest of the clip is kept, even if nothing remains in it.
void Reader::_animations(ModelAsset& out) {
    for (size_t ai = 0; ai < _m.animations.size(); ++ai) {
        const tinygltf::Animation& ga = _m.animations[ai];
        anim::AnimationClip clip;
        clip.name = ga.name.empty() ? "animation" + std::to_string(ai) : ga.name;
        json ex = extras_of(ga.extras_json_string, ga.extras);
        if (js::boolean(ex, "loop")) clip.loop_mode = anim::LoopMode::loop;
        std::map<int, size_t> track_of;  // asset node -> transform track
        for (const tinygltf::AnimationChannel& ch : ga.channels) {
            int node = ch.target_node >= 0 && ch.target_node < int(_node_slot.size())
                           ? _node_slot[ch.target_node]
                           : -1;
            if (node < 0 || ch.sampler < 0 || ch.sampler >= int(ga.samplers.size())) {
                log_warn("assets", "%s: a channel of clip '%s' refused", _label.c_str(),
                         clip.name.c_str());
                continue;
            }
            const tinygltf::AnimationSampler& sm = ga.samplers[ch.sampler];
            std::vector<float> times, values;
            bool ok = read_floats(_m, sm.input, 1, times) && !times.empty();
            // Equal neighbouring times are allowed, a step back is not. Because the times never
            // fall, the test of the first one for a negative value covers all of them.
            for (size_t k = 1; ok && k < times.size(); ++k)
                if (!(times[k] >= times[k - 1])) ok = false;
            if (ok && times[0] < 0.0f) ok = false;
            bool cubic = sm.interpolation == "CUBICSPLINE";
            // Any mode other than STEP becomes linear, cubic splines included.
            auto interp = sm.interpolation == "STEP" ? anim::Interpolation::step
                                                     : anim::Interpolation::linear;
            size_t per_key = cubic ? 3 : 1;  // cubic keys: in-tangent, value, out-tangent
            // Floats per output element. Morph weights are stored as single numbers, one per
            // target and key, and 0 marks a path that is not handled and is refused below.
            int comps = ch.target_path == "rotation"                                   ? 4
                        : ch.target_path == "translation" || ch.target_path == "scale" ? 3
                        : ch.target_path == "weights"                                  ? 1
                                                                                       : 0;
            if (ok && comps == 0) ok = false;
            if (ok) ok = read_floats(_m, sm.output, comps, values);
            size_t keys = times.size();
            size_t width = 0;  // values per key and output element group
            if (ok) {
                size_t elems = values.size() / size_t(comps);
                if (ch.target_path == "weights") {
                    // The number of morph targets follows from the output size: 12 numbers for 3
                    // linear keys give width 4, and for 2 cubic keys 12 / (2 * 3) = 2. Multiplying
                    // back refuses sizes that do not divide evenly, such as 13 for 3 keys.
                    width = elems / (keys * per_key);
                    ok = width > 0 && width * keys * per_key == elems;
                } else {
                    width = 1;
                    // Transform channels hold one element per key and part. Surplus output is
                    // accepted and not read, while too little would send value_at past the end.
                    ok = elems >= keys * per_key;
                }
            }
            if (!ok) {
                log_warn("assets", "%s: a %s channel of clip '%s' refused", _label.c_str(),
                         ch.target_path.c_str(), clip.name.c_str());
                continue;
            }
            // Cubic splines are played as linear through their key values.
            auto value_at = [&](size_t key, size_t part) {
                // A cubic key stores three groups with the value in the middle, so key 2 is read
                // from group 2 * 3 + 1 = 7. For a translation, with width 1 and comps 3, that
                // starts at float 21.
                size_t group = cubic ? key * 3 + 1 : key;
                return &values[(group * width + part) * comps];
            };
            // Taken from the asset node and not from the glTF node, so it is the name that
            // add_node stored, including the one made up for an unnamed node.
            const std::string& target = out.nodes[node].name;
            if (ch.target_path == "weights") {
                anim::MorphTrack mt;
                mt.target = target;
                mt.count = width;
                mt.times = times;
                mt.interpolation = interp;
                for (size_t k = 0; k < keys; ++k)
                    for (size_t j = 0; j < width; ++j) mt.weights.push_back(*value_at(k, j));
                clip.morph_tracks.push_back(std::move(mt));
                continue;
            }
            // emplace keeps an existing entry, so the current track count is used only for the
            // first channel of a node, where it is the index of the track appended just below.
            auto [it, fresh] = track_of.emplace(node, clip.tracks.size());
            if (fresh) {
                clip.tracks.emplace_back();
                clip.tracks.back().target = target;
            }
            anim::TransformTrack& tr = clip.tracks[it->second];
            if (ch.target_path == "rotation") {
                tr.rotation.times = times;
                tr.rotation.interpolation = interp;
                for (size_t k = 0; k < keys; ++k) {
                    const float* v = value_at(k, 0);
                    // The output is ordered x, y, z, w as in the nodes, and a key of zero length
                    // becomes the identity.
                    glm::quat q(v[3], v[0], v[1], v[2]);
                    float len = glm::length(q);
                    tr.rotation.values.push_back(len > 1e-6f ? q / len : glm::quat(1, 0, 0, 0));
                }
            } else {
                anim::Keys<glm::vec3>& dst =
                    ch.target_path == "translation" ? tr.translation : tr.scale;
                dst.times = times;
                dst.interpolation = interp;
                for (size_t k = 0; k < keys; ++k) {
                    const float* v = value_at(k, 0);
                    dst.values.push_back({v[0], v[1], v[2]});
                }
            }
        }
        clip.fit_length();
        out.clips.push_back(std::make_shared<anim::AnimationClip>(std::move(clip)));
    }
}

ModelAssetRef Reader::run() {
    auto out = std::make_shared<ModelAsset>();
    out->name = _label;
    // Slots start as refused. Every mesh is converted and added in order, so a slot ends up equal
    // to its glTF index.
    _mesh_slot.assign(_m.meshes.size(), -1);
    for (size_t i = 0; i < _m.meshes.size(); ++i) {
        out->meshes.push_back(_mesh(int(i)));
        _mesh_slot[i] = int(i);
    }
    // Skins name joints by glTF node index; nodes are placed first, then skins resolved,
    // then nodes bound to the skins that survived.
    _nodes(*out);
    _skins(*out);
    // Bind each skinned node to its skin, refusing joints beyond the skin's list.
    for (size_t g = 0; g < _m.nodes.size(); ++g) {
        int idx = _node_slot[g];
        int skin = _m.nodes[g].skin;
        if (idx < 0 || skin < 0) continue;
        ModelNodeDesc& d = out->nodes[idx];
        if (skin >= int(out->skins.size()) || out->skins[skin].joints.empty()) {
            _warn("skin", skin);
            continue;
        }
        // Skinning uses the vertex joint numbers as positions in the skin's list, so with 20
        // joints only 0 to 19 pass. All four slots of each vertex are checked, whatever their
        // weights. On failure the node keeps its mesh but gets no skin.
        bool ok = d.mesh >= 0;
        if (ok)
            for (const render::MeshSurface& s : out->meshes[d.mesh]->surfaces)
                for (const glm::u16vec4& j : s.joints)
                    for (int c = 0; c < 4; ++c)
                        if (j[c] >= out->skins[skin].joints.size()) ok = false;
        if (ok)
            d.skin = skin;
        else
            log_warn("assets", "%s: skin %d of node '%s' refused (joint out of range)",
                     _label.c_str(), skin, d.name.c_str());
    }
    _animations(*out);
    return out;
}

// A binary file starts with a 12-byte header of magic, version and length, followed by the 8-byte
// head of the JSON chunk, hence the minimum of 20 bytes. The later read of the JSON chunk length
// relies on these checks.
bool glb_header_ok(const uint8_t* data, size_t size) {
    if (size < 20) return false;
    uint32_t magic, version, length, chunk_len, chunk_type;
    std::memcpy(&magic, data, 4);
    std::memcpy(&version, data + 4, 4);
    std::memcpy(&length, data + 8, 4);
    std::memcpy(&chunk_len, data + 12, 4);
    std::memcpy(&chunk_type, data + 16, 4);
    // The stated length may be smaller than the data but not larger, and the chunks below are
    // measured against it.
    if (magic != 0x46546C67u || version != 2 || length > size || length < 20) return false;
    // The sum is made in 64 bits, because a chunk length close to the 32-bit maximum would wrap to
    // a small number and pass.
    if (chunk_type != 0x4E4F534Au || uint64_t(chunk_len) + 20 > length) return false;
    // First byte after the JSON chunk: a chunk of 100 bytes puts it at 120. With fewer than 8
    // bytes left there is no room for another chunk head, and the rest is not examined.
    uint64_t at = 20 + uint64_t(chunk_len);
    // An optional binary chunk must fit too.
    if (at + 8 <= length) {
        uint32_t bin_len;
        std::memcpy(&bin_len, data + at, 4);
        if (at + 8 + bin_len > length) return false;
    }
    return true;
}

}  // namespace

// Returns null, with a log line, when the bytes cannot be parsed at all. Refused parts of a model
// that does parse cost only warnings. Buffers and pictures in separate files must lie under
// base_dir, and an empty base_dir refuses them all.
ModelAssetRef load_model_from_memory(const uint8_t* data, size_t size, const std::string& name,
                                     const std::filesystem::path& base_dir) {
    // tinygltf takes the size as unsigned, so a larger one would be cut off in the cast.
    if (!data || size == 0 || size > UINT32_MAX) {
        log_warn("assets", "model '%s' is empty or too large", name.c_str());
        return nullptr;
    }
    // The first four bytes decide the format. Anything without the tag goes on as JSON text and
    // fails in the parser if it is not.
    bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    if (binary && !glb_header_ok(data, size)) {
        log_warn("assets", "model '%s' has a broken binary header", name.c_str());
        return nullptr;
    }
    // The JSON is nested no deeper than any reader of ours allows.
    std::string_view json_text(reinterpret_cast<const char*>(data), size);
    if (binary) {
        uint32_t chunk_len;
        // glb_header_ok has already confirmed that this many bytes follow the 20 bytes of header,
        // so the substring covers exactly the JSON chunk.
        std::memcpy(&chunk_len, data + 12, 4);
        json_text = json_text.substr(20, chunk_len);
    }
    if (!json_depth_within(json_text)) {
        log_warn("assets", "model '%s' is nested deeper than %d levels", name.c_str(),
                 MAX_JSON_DEPTH);
        return nullptr;
    }
    Model model;
    std::string err, warn;
    // tinygltf receives both contexts as raw pointers, so they are declared before ctx and outlive
    // it. images is also read after the parse for the budget that is left.
    FsContext fs{base_dir};
    ImageContext images;
    bool ok = false;
    // tinygltf may throw from inside its JSON library on hostile input; nothing escapes
    // this function.
    try {
        tinygltf::TinyGLTF ctx;
        // Fills the extras_json_string fields that extras_of reads first.
        ctx.SetStoreOriginalJSONForExtrasAndExtensions(true);
        ctx.SetImageLoader(load_image, &images);
        ctx.SetFsCallbacks({fs_exists, fs_expand, fs_read, fs_write, &fs});
        std::string base = base_dir.empty() ? std::string() : base_dir.string();
        if (binary)
            ok = ctx.LoadBinaryFromMemory(&model, &err, &warn, data, unsigned(size), base);
        else
            ok = ctx.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(data),
                                         unsigned(size), base);
    } catch (...) {
        ok = false;
        err = "exception while parsing";
    }
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        log_warn("assets", "model '%s' does not load: %s", name.c_str(), err.c_str());
        return nullptr;
    }
    if (!warn.empty()) {
        while (!warn.empty() && warn.back() == '\n') warn.pop_back();
        log_debug("assets", "model '%s': %s", name.c_str(), warn.c_str());
    }
    // The asset holds its own copies of names, pixels and keys, so the local model can go away
    // when this returns.
    return Reader(model, name, images.budget).run();
}

// Reads the file whole and names the model after it without folder or extension. The file's own
// folder becomes the base for the buffers and pictures it refers to.
ModelAssetRef load_model(const std::filesystem::path& path) {
    std::string name = path.stem().string();
    auto bytes = read_text_file(path);
    if (!bytes) {
        log_warn("assets", "no model file '%s'", path.string().c_str());
        return nullptr;
    }
    // A bare file name has an empty parent path, which would make inside_base refuse every
    // external file, so the current folder is passed instead.
    return load_model_from_memory(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                  name, path.parent_path().empty() ? "." : path.parent_path());
}

}  // namespace engine::assets
