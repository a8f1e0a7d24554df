// Crafted model files: each must load what it can with a warning naming the part, or be
// refused whole, and never read outside its bytes or take memory its size does not explain.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/render/image.h"

using namespace engine;
using namespace engine::assets;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first, the order a binary glTF uses for its numbers: 0x46546C67 goes out
// as 67 6C 54 46, which reads "glTF".
void put_u32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A binary glTF of this JSON text and binary chunk, each padded as the format wants.
Bytes glb_text(std::string text, Bytes bin) {
    while (text.size() % 4) text += ' ';
    while (bin.size() % 4) bin.push_back(0);
    // Both parts are padded by now, so the sizes written below count the padding.
    Bytes out;
    put_u32(out, 0x46546C67u);
    put_u32(out, 2);
    // The total covers the 12-byte header and 8 bytes of header for each chunk. A 20-byte text
    // with a 36-byte binary part gives 12 + 8 + 20 + 8 + 36 = 84. An empty binary part adds
    // nothing, as its chunk is left out altogether.
    put_u32(out, uint32_t(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
    put_u32(out, uint32_t(text.size()));
    put_u32(out, 0x4E4F534Au);
    out.insert(out.end(), text.begin(), text.end());
    if (!bin.empty()) {
        put_u32(out, uint32_t(bin.size()));
        put_u32(out, 0x004E4942u);
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

// For cases whose damage still fits in a json value; a case that must shape the text itself calls
// glb_text.
Bytes glb(const json& j, Bytes bin) {
    return glb_text(j.dump(), std::move(bin));
}

// A real 2x2 PNG.
Bytes small_png() {
    // The process id keeps test processes running side by side off each other's file.
    auto path = std::filesystem::temp_directory_path() /
                ("valmora_png_" + std::to_string(getpid()) + ".png");
    render::save_png(path, render::Image::filled(2, 2, {10, 20, 30, 255}));
    std::string s = read_text_file(path).value_or("");
    std::filesystem::remove(path);
    return Bytes(s.begin(), s.end());
}

// Only a PNG's signature and header: enough for its size to be read, nothing to decode.
Bytes png_header(uint32_t w, uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG numbers go highest byte first, the reverse of put_u32: 9000 is written 00 00 23 28.
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
    // Five bytes finish the 13 promised by the header's length (4 + 4 + 5). The last four only
    // fill the CRC's place and are not computed, so the whole image is 33 bytes.
    for (uint8_t x : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(x);  // RGBA8, then a CRC
    return b;
}

// One triangle (positions at offset 0, 36 bytes) whose material shows image 0; the images
// live in the binary chunk after the triangle, one view each.
struct Textured {
    json j;
    Bytes bin;
};

// Image i is shown by texture i, material i and primitive i, but lies in view i + 1, since view 0
// holds the positions. Cases rely on this when they patch bufferViews[1] to break image 0.
Textured textured(const std::vector<Bytes>& images) {
    Textured t;
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        put_u32(t.bin, u);
    }
    json views = json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}}});
    json imgs = json::array(), textures = json::array(), materials = json::array();
    for (const Bytes& img : images) {
        int index = int(imgs.size());
        // The offset is taken before the bytes go in, and the length leaves out the padding. With
        // two 33-byte images the first lies at 36, ends at 69, and the second starts at 72.
        views.push_back({{"buffer", 0}, {"byteOffset", t.bin.size()}, {"byteLength", img.size()}});
        t.bin.insert(t.bin.end(), img.begin(), img.end());
        while (t.bin.size() % 4) t.bin.push_back(0);
        imgs.push_back({{"bufferView", index + 1}, {"mimeType", "image/png"}});
        textures.push_back({{"source", index}});
        materials.push_back({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", index}}}}}});
    }
    json prims = json::array();
    // Without images there is still one primitive, so the node and accessor cases have a triangle
    // to work on.
    for (size_t m = 0; m < std::max<size_t>(1, images.size()); ++m)
        prims.push_back({{"attributes", {{"POSITION", 0}}}, {"material", m}});
    // Built after the loop so that the buffer's byteLength covers every image. The extra braces
    // matter: a list of pairs led by strings becomes an object, and one more level makes an array
    // holding it.
    t.j = {{"asset", {{"version", "2.0"}}},
           {"scene", 0},
           {"scenes", {{{"nodes", {0}}}}},
           {"nodes", {{{"mesh", 0}}}},
           {"meshes", {{{"primitives", prims}}}},
           {"accessors",
            {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}}}},
           {"bufferViews", views},
           {"buffers", {{{"byteLength", t.bin.size()}}}},
           {"images", imgs},
           {"textures", textures},
           {"materials", materials}};
    return t;
}

// Counts surfaces that show a texture, so one texture shared by two surfaces counts twice.
int textures_loaded(const ModelAsset& m) {
    int n = 0;
    for (const auto& mesh : m.meshes)
        for (const auto& s : mesh->surfaces)
            if (s.material && s.material->albedo_texture) ++n;
    return n;
}

// A null `says` leaves the log unchecked and a null `check` asks only that something loaded. With
// `refused_whole` set the result must be null, and `check` is not called.
struct Case {
    const char* what;
    std::function<Bytes()> file;
    const char* says;  // in the warning; the model's name "hostile" is in it too
    std::function<void(const ModelAssetRef&)> check;  // of what loaded
    bool refused_whole = false;
};

}  // namespace

TEST(GltfHostile, crafted_files_are_refused_in_part_or_whole_with_a_warning) {
    const Case cases[] = {
        {"a real image loads",
         [] {
             // The unbroken control: it shows that the builder's images do load, so a count of 0
             // in later cases comes from their patch.
             Textured t = textured({small_png()});
             return glb(t.j, t.bin);
         },
         nullptr, [](const ModelAssetRef& m) { EXPECT_EQ(textures_loaded(*m), 1); }},
        {"image view past its buffer",
         [] {
             Textured t = textured({small_png()});
             // Claims 1,048,576 bytes, far more than the whole file holds.
             t.j["bufferViews"][1]["byteLength"] = 1 << 20;
             return glb(t.j, t.bin);
         },
         "image 0 lies outside its buffer",
         [](const ModelAssetRef& m) { EXPECT_EQ(textures_loaded(*m), 0); }},
        {"image view starting past its buffer",
         [] {
             Textured t = textured({small_png()});
             // Here the offset alone, 2,147,483,648, is past the end, and it no longer fits a
             // signed 32-bit number.
             t.j["bufferViews"][1]["byteOffset"] = 1u << 31;
             return glb(t.j, t.bin);
         },
         "image 0 lies outside its buffer",
         [](const ModelAssetRef& m) { EXPECT_EQ(textures_loaded(*m), 0); }},
        {"image that is not a PNG",
         [] {
             // The opening bytes of a JPEG under a mimeType that still says image/png, so only a
             // look at the content can tell.
             Textured t = textured({Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}});
             return glb(t.j, t.bin);
         },
         "image 0 is not a PNG", nullptr},
        {"image wider than any texture",
         [] {
             // Just one side is large: 9000 x 16 at four bytes a pixel is 576,000 bytes, so a
             // limit on memory alone would not catch it.
             Textured t = textured({png_header(9000, 16)});
             return glb(t.j, t.bin);
         },
         "image 0 is too large (9000x16)", nullptr},
        {"four 8192-square images in a small file",
         [] {
             // Each header claims 8192 x 8192 x 4 bytes, 256 MiB decoded, so four ask for 1 GiB
             // from 132 bytes of image data. The warning looked for names the fourth.
             Bytes h = png_header(8192, 8192);
             Textured t = textured({h, h, h, h});
             return glb(t.j, t.bin);
         },
         "image 3 is too large (8192x8192)",
         [](const ModelAssetRef& m) { EXPECT_EQ(textures_loaded(*m), 0); }},
        {"50 000 chained nodes",
         [] {
             Textured t = textured({});
             json nodes = json::array();
             for (int i = 0; i < 50000; ++i)
                 nodes.push_back(i + 1 < 50000 ? json{{"children", {i + 1}}} : json::object());
             // The mesh hangs on the first node, so it outlives the cut at 256 levels and the bake
             // below still finds its one surface.
             nodes[0]["mesh"] = 0;
             t.j["nodes"] = nodes;
             return glb(t.j, t.bin);
         },
         "nodes deeper than 256 levels dropped",
         [](const ModelAssetRef& m) {
             EXPECT_EQ(m->nodes.size(), 256u);
             std::unique_ptr<Node3D> root = instantiate_model(*m);
             EXPECT_EQ(bake_posed_mesh(*root).surfaces.size(), 1u);
         }},
        {"accessor counting 2^25 elements in 36 bytes",
         [] {
             Textured t = textured({});
             // 33,554,432 positions of 12 bytes would need about 400 MB, while the view has 36
             // bytes.
             t.j["accessors"][0]["count"] = 1 << 25;
             return glb(t.j, t.bin);
         },
         "surface 0 of mesh 'mesh0' refused",
         [](const ModelAssetRef& m) { EXPECT_TRUE(m->meshes[0]->surfaces.empty()); }},
        {"accessor of zeros counting 2^25 elements",
         [] {
             Textured t = textured({});
             // An accessor without a view stands for zeros, so there are no stored bytes to check
             // the count against and the claim has to be refused by its size.
             t.j["accessors"][0].erase("bufferView");
             t.j["accessors"][0]["count"] = 1 << 25;
             return glb(t.j, t.bin);
         },
         "surface 0 of mesh 'mesh0' refused",
         [](const ModelAssetRef& m) { EXPECT_TRUE(m->meshes[0]->surfaces.empty()); }},
        {"extras 100 000 levels deep",
         [] {
             Textured t = textured({});
             std::string text = t.j.dump();
             // Drops the closing brace of the dumped object so that one more member can be
             // appended; the brace is put back at the end.
             text.pop_back();
             text += ",\"extras\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
             return glb_text(text, t.bin);
         },
         "model 'hostile' is nested deeper than 256 levels", nullptr, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.file();
        // A new capture for each case, so a warning from an earlier file cannot satisfy this one.
        LogCapture log;
        ModelAssetRef m = load_model_from_memory(bytes.data(), bytes.size(), "hostile");
        if (c.says) {
            EXPECT_TRUE(log.contains(c.says)) << c.what << "\n" << log.text();
        }
        if (c.refused_whole) {
            EXPECT_EQ(m, nullptr) << c.what;
            continue;
        }
        // ASSERT ends the test here, because the checks dereference the model.
        ASSERT_NE(m, nullptr) << c.what << "\n" << log.text();
        if (c.check) c.check(m);
    }
}
