/*
 * Checks glTF writing and loading against each other, and the loader against damaged input. The
 * round-trip tests build a ModelAsset in code, write it with write_glb into the fixture's folder,
 * load it again and compare it with its source, then turn it into a node tree. The refusal tests
 * mostly stay in memory: they patch a one-triangle JSON model or the bytes from encode_glb, and
 * accept a refusal or a model whose indices are all in range. Log lines are counted through a
 * LogCapture, which has to exist before the load it watches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/anim/animation_player.h"
#include "engine/anim/skeleton.h"
#include "engine/assets/gltf_loader.h"
#include "engine/assets/gltf_writer.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/assets/test_character.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

using namespace engine;
using namespace engine::assets;
namespace fs = std::filesystem;

namespace {

// GoogleTest makes a new fixture object for each test, so each gets its own empty folder and no
// test sees another's files.
class GltfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Two random draws make a clash between test processes running at once very unlikely.
        std::random_device rd;
        dir = fs::temp_directory_path() /
              ("valmora_gltf_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error_code remove_all reports failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Hands over plain JSON text rather than a binary container, along with the fixture's folder,
    // which gives the case with an outside path a folder to be outside of.
    ModelAssetRef from_json(const std::string& text, const std::string& name = "bad") {
        return load_model_from_memory(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                      name, dir);
    }
    fs::path dir;
};

// A one-triangle glTF with its buffer in a data URI; `patch` edits the JSON first.
std::string triangle_gltf(const std::function<void(json&)>& patch = {}) {
    // Three float positions (36 bytes) then three uint16 indices (6 bytes, padded to 8).
    const char* b64 = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA=";
    // The buffer's 44 bytes are 36 of positions and 8 of padded indices; the index view claims
    // only 6, leaving the padding out. Patches reach in by position: accessor and view 0 are the
    // positions, accessor and view 1 the indices.
    json j = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"name", "tri"}, {"mesh", 0}}}},
        {"meshes",
         {{{"name", "tri"},
           {"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
        {"buffers",
         {{{"byteLength", 44},
           {"uri", std::string("data:application/octet-stream;base64,") + b64}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", 3},
           {"type", "VEC3"},
           {"min", {0, 0, 0}},
           {"max", {1, 1, 0}}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
    };
    // An empty std::function tests false, so a call without a patch gives the sound model.
    if (patch) patch(j);
    return j.dump();
}

}  // namespace

// Compares everything the character carries after a trip through a file. Nodes, clips and
// transform tracks are looked up by name, so their order may change; joints, surfaces and morph
// tracks are compared by position, so theirs may not.
TEST_F(GltfFiles, skinned_character_round_trips_with_names_weights_and_keys) {
    ModelAsset src = build_test_character();
    // One colour for each position, on the second surface only; further down this must also have
    // switched on that material's vertex_colors.
    src.meshes[0]->surfaces[1].colors.assign(src.meshes[0]->surfaces[1].positions.size(),
                                             glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    // The folder "sub" does not exist yet, so write_glb has to create it.
    fs::path path = dir / "sub" / "character.glb";
    ASSERT_TRUE(write_glb(src, path));
    ModelAssetRef got = load_model(path);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name, "character");

    ASSERT_EQ(got->nodes.size(), src.nodes.size());
    for (const ModelNodeDesc& n : src.nodes) {
        int i = got->find_node(n.name);
        // Stops before a name that was not found is used as a negative index.
        ASSERT_GE(i, 0) << n.name;
        const ModelNodeDesc& g = got->nodes[i];
        // Parent indices may differ between the two models, so the parents' names are compared,
        // with "" standing for a root.
        EXPECT_EQ(g.parent < 0 ? "" : got->nodes[g.parent].name,
                  n.parent < 0 ? "" : src.nodes[n.parent].name);
        EXPECT_LT(glm::length(g.transform.position - n.transform.position), 1e-6f);
    }
    EXPECT_EQ(got->nodes[got->find_node("Armature")].extras, (json{{"kind", "test_character"}}));

    ASSERT_EQ(got->skins.size(), 1u);
    ASSERT_EQ(got->skins[0].joints.size(), src.skins[0].joints.size());
    for (size_t j = 0; j < src.skins[0].joints.size(); ++j) {
        // Joint entries are node indices, again compared by name. Their order has to hold, because
        // the vertex joints compared below are raw numbers into this list.
        EXPECT_EQ(got->nodes[got->skins[0].joints[j]].name, src.nodes[src.skins[0].joints[j]].name);
        EXPECT_EQ(got->skins[0].inverse_bind[j], src.skins[0].inverse_bind[j]);
    }

    const render::MeshData& body = *got->meshes[got->nodes[got->find_node("Body")].mesh];
    ASSERT_EQ(body.surfaces.size(), 2u);
    EXPECT_EQ(body.surfaces[0].material_name, "clothes");
    EXPECT_EQ(body.surfaces[1].material_name, "skin");
    const render::MeshSurface& a = src.meshes[0]->surfaces[0];
    const render::MeshSurface& b = body.surfaces[0];
    EXPECT_EQ(b.positions, a.positions);
    EXPECT_EQ(b.normals, a.normals);
    EXPECT_EQ(b.uvs, a.uvs);
    EXPECT_EQ(b.indices, a.indices);
    EXPECT_EQ(b.joints, a.joints);
    EXPECT_EQ(b.weights, a.weights);
    EXPECT_EQ(body.surfaces[1].colors, src.meshes[0]->surfaces[1].colors);
    EXPECT_TRUE(body.surfaces[1].material->vertex_colors);
    ASSERT_TRUE(b.material && b.material->albedo_texture);
    // Compared byte for byte, so the image must be stored without loss.
    EXPECT_EQ(b.material->albedo_texture->image.rgba, a.material->albedo_texture->image.rgba);
    EXPECT_NEAR(body.surfaces[1].material->albedo.r, 0.9f, 1e-6f);
    // Compares pointers, not contents: the body's second surface and the head must share one
    // material object after loading, not hold equal copies.
    EXPECT_EQ(body.surfaces[1].material,
              got->meshes[got->nodes[got->find_node("Head")].mesh]->surfaces[0].material);

    const render::MeshSurface& face =
        got->meshes[got->nodes[got->find_node("Head")].mesh]->surfaces[0];
    ASSERT_EQ(face.morphs.size(), 1u);
    EXPECT_EQ(face.morphs[0].name, "smile");
    EXPECT_EQ(face.morphs[0].positions, src.meshes[1]->surfaces[0].morphs[0].positions);

    ASSERT_EQ(got->clips.size(), src.clips.size());
    for (const anim::ClipRef& c : src.clips) {
        const anim::AnimationClip* g = got->find_clip(c->name);
        ASSERT_NE(g, nullptr) << c->name;
        EXPECT_EQ(g->loop_mode, c->loop_mode) << c->name;
        EXPECT_EQ(g->tracks.size(), c->tracks.size());
        for (const anim::TransformTrack& t : c->tracks) {
            const anim::TransformTrack* gt = g->find_track(t.target);
            ASSERT_NE(gt, nullptr) << t.target;
            EXPECT_EQ(gt->rotation.times, t.rotation.times);
            EXPECT_EQ(gt->rotation.interpolation, t.rotation.interpolation);
            ASSERT_EQ(gt->rotation.values.size(), t.rotation.values.size());
            // q and -q are the same rotation, so the sign of the dot product is dropped. For unit
            // quaternions the dot is the cosine of half the angle between them, so 0.99999 allows
            // about half a degree.
            for (size_t k = 0; k < t.rotation.values.size(); ++k)
                EXPECT_GT(std::fabs(glm::dot(gt->rotation.values[k], t.rotation.values[k])),
                          0.99999f);
            EXPECT_EQ(gt->translation.values, t.translation.values);
        }
        // Morph tracks are paired by index below, so the counts must agree before either list is
        // read.
        ASSERT_EQ(g->morph_tracks.size(), c->morph_tracks.size());
        for (size_t m = 0; m < c->morph_tracks.size(); ++m) {
            EXPECT_EQ(g->morph_tracks[m].target, c->morph_tracks[m].target);
            EXPECT_EQ(g->morph_tracks[m].times, c->morph_tracks[m].times);
            EXPECT_EQ(g->morph_tracks[m].weights, c->morph_tracks[m].weights);
        }
    }
    EXPECT_FLOAT_EQ(got->find_clip("walk")->length, 1.0f);
    EXPECT_FLOAT_EQ(got->find_clip("wave")->length, 1.2f);
}

// Goes one step further than the round trip: the loaded file becomes a node tree, whose skeleton,
// skinned meshes, clips and extras must be reachable the way a game would look them up.
TEST_F(GltfFiles, loaded_character_instantiates_with_skeleton_player_and_face) {
    fs::path path = dir / "hobo.glb";
    ASSERT_TRUE(write_glb(build_test_character(), path));
    std::unique_ptr<Node3D> root = load_model_scene(path);
    // The root takes the file's name without its extension, not the name of a node in the model.
    EXPECT_EQ(root->name(), "hobo");
    auto* skel = root->find_child_of_type<anim::Skeleton>();
    ASSERT_NE(skel, nullptr);
    EXPECT_EQ(skel->parent()->name(), "Armature");
    EXPECT_EQ(skel->bone_count(), 23);
    EXPECT_EQ(skel->bone_parent(skel->find_bone("mixamorigSpine1")),
              skel->find_bone("mixamorigSpine"));
    EXPECT_EQ(root->get_node("Armature/Body") != nullptr, true);
    // The cast gives null when the node is of another type, so the check below covers both a
    // missing head and a head without a mesh node.
    auto* head = dynamic_cast<ModelNode*>(root->find_child("Head"));
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->is_skinned());
    EXPECT_EQ(head->blend_shape_name(0), "smile");
    auto* player = root->find_child_of_type<anim::AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->clip_names(), (std::vector<std::string>{"idle", "walk", "wave"}));
    EXPECT_EQ(player->loop_mode("walk"), anim::LoopMode::loop);
    EXPECT_EQ(player->loop_mode("wave"), anim::LoopMode::none);
    // Given a pointer, any_cast returns null for a value of another type instead of throwing, so
    // the next line can test it.
    const json* extras = std::any_cast<json>(root->find_child("Armature")->meta("extras"));
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(js::str(*extras, "kind"), "test_character");

    // Mid-walk the legs have moved off the rest pose; the baked mesh keeps its size.
    render::MeshData rest = bake_posed_mesh(*root);
    // The helper poses a character of its own, a quarter of the way through the one-second walk.
    render::MeshData walk = test_character_mesh_at("walk", 0.25);
    ASSERT_EQ(walk.surfaces.size(), rest.surfaces.size());
    // Two surfaces from the body and one from the head.
    ASSERT_EQ(walk.surfaces.size(), 3u);
    EXPECT_EQ(walk.surfaces[0].positions.size(), rest.surfaces[0].positions.size());
    EXPECT_NE(walk.surfaces[0].positions, rest.surfaces[0].positions);
    // Baked positions already hold the pose; joints left on them would let a skeleton move them a
    // second time.
    EXPECT_TRUE(walk.surfaces[0].joints.empty());
}

// Covers what a static scene needs: the parent chain, nested extras, and per-surface materials
// that each differ in one setting, so that a mix-up between surfaces shows.
TEST_F(GltfFiles, nodes_surfaces_and_embedded_textures_of_a_built_scene_survive) {
    ModelAsset world;
    world.name = "world";
    int yard = world.add_node("Yard");
    anim::BonePose at;
    at.position = {3, 0, -2};
    at.rotation = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    at.scale = {2, 1, 1};
    int wall = world.add_node("Wall_A", yard, at);
    // A string, a number and an array, so that more than flat text has to survive.
    world.nodes[wall].extras = json{{"collider", "box"}, {"hp", 3}, {"tags", {"a", "b"}}};
    render::MeshData m;
    m.name = "wall";
    auto tex = std::make_shared<render::CpuTexture>();
    tex->image = render::Image::filled(4, 2, {255, 0, 0, 255});
    // One odd pixel in the last corner, with its own alpha: a flipped or transposed image would
    // move it, and a lost alpha channel would change it.
    tex->image.set_pixel(3, 1, {0, 255, 0, 128});
    tex->repeat = false;
    for (int k = 0; k < 3; ++k) {
        render::MeshSurface s;
        s.positions = {{0, 0, float(k)}, {1, 0, float(k)}, {0, 1, float(k)}};
        s.uvs = {{0, 0}, {1, 0}, {0, 1}};
        s.material = std::make_shared<render::MaterialDesc>();
        s.material->name = "mat" + std::to_string(k);
        // Surface 0 gets the texture, 1 is drawn without culling and 2 is unshaded; the checks
        // after loading look for each at its own index.
        s.material->unshaded = k == 2;
        s.material->cull = k == 1 ? render::CullMode::none : render::CullMode::back;
        if (k == 0) s.material->albedo_texture = tex;
        s.material_name = s.material->name;
        m.surfaces.push_back(std::move(s));
    }
    // The mesh is moved into the asset, so `m` is spent from here on; add_mesh returns the index
    // that the node stores.
    world.set_node_mesh(wall, world.add_mesh(std::move(m)));
    fs::path path = dir / "assets" / "world" / "world.baked.glb";
    ASSERT_TRUE(write_glb(world, path));

    ModelAssetRef got = load_model(path);
    ASSERT_NE(got, nullptr);
    // Only the last extension is taken off: "world.baked.glb" becomes "world.baked".
    EXPECT_EQ(got->name, "world.baked");
    const ModelNodeDesc& w = got->nodes[got->find_node("Wall_A")];
    EXPECT_EQ(got->nodes[w.parent].name, "Yard");
    EXPECT_EQ(w.extras, world.nodes[wall].extras);
    EXPECT_LT(glm::length(w.transform.scale - at.scale), 1e-6f);
    const render::MeshData& gm = *got->meshes[w.mesh];
    ASSERT_EQ(gm.surfaces.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gm.surfaces[k].material_name, "mat" + std::to_string(k));
    EXPECT_TRUE(gm.surfaces[2].material->unshaded);
    EXPECT_EQ(gm.surfaces[1].material->cull, render::CullMode::none);
    ASSERT_TRUE(gm.surfaces[0].material->albedo_texture);
    const render::CpuTexture& t = *gm.surfaces[0].material->albedo_texture;
    EXPECT_EQ(t.image.rgba, tex->image.rgba);
    EXPECT_FALSE(t.repeat);
    EXPECT_TRUE(t.srgb);

    std::unique_ptr<Node3D> root = instantiate_model(*got);
    auto* wall_node = dynamic_cast<ModelNode*>(root->get_node("Yard/Wall_A"));
    ASSERT_NE(wall_node, nullptr);
    // Yard was added without a pose, so the wall's own position is also its global one.
    EXPECT_LT(glm::length(wall_node->global_position() - glm::vec3(3, 0, -2)), 1e-5f);
    EXPECT_EQ(wall_node->mesh(), got->meshes[w.mesh]);  // shared, not copied
    // The asset has no clips, so no player should have been made.
    EXPECT_EQ(root->find_child_of_type<anim::AnimationPlayer>(), nullptr);
}

// Textures kept as files beside the model: read from there, and a missing one leaves its
// material in its own colour with one warning naming the file; a path out of the model's
// folder is never read.
TEST_F(GltfFiles, texture_files_beside_a_model_load_and_a_missing_one_leaves_the_colour) {
    // All three surfaces have the same colour and differ only in their texture path, so whatever
    // differs after loading comes from the path.
    ModelAsset world;
    world.name = "world";
    int n = world.add_node("Floor");
    render::MeshData m;
    m.name = "floor";
    // In order: a file that will exist, one that is never written, and one that exists but lies
    // above the model's folder.
    const char* uris[] = {"textures/tiles_albedo.png", "textures/gone_albedo.png",
                          "../outside_albedo.png"};
    for (int k = 0; k < 3; ++k) {
        render::MeshSurface s;
        s.positions = {{0, 0, float(k)}, {1, 0, float(k)}, {0, 1, float(k)}};
        s.uvs = {{0, 0}, {1, 0}, {0, 1}};
        s.material = std::make_shared<render::MaterialDesc>();
        s.material->name = "mat" + std::to_string(k);
        s.material->albedo = {0.5f, 0.25f, 0.125f, 1.0f};
        s.material->albedo_texture = std::make_shared<render::CpuTexture>();
        // Only the path is set and the image is left without pixels, so the writer has nothing to
        // embed.
        s.material->albedo_texture->uri = uris[k];
        s.material_name = s.material->name;
        m.surfaces.push_back(std::move(s));
    }
    world.set_node_mesh(n, world.add_mesh(std::move(m)));
    const fs::path path = dir / "assets" / "world" / "world.baked.glb";
    ASSERT_TRUE(write_glb(world, path));
    // Saved after the model was written, so these pixels can only reach the loaded model by
    // reading the file.
    render::Image tiles = render::Image::filled(2, 2, {10, 200, 30, 255});
    ASSERT_TRUE(render::save_png(dir / "assets/world/textures/tiles_albedo.png", tiles));
    // From assets/world, "../outside_albedo.png" leads exactly here. The file is present, so it is
    // the path that gets it refused, not its absence.
    ASSERT_TRUE(render::save_png(dir / "assets/outside_albedo.png", tiles));

    LogCapture log;
    ModelAssetRef got = load_model(path);
    ASSERT_NE(got, nullptr);
    const render::MeshData& gm = *got->meshes[got->nodes[got->find_node("Floor")].mesh];
    ASSERT_EQ(gm.surfaces.size(), 3u);
    ASSERT_TRUE(gm.surfaces[0].material->albedo_texture);
    EXPECT_EQ(gm.surfaces[0].material->albedo_texture->image.rgba, tiles.rgba);
    EXPECT_EQ(gm.surfaces[0].material->albedo_texture->uri, uris[0]);
    // A missing file and a forbidden one end alike: no texture, the colour kept, and exactly one
    // warning quoting the path as written in the model.
    for (int k : {1, 2}) {
        const render::MaterialDesc& mat = *gm.surfaces[k].material;
        EXPECT_FALSE(mat.albedo_texture) << k;
        EXPECT_EQ(mat.albedo, glm::vec4(0.5f, 0.25f, 0.125f, 1.0f)) << k;
        EXPECT_EQ(log.count(std::string("no texture '") + uris[k] + "'"), 1) << log.text();
    }
}

// Each block or round has its own LogCapture, so "one line" is counted for a single load; more
// than one message fails as surely as none.
TEST_F(GltfFiles, missing_or_corrupt_files_give_nothing_and_one_line) {
    {
        LogCapture log;
        EXPECT_EQ(load_model(dir / "nothing.glb"), nullptr);
        EXPECT_EQ(log.count("nothing.glb"), 1);
    }
    {
        LogCapture log;
        // Unlike load_model, this gives a node even on failure: an empty one named after the file,
        // which a caller can use without testing for null.
        std::unique_ptr<Node3D> n = load_model_scene(dir / "dog.glb");
        EXPECT_EQ(n->name(), "dog");
        EXPECT_EQ(n->child_count(), 0u);
        EXPECT_EQ(log.count("dog.glb"), 1);
    }
    std::vector<uint8_t> good = encode_glb(build_test_character());
    ASSERT_GT(good.size(), 100u);
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {'g', 'l', 'T', 'F'},
        std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),  // truncated
        std::vector<uint8_t>(64, 0xFF),
    };
    std::vector<uint8_t> length_lie = good;
    // Bytes 12 to 15 hold the first chunk's length, lowest byte first, right after the 12-byte
    // header. Setting the lower three to FF claims at least 16,777,215 bytes.
    length_lie[12] = 0xFF, length_lie[13] = 0xFF, length_lie[14] = 0xFF;  // JSON chunk too long
    bad.push_back(length_lie);
    std::vector<uint8_t> json_garbage = good;
    // The JSON text starts at 20, after the 12-byte header and the 8-byte chunk header. The
    // lengths stay true, so the damage is left for the JSON parser to find.
    std::fill(json_garbage.begin() + 20, json_garbage.begin() + 60, uint8_t('{'));
    bad.push_back(json_garbage);
    for (size_t i = 0; i < bad.size(); ++i) {
        LogCapture log;
        EXPECT_EQ(load_model_from_memory(bad[i].data(), bad[i].size(), "cracked"), nullptr) << i;
        EXPECT_EQ(log.count("cracked"), 1) << i << log.text();
    }
}

// Each case breaks one reference in the sound triangle. The loader may refuse the file or drop the
// broken part, so the loop checks the rules that any surviving model must keep rather than one
// fixed result.
TEST_F(GltfFiles, out_of_range_indices_are_refused_not_read) {
    // The unpatched model must load with its surface; otherwise the cases below could pass by
    // refusing everything.
    ASSERT_NE(from_json(triangle_gltf()), nullptr);
    EXPECT_EQ(from_json(triangle_gltf())->meshes[0]->surfaces.size(), 1u);
    struct Case {
        const char* what;
        std::function<void(json&)> patch;
    };
    std::vector<Case> cases = {
        {"index past the vertices",
         [](json& j) {
             j["accessors"][1]["count"] = 3;
             j["bufferViews"][1]["byteLength"] = 8;
             j["buffers"][0]["byteLength"] = 44;
         }},
        {"accessor past its view", [](json& j) { j["accessors"][0]["count"] = 300; }},
        {"view past its buffer", [](json& j) { j["bufferViews"][0]["byteLength"] = 4000; }},
        {"accessor of no view", [](json& j) { j["accessors"][0]["bufferView"] = 99; }},
        {"node of no mesh", [](json& j) { j["nodes"][0]["mesh"] = 42; }},
        {"scene of no node",
         [](json& j) {
             j["scenes"][0]["nodes"] = {0, 17};
         }},
        {"child loop", [](json& j) { j["nodes"][0]["children"] = {0}; }},
        {"material of none", [](json& j) { j["meshes"][0]["primitives"][0]["material"] = 5; }},
        {"skin of no joints", [](json& j) { j["nodes"][0]["skin"] = 3; }},
        {"animation of no node",
         [](json& j) {
             j["animations"] = {
                 {{"name", "a"},
                  {"samplers", {{{"input", 1}, {"output", 0}}}},
                  {"channels",
                   {{{"sampler", 0}, {"target", {{"node", 9}, {"path", "rotation"}}}}}}}};
         }},
        {"external file outside the folder",
         [](json& j) { j["buffers"][0]["uri"] = "../../etc/passwd"; }},
    };
    for (const Case& c : cases) {
        ModelAssetRef m = from_json(triangle_gltf(c.patch));
        if (!m) continue;  // refusing the whole file is fine too
        for (const render::MeshRef& mesh : m->meshes)
            for (const render::MeshSurface& s : mesh->surfaces)
                for (uint32_t i : s.indices) EXPECT_LT(i, s.positions.size()) << c.what;
        for (const ModelNodeDesc& n : m->nodes) {
            // A dropped mesh reference may be negative, which passes; what must not survive is an
            // index past the list, such as 42.
            EXPECT_LT(n.mesh, int(m->meshes.size())) << c.what;
            // None of the patches adds a list of skins, so no node may claim one.
            EXPECT_EQ(n.skin, -1) << c.what;
        }
        instantiate_model(*m);  // and nothing breaks downstream
    }
    // The index case in detail: it is the surface that goes, with a warning.
    LogCapture log;
    // The view still takes 6 bytes, now 12 to 18 of 44, so every read stays inside the buffer and
    // only a check of the index values can refuse the surface.
    std::string text = triangle_gltf([](json& j) {
        // Point the index view at the position floats: values far beyond 3 vertices.
        j["bufferViews"][1]["byteOffset"] = 12;
    });
    ModelAssetRef m = from_json(text, "idx");
    ASSERT_NE(m, nullptr);
    // The mesh keeps its place with no surfaces in it, so the node's mesh index stays valid.
    EXPECT_TRUE(m->meshes[0]->surfaces.empty());
    EXPECT_TRUE(log.contains("refused"));
}

// Passes by getting to the end: a null model is as good as a loaded one, and no content is
// checked.
TEST_F(GltfFiles, flipped_bytes_never_crash_the_loader) {
    std::vector<uint8_t> good = encode_glb(build_test_character());
    // A fixed seed gives the same flips on every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    LogLevel old = log_level();
    // Silences the warnings that 300 damaged files would print. The level is shared beyond this
    // test, so it is put back after the loop.
    set_log_level(LogLevel::error);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> b = good;
        // One to eight flips, each of a single bit; two may hit the same bit and cancel out.
        int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f) b[rng() % b.size()] ^= uint8_t(1u << (rng() % 8));
        if (ModelAssetRef m = load_model_from_memory(b.data(), b.size(), "flipped")) {
            // A model that loads is also instantiated and baked, since a bad index let through by
            // the loader would do its harm there.
            std::unique_ptr<Node3D> root = instantiate_model(*m);
            bake_posed_mesh(*root);
        }
    }
    set_log_level(old);
}
