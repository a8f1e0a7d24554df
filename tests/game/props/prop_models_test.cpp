// The generated prop models: one for every item, with the parts the items' behaviour finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/io/files.h"
#include "engine/render/image.h"
#include "game/core/item_defs.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

namespace fs = std::filesystem;
using engine::assets::ModelAssetRef;

ModelAssetRef load(const std::string& id) {
    return engine::assets::load_model(fs::path(VALMORA_GAME_DIR) / "assets/props" / (id + ".glb"));
}

// Local bounds of the named part's mesh.
engine::render::Aabb part_bounds(const engine::assets::ModelAsset& a, const std::string& part) {
    // The bounds are in the mesh's own coordinates, without the node's transform. A missing part
    // or one without a mesh gives an empty box, which the size checks then reject.
    int n = a.find_node(part);
    if (n < 0 || a.nodes[size_t(n)].mesh < 0) return {};
    return a.meshes[size_t(a.nodes[size_t(n)].mesh)]->compute_aabb();
}

bool has_material(const engine::assets::ModelAsset& a, const std::string& prefix) {
    // Matches the start of the name, so a suffix after it does no harm. Empty material slots are
    // skipped.
    for (auto& m : a.collect_materials())
        if (m && m->name.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(PropModels, every_item_has_a_model_within_its_size) {
    engine::Files files(VALMORA_GAME_DIR, VALMORA_GAME_DIR);
    game::ItemDefsStore defs;
    ASSERT_TRUE(game::ItemDefs::load_defs(defs, files));
    for (auto& [id, def] : defs.defs) {
        SCOPED_TRACE(id);
        ModelAssetRef a = load(id);
        ASSERT_TRUE(a);
        auto mesh = engine::assets::pose_model_mesh(*a, "", 0.0);
        glm::vec3 size = mesh.compute_aabb().size();
        // An item without a stated size is measured against a cube of 0.4.
        glm::vec3 want = def->size_or(glm::vec3(0.4f));
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(size[k], 0.0f);
            // The limit is a third and a bit over the stated size plus 3 cm: 0.4 allows 0.57. The
            // fixed part matters for thin items, where the share alone would leave almost no room.
            EXPECT_LT(size[k], want[k] * 1.35f + 0.03f) << "axis " << k;
        }
    }
}

TEST(PropModels, behaviour_finds_its_parts_by_their_proportions_and_materials) {
    ModelAssetRef tv = load("tv");
    ASSERT_TRUE(tv);
    // The screen must be a wide, nearly flat panel, as the checks on its three axes say.
    auto s = part_bounds(*tv, "screen").size();
    EXPECT_NEAR(s.x, 1.12f, 0.03f);
    EXPECT_NEAR(s.y, 0.64f, 0.03f);
    EXPECT_LT(s.z, 0.01f);
    for (const char* id : {"bucket_ok", "bucket_wrong"}) {
        ModelAssetRef b = load(id);
        // Both bucket parts are of similar width. Their heights tell them apart, 0.02 for the lid
        // and 0.13 for the band.
        auto lid = part_bounds(*b, "lid").size(), band = part_bounds(*b, "band").size();
        EXPECT_NEAR(lid.y, 0.02f, 0.006f);
        EXPECT_NEAR(lid.x, 0.324f, 0.01f);
        EXPECT_NEAR(band.y, 0.13f, 0.01f);
        EXPECT_GT(band.x, 0.29f);
        EXPECT_LT(band.x, 0.33f);
    }
    // The loaded asset is a temporary that lives until the end of the statement. That is enough,
    // because the size is kept as a copy.
    auto sleeve = part_bounds(*load("roller"), "sleeve").size();
    EXPECT_NEAR(sleeve.x, 0.21f, 0.02f);
    EXPECT_NEAR(sleeve.y, 0.076f, 0.01f);
    // The roller lies as its colliders do: the grip along z, the sleeve across its +z end, on
    // the grip's axis, so that it rests on both.
    auto roller = load("roller");
    auto grip = part_bounds(*roller, "handle"), head = part_bounds(*roller, "sleeve");
    EXPECT_GT(grip.size().z, 4.0f * std::max(grip.size().x, grip.size().y));
    // The sleeve starts where the grip has already ended, so the two do not overlap along z.
    EXPECT_GT(head.min.z, grip.max.z);
    EXPECT_NEAR(head.center().y, grip.center().y, 0.005f);
    EXPECT_TRUE(has_material(*load("lamp"), "bulbOff"));
    EXPECT_TRUE(has_material(*load("bucket"), "water"));
    EXPECT_TRUE(has_material(*load("sofa"), "fabric"));
    // The boxes carry a printed label.
    ModelAssetRef box = load("box_hall2");
    bool textured = false;
    // One material that has both the name and a texture is enough. A label without a picture does
    // not count.
    for (auto& m : box->collect_materials()) textured |= m->name == "label" && m->albedo_texture;
    EXPECT_TRUE(textured);
}

}  // namespace

namespace {

// A small software preview of every model, lined up in a grid: flat-lit triangles with their
// materials' colours and textures, seen from the front, a little from the right and above.
// Writes the picture to $PROPS_PREVIEW when set (for looking at the models), else to a
// temporary file, and checks that every cell drew something.
TEST(PropModels, preview_of_all_items_lined_up) {
    engine::Files files(VALMORA_GAME_DIR, VALMORA_GAME_DIR);
    game::ItemDefsStore defs;
    ASSERT_TRUE(game::ItemDefs::load_defs(defs, files));
    const int cell = 160, cols = 9;
    // Rounds up, so a last row that is only partly filled still gets its space: 20 items make 3
    // rows of 9.
    const int rows = int((defs.defs.size() + cols - 1) / cols);
    engine::render::Image img =
        engine::render::Image::filled(cols * cell, rows * cell, {200, 206, 214, 255});
    // Starts farther away than any model can be, so the first triangle on a pixel wins.
    std::vector<float> depth(size_t(img.width * img.height), 1e30f);
    // The right-hand rotation applies first: the model turns about y, then tilts about x. There is
    // no perspective.
    glm::mat3 view = glm::mat3(glm::rotate(glm::mat4(1.0f), 0.35f, glm::vec3(1, 0, 0)) *
                               glm::rotate(glm::mat4(1.0f), -0.6f, glm::vec3(0, 1, 0)));
    // The direction is in model space, as are the normals below, so the light turns with the model
    // and not with the view.
    glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.8f, 0.6f));
    int index = 0;
    for (auto& [id, def] : defs.defs) {
        ModelAssetRef a = load(id);
        ASSERT_TRUE(a);
        int cx = (index % cols) * cell, cy = (index / cols) * cell;
        ++index;
        // Each surface in model space, with its material.
        std::vector<std::pair<engine::render::MeshSurface, engine::render::MaterialRef>> surfs;
        for (size_t n = 0; n < a->nodes.size(); ++n) {
            if (a->nodes[n].mesh < 0) continue;
            glm::mat4 m = a->node_global_transform(int(n));
            // The surface is copied on purpose, because its positions are overwritten with
            // transformed ones and the asset's mesh must stay as loaded.
            for (auto s : a->meshes[size_t(a->nodes[n].mesh)]->surfaces) {
                for (auto& p : s.positions) p = glm::vec3(m * glm::vec4(p, 1.0f));
                surfs.push_back({s, s.material});
            }
        }
        // Measured after the view rotation, since the model has to fit its cell as it is seen.
        engine::render::Aabb box;
        for (auto& [s, m] : surfs)
            for (auto& p : s.positions) box.expand(view * p);
        // The larger extent fills 85% of the cell, or 136 pixels: a model 0.4 wide is drawn at 340
        // pixels per unit. The 0.05 keeps a tiny model from being blown up and an empty one from
        // dividing by zero.
        float scale = float(cell) * 0.85f / std::max({box.size().x, box.size().y, 0.05f});
        glm::vec3 mid = box.center();
        int drawn = 0;
        for (auto& [s, mat] : surfs) {
            auto tri_count = s.triangle_count();
            for (size_t t = 0; t < tri_count; ++t) {
                uint32_t ids[3];
                // A surface without indices lists its triangles directly, three vertices in a row.
                for (int k = 0; k < 3; ++k)
                    ids[k] = s.indices.empty() ? uint32_t(t * 3 + k) : s.indices[t * 3 + k];
                glm::vec3 v[3];
                glm::vec2 uv[3];
                for (int k = 0; k < 3; ++k) {
                    glm::vec3 p = view * s.positions[ids[k]] - mid;
                    // Image rows run downward, hence the minus for y. The view looks along -z, so
                    // negating z makes nearer points smaller, as the depth test needs.
                    v[k] = {cx + cell / 2 + p.x * scale, cy + cell / 2 - p.y * scale, -p.z};
                    uv[k] = s.uvs.empty() ? glm::vec2(0) : s.uvs[ids[k]];
                }
                glm::vec3 wn =
                    glm::normalize(glm::cross(s.positions[ids[1]] - s.positions[ids[0]],
                                              s.positions[ids[2]] - s.positions[ids[0]]));
                // A face turned away from the light keeps 0.35, and one facing it reaches 1.0.
                float shade = 0.35f + 0.65f * std::max(0.0f, glm::dot(wn, light));
                // The range is clipped to the cell, so a model cannot draw into its neighbour's
                // and make an empty cell look filled.
                int x0 = std::max(cx, int(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
                int x1 =
                    std::min(cx + cell - 1, int(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
                int y0 = std::max(cy, int(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
                int y1 =
                    std::min(cy + cell - 1, int(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
                // Twice the signed area. Dividing the weights by it keeps them positive inside the
                // triangle for either winding, so back faces are drawn too.
                float area =
                    (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
                // Triangles seen edge-on cover no pixels and would divide by almost zero.
                // Degenerate ones, whose normal is undefined, end here as well.
                if (std::abs(area) < 1e-6f) continue;
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        // Sampled at the centre of the pixel.
                        glm::vec2 p(x + 0.5f, y + 0.5f);
                        float w0 =
                            ((v[1].x - p.x) * (v[2].y - p.y) - (v[2].x - p.x) * (v[1].y - p.y)) /
                            area;
                        float w1 =
                            ((v[2].x - p.x) * (v[0].y - p.y) - (v[0].x - p.x) * (v[2].y - p.y)) /
                            area;
                        float w2 = 1.0f - w0 - w1;
                        // A negative weight means the point lies outside the edge opposite that
                        // vertex.
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        // Plain interpolation is exact here because the projection has no
                        // perspective.
                        float z = w0 * v[0].z + w1 * v[1].z + w2 * v[2].z;
                        float& dz = depth[size_t(y * img.width + x)];
                        // On equal depth the triangle drawn first stays.
                        if (z >= dz) continue;
                        dz = z;
                        glm::vec4 c = mat ? mat->albedo : glm::vec4(0.6f);
                        if (mat && mat->albedo_texture && !mat->albedo_texture->image.empty()) {
                            const auto& ti = mat->albedo_texture->image;
                            glm::vec2 u = w0 * uv[0] + w1 * uv[1] + w2 * uv[2];
                            glm::u8vec4 tc = ti.pixel(int(u.x * ti.width), int(u.y * ti.height));
                            // Texture colours are sRGB; the albedo is linear.
                            c *=
                                glm::pow(glm::vec4(tc) / 255.0f, glm::vec4(2.2f, 2.2f, 2.2f, 1.0f));
                        }
                        // The shading is done on linear values, so the result is turned back to
                        // display gamma before it is stored.
                        glm::vec3 rgb = glm::pow(glm::vec3(c) * shade, glm::vec3(1.0f / 2.2f));
                        img.set_pixel(x, y, glm::u8vec4(glm::clamp(rgb, 0.0f, 1.0f) * 255.0f, 255));
                        // A pixel covered again by a nearer triangle is counted again, so this is
                        // the number of writes, not of filled pixels.
                        ++drawn;
                    }
            }
        }
        // A low bar out of the 25600 pixels of a cell: it finds models that come out empty or
        // almost so, not wrong shapes.
        EXPECT_GT(drawn, 200) << id;
    }
    const char* out = std::getenv("PROPS_PREVIEW");
    fs::path path = out ? fs::path(out) : fs::temp_directory_path() / "valmora_props_preview.png";
    EXPECT_TRUE(engine::render::save_png(path, img));
    // Only the temporary picture is removed. One written to a requested path stays there to be
    // looked at.
    if (!out) fs::remove(path);
}

}  // namespace
