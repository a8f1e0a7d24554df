/*
 * Checks the render world's bookkeeping and the geometry, text and colour helpers that feed it,
 * all on the CPU. The RenderWorld tests add objects, keep the returned ids and read the stored
 * data back through them, including ids that must be refused. The MeshBuilder tests recompute
 * areas, normals and bounds from the generated vertices. The SceneNodes tests drive the same world
 * through a scene tree: nodes register when they enter it, their moves and visibility are read
 * after world.sync(), and their entries go when they leave.
 */
#include <gtest/gtest.h>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/font_atlas.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "engine/render/test_scene.h"
#include "engine/scene/scene_tree.h"

using namespace engine::render;

// Everything here runs without any GL context: a GL call would abort the process.
TEST(RenderWorld, builds_and_edits_without_a_graphics_context) {
    // The world is filled and synced as a game would do it, yet only its stored data is read. The
    // grass starts with all its instances drawn.
    RenderWorld world;
    RenderTestScene s = build_render_test_scene(world, "low");
    EXPECT_GT(world.mesh_count(), 10u);
    EXPECT_EQ(s.point_lights, 2);
    EXPECT_TRUE(world.camera(world.current_camera()));
    ASSERT_TRUE(world.label_mesh(s.label));
    EXPECT_FALSE(world.label_mesh(s.label)->surfaces[0].positions.empty());
    world.sync();
    EXPECT_EQ(world.drawn_instance_count(s.grass), world.instance_count(s.grass));
}

TEST(RenderWorld, stale_and_unknown_ids_are_refused) {
    RenderWorld world;
    MeshRef box = make_mesh(make_box({1, 1, 1}));
    MeshInstanceId a = world.add_mesh({.mesh = box});
    ASSERT_TRUE(a.valid());
    EXPECT_TRUE(world.remove_mesh(a));
    // The first removal makes the id stale, so a second removal and later edits through it report
    // false instead of touching whatever uses the slot next.
    EXPECT_FALSE(world.remove_mesh(a));
    EXPECT_FALSE(world.set_mesh_transform(a, glm::mat4(2.0f)));
    MeshInstanceId b = world.add_mesh({.mesh = box});  // reuses the slot, new generation
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a, b);
    EXPECT_FALSE(world.mesh(a));
    EXPECT_TRUE(world.mesh(b));
    // A default-constructed id was never handed out and is refused in the same way; a count asked
    // through one is 0.
    EXPECT_FALSE(world.update_light(LightId{}, {}));
    EXPECT_EQ(world.instance_count(MultiMeshId{}), 0);
}

TEST(RenderWorld, mismatched_mesh_arrays_are_refused_with_a_log_line) {
    engine::LogCapture cap;
    RenderWorld world;
    auto bad = std::make_shared<MeshData>();
    bad->name = "broken";
    MeshSurface s = make_box({1, 1, 1});
    // One uv fewer than there are positions, which breaks the rule that a filled attribute array
    // has one entry per vertex.
    s.uvs.pop_back();
    bad->surfaces.push_back(s);
    EXPECT_FALSE(world.add_mesh({.mesh = bad}).valid());
    EXPECT_TRUE(cap.contains("broken"));
    MeshSurface idx = make_box({1, 1, 1});
    // Three indices go in, so the count stays a multiple of three and only the out-of-range 999
    // can cause the refusal.
    idx.indices.push_back(999);
    idx.indices.push_back(0);
    idx.indices.push_back(1);
    EXPECT_FALSE(world.add_multimesh({.mesh = make_mesh(idx)}, 4).valid());
    // A refused mesh must leave no half-made entry behind.
    EXPECT_EQ(world.mesh_count() + world.multimesh_count(), 0u);
}

TEST(RenderWorld, multimesh_drawn_count_is_lowered_and_clamped) {
    RenderWorld world;
    MultiMeshId id = world.add_multimesh({.mesh = make_mesh(make_box({1, 1, 1}))}, 100);
    // Until a visible count is set, every instance is drawn.
    EXPECT_EQ(world.drawn_instance_count(id), 100);
    world.set_visible_instance_count(id, 40);
    EXPECT_EQ(world.drawn_instance_count(id), 40);
    world.set_visible_instance_count(id, 1000);
    EXPECT_EQ(world.drawn_instance_count(id), 100);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {1, 2, 3});
    // With 100 instances the valid indices are 0 to 99, so 100 is the first one refused.
    EXPECT_TRUE(world.set_instance_transform(id, 99, m));
    EXPECT_FALSE(world.set_instance_transform(id, 100, m));
    EXPECT_EQ(world.instance_transform(id, 99), m);
    // Zero is a real count that draws nothing; it does not mean "all".
    world.set_visible_instance_count(id, 0);
    EXPECT_EQ(world.drawn_instance_count(id), 0);
}

TEST(RenderWorld, hex_colours_are_linear_and_bad_text_is_magenta) {
    glm::vec4 c = color_from_hex("#ffffff");
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // Colour channels go from sRGB to linear: 0x80 is 128/255 = 0.502, and ((0.502 + 0.055) /
    // 1.055)^2.4 is about 0.2158. Alpha is not converted, so the next check expects plain 128/255.
    // That text also has no leading #, which is optional.
    EXPECT_NEAR(color_from_hex("#808080").g, 0.2158f, 1e-3f);
    EXPECT_NEAR(color_from_hex("00000080").a, 128.0f / 255.0f, 1e-6f);
    engine::LogCapture cap;
    EXPECT_EQ(color_from_hex("#zz0000"), glm::vec4(1, 0, 1, 1));
    EXPECT_TRUE(cap.contains("not a colour"));
}

TEST(RenderWorld, quality_presets_follow_the_tiers) {
    QualitySettings low = QualitySettings::preset("low"), high = QualitySettings::preset("high");
    EXPECT_FLOAT_EQ(low.render_scale, 0.85f);
    EXPECT_FALSE(low.shadows);
    EXPECT_TRUE(low.fxaa);
    EXPECT_EQ(low.msaa, 0);
    EXPECT_TRUE(low.simple_shading);
    EXPECT_FALSE(high.simple_shading);
    EXPECT_TRUE(high.ssao);
    EXPECT_EQ(high.msaa, 2);
    // An unknown preset name falls back to medium.
    EXPECT_EQ(QualitySettings::preset("nonsense").shadow_atlas_size,
              QualitySettings::preset("medium").shadow_atlas_size);
}

TEST(MeshBuilder, smooth_normals_sum_unit_face_normals_and_skip_degenerates) {
    // Two triangles meeting at a ridge along x, plus a degenerate sliver at the shared vertex.
    MeshSurface s;
    // Unindexed: each three positions make one triangle, so corners 0, 3, 6 and 7 are separate
    // vertices at the same point. They can only agree on a normal if the sums are gathered by
    // position.
    s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 0}, {0, 1, -1},
                   {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    compute_smooth_normals(s);
    ASSERT_EQ(s.normals.size(), 9u);
    glm::vec3 n = s.normals[0];
    EXPECT_NEAR(n.x, 0.0f, 1e-5f);
    // The z parts cancel, leaving (0, -1, 0) once normalised.
    EXPECT_NEAR(n.y, -1.0f, 1e-5f);  // (0,-1,1) and (0,-1,-1), normalised, summed
    EXPECT_NEAR(n.z, 0.0f, 1e-5f);
    EXPECT_EQ(s.normals[0], s.normals[3]);  // same position, same normal
    // The sliver's cross product is zero. Normalising it would give NaN and spoil the sum of every
    // vertex at this point.
    EXPECT_EQ(s.normals[6], s.normals[0]);  // the degenerate triangle adds nothing
}

TEST(MeshBuilder, shapes_are_valid_and_face_outward) {
    const MeshSurface shapes[] = {make_box({1, 2, 3}),      make_cylinder(0.5f, 0.7f, 2.0f, 12),
                                  make_plane({2, 2}, 3),    make_quad({1, 1}),
                                  make_sphere(1.0f, 12, 6), make_cylinder(0.0f, 1.0f, 1.0f, 3)};
    for (const MeshSurface& s : shapes) {
        std::string why;
        // Must stop the test on failure, because the loop below uses the indices without checking
        // them.
        ASSERT_TRUE(validate_surface(s, &why)) << why;
        // The shapes here are convex or flat, so the direction from the box centre to a triangle's
        // middle tells which way is out.
        glm::vec3 centre = MeshData{.surfaces = {s}}.compute_aabb().center();
        for (size_t t = 0; t < s.triangle_count(); ++t) {
            glm::vec3 a = s.positions[s.indices[t * 3]], b = s.positions[s.indices[t * 3 + 1]],
                      c = s.positions[s.indices[t * 3 + 2]];
            glm::vec3 fn = glm::cross(b - a, c - a);
            // Triangles without area, as can occur where a radius shrinks to zero, have no facing
            // to check.
            if (glm::length(fn) < 1e-9f) continue;
            glm::vec3 out = (a + b + c) / 3.0f - centre;
            if (glm::length(out) < 1e-6f) out = glm::vec3(0, 1, 0);  // flat shapes face +y / +z
            // Zero has to pass: on the flat plane the normal is at right angles to every direction
            // within it, so the dot product is 0.
            EXPECT_GE(glm::dot(fn, out) +
                          (std::abs(out.y) < 1e-6f && std::abs(out.x) < 1e-6f ? 1.0f : 0.0f),
                      0.0f);
        }
    }
}

TEST(MeshBuilder, torus_lies_in_x_z_and_faces_away_from_its_tube) {
    MeshSurface s = make_torus(0.19f, 0.021f, 40, 10);
    std::string why;
    ASSERT_TRUE(validate_surface(s, &why)) << why;
    // Two triangles for each of the 40 by 10 cells, 800 in all.
    EXPECT_EQ(s.triangle_count(), 40u * 10u * 2u);
    Aabb box = MeshData{.surfaces = {s}}.compute_aabb();
    // Ring radius plus tube radius: 0.19 + 0.021.
    EXPECT_NEAR(box.max.x, 0.211f, 1e-4f);
    // With vertices every 36 degrees starting at the outer edge, the highest ones sit at 72 and
    // 108 degrees: 0.021 * sin(72°) is about 0.01997, just short of the full 0.021.
    EXPECT_GT(box.max.y, 0.019f);  // the tube's top, between two of its 10 segments
    EXPECT_LE(box.max.y, 0.021f);
    for (size_t t = 0; t < s.triangle_count(); ++t) {
        glm::vec3 a = s.positions[s.indices[t * 3]], b = s.positions[s.indices[t * 3 + 1]],
                  c = s.positions[s.indices[t * 3 + 2]];
        glm::vec3 m = (a + b + c) / 3.0f;
        // The torus is not convex, so its own centre cannot tell outside from inside. Flattening
        // the triangle's middle onto x-z and stretching it to the ring radius gives the nearest
        // point of the tube's centre line, and the face must point away from that.
        glm::vec3 ring = glm::normalize(glm::vec3(m.x, 0, m.z)) * 0.19f;  // the tube's centre
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m - ring), 0.0f) << t;
    }
}

TEST(MeshBuilder, smooth_normals_of_a_fan_from_radius_zero_are_finite) {
    // A dish that starts at its axis: the first ring's triangles have no area.
    MeshBuilder b;
    const int n = 8;
    for (int j = 0; j < n; ++j) {
        float a0 = 6.2831853f * j / n, a1 = 6.2831853f * (j + 1) / n;
        // A and C coincide, so the first triangle of each pair is empty and only the second has a
        // normal. Each point also belongs to a triangle with area, so every vertex can still get a
        // unit normal.
        glm::vec3 A(0.06f, 0, 0), C = A, B(0.06f, 0.06f * std::cos(a0), 0.06f * std::sin(a0)),
                                  D(0.06f, 0.06f * std::cos(a1), 0.06f * std::sin(a1));
        b.add_triangle(A, C, B);
        b.add_triangle(B, C, D);
    }
    MeshSurface s = b.build(true);
    for (const glm::vec3& nn : s.normals) {
        EXPECT_FALSE(std::isnan(nn.x) || std::isnan(nn.y) || std::isnan(nn.z));
        EXPECT_NEAR(glm::length(nn), 1.0f, 1e-4f);
    }
}

TEST(MeshBuilder, quad_uvs_run_left_to_right_and_top_to_bottom) {
    MeshSurface q = make_quad({2, 1});
    for (size_t i = 0; i < q.positions.size(); ++i) {
        // The quad is centred on the origin, so the sign of x and y tells the side. v runs
        // downward: the top edge has v = 0.
        EXPECT_FLOAT_EQ(q.uvs[i].x, q.positions[i].x > 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(q.uvs[i].y, q.positions[i].y > 0 ? 0.0f : 1.0f);
    }
}

TEST(MeshBuilder, ear_clipping_handles_concave_and_clockwise_polygons) {
    // An L shape (concave), counter-clockwise, then the same clockwise.
    std::vector<glm::vec2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    // Sums signed triangle areas, positive for counter-clockwise ones, so the result shows the
    // winding as well as the size.
    auto area = [](const std::vector<glm::vec2>& p, const std::vector<uint32_t>& t) {
        double a = 0.0;
        for (size_t i = 0; i < t.size(); i += 3) {
            glm::vec2 u = p[t[i + 1]] - p[t[i]], v = p[t[i + 2]] - p[t[i]];
            a += 0.5 * (double(u.x) * v.y - double(u.y) * v.x);
        }
        return a;
    };
    auto t = triangulate_polygon(l);
    // Six corners give 6 - 2 = 4 triangles, or 12 indices. The L covers 2 x 1 plus 1 x 1, an area
    // of 3.
    EXPECT_EQ(t.size(), 12u);
    EXPECT_NEAR(area(l, t), 3.0, 1e-6);
    std::vector<glm::vec2> cw(l.rbegin(), l.rend());
    auto t2 = triangulate_polygon(cw);
    EXPECT_EQ(t2.size(), 12u);
    EXPECT_NEAR(area(cw, t2), -3.0, 1e-6);  // wound like the polygon
    // Fewer than three points enclose nothing and give an empty list.
    EXPECT_TRUE(triangulate_polygon({{0, 0}, {1, 0}}).empty());
    MeshSurface prism = make_prism(l, 0.5f);
    EXPECT_TRUE(validate_surface(prism));
    // Four triangles for each cap and two for each of the six sides, 20 in all.
    EXPECT_EQ(prism.triangle_count(), 4u + 4u + 12u);
}

TEST(MeshBuilder, append_keeps_attributes_aligned) {
    MeshSurface a = make_box({1, 1, 1});
    MeshSurface b;
    // This surface has positions but no uvs or normals. Appending has to fill the gaps, or the
    // box's arrays would end up shorter than its positions.
    b.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    append_surface(a, b, glm::translate(glm::mat4(1.0f), {5, 0, 0}));
    EXPECT_TRUE(validate_surface(a));
    // The last corner (0, 1, 0) moved by 5 along x: the transform reaches only the appended part.
    EXPECT_EQ(a.positions.back(), glm::vec3(5, 1, 0));
    EXPECT_EQ(a.uvs.size(), a.positions.size());
}

TEST(FontAtlas, lays_out_cyrillic_and_bumps_the_texture_version) {
    auto atlas = FontAtlas::load(FontAtlas::DEFAULT_FONT);
    // The font comes from the machine, so a missing one skips the test instead of failing it.
    if (!atlas) GTEST_SKIP() << "no DejaVu Sans";
    // Read before any text is built, because laying out new glyphs changes the texture and must
    // raise its version.
    uint64_t v0 = atlas->texture()->version;
    MeshSurface s = atlas->build_text("Ёж №5 — «₽»", 32.0f, 0.01f, LabelAlign::center);
    EXPECT_GT(atlas->texture()->version, v0);
    EXPECT_EQ(s.positions.size() % 4, 0u);
    EXPECT_GE(s.positions.size() / 4, 8u);  // the space has no quad
    Aabb box = MeshData{.surfaces = {s}}.compute_aabb();
    EXPECT_NEAR(box.center().x, 0.0f, 0.05f);
    // 0xFF can never occur in UTF-8, so it becomes one U+FFFD and decoding goes on with the next
    // byte. The literal is split because "\xffa" would be read as a single, longer hex escape.
    EXPECT_EQ(decode_utf8("\xff"
                          "a"),
              std::u32string(U"\uFFFDa"));
    EXPECT_FALSE(FontAtlas::load("/nonexistent.ttf"));
}

TEST(SceneNodes, register_on_enter_push_moves_and_leave_on_exit) {
    RenderWorld world;
    engine::SceneTree tree;
    auto* parent = tree.root()->make_child<engine::Node3D>("Parent");
    auto* mesh = parent->make_child<MeshInstance3D>(
        world, MeshInstanceDesc{.mesh = make_mesh(make_box({1, 1, 1}))});
    auto* cam = parent->make_child<Camera3D>(world);
    cam->make_current();
    auto* light = parent->make_child<OmniLight3D>(world, 7.0f);
    ASSERT_TRUE(mesh->id().valid());
    EXPECT_TRUE(cam->is_current());
    EXPECT_EQ(world.light(light->id())->range, 7.0f);
    // Only the parent moves; the children must receive the new global transform through the sync.
    parent->set_position({3, 0, 0});
    world.sync();
    EXPECT_EQ(glm::vec3(world.mesh(mesh->id())->transform[3]), glm::vec3(3, 0, 0));
    EXPECT_EQ(glm::vec3(world.light(light->id())->transform[3]), glm::vec3(3, 0, 0));
    // Hiding the parent has to hide the mesh, whose own flag is untouched.
    parent->set_visible(false);
    world.sync();
    EXPECT_FALSE(world.mesh(mesh->id())->visible);
    // Unlike the move, a layer change is expected in the world without a sync.
    mesh->set_layers(2);
    EXPECT_EQ(world.mesh(mesh->id())->layers, 2u);
    // Copied first, since the world is asked about this id after the node has left.
    MeshInstanceId id = mesh->id();
    // Holding the detached node keeps it alive, so the entry vanishes because the node left the
    // tree, not because it was destroyed.
    auto owned = parent->detach_child(mesh);
    EXPECT_FALSE(world.mesh(id));
    EXPECT_EQ(world.mesh_count(), 0u);
}

TEST(SceneNodes, multimesh_keeps_instance_data_set_before_entering) {
    RenderWorld world;
    engine::SceneTree tree;
    auto node = std::make_unique<MultiMeshInstance3D>(
        world, MultiMeshDesc{.mesh = make_mesh(make_box({1, 1, 1}))}, 10);
    // The node is in no tree yet, so these values must be kept and handed over when it enters.
    node->set_instance_custom(3, {1, 2, 3, 4});
    node->set_visible_instance_count(5);
    node->set_instance_custom(10, {9, 9, 9, 9});  // out of range: ignored
    auto* mm = tree.root()->add_child(std::move(node));
    EXPECT_EQ(world.drawn_instance_count(mm->id()), 5);
    bool seen = false;
    world.for_each_multimesh([&](MultiMeshId, const RenderWorld::MultiMeshData& d) {
        // Instances lie one after another in a flat float array. Custom data starts at float 16 of
        // each, so 16 + 2 is the third value of {1, 2, 3, 4} in instance 3.
        seen = d.instances[3 * RenderWorld::INSTANCE_FLOATS + 16 + 2] == 3.0f;
    });
    EXPECT_TRUE(seen);
}

TEST(SceneNodes, a_freed_tree_leaves_the_world_empty) {
    // Declared outside the inner block, so the world outlives the tree and its nodes can still
    // remove themselves from it.
    RenderWorld world;
    {
        engine::SceneTree tree;
        tree.root()->make_child<MeshInstance3D>(
            world, MeshInstanceDesc{.mesh = make_mesh(make_box({1, 1, 1}))});
        tree.root()->make_child<Label3D>(world, LabelDesc{.text = "Лифт"});
        EXPECT_EQ(world.mesh_count() + world.label_count(), 2u);
    }
    EXPECT_EQ(world.mesh_count() + world.label_count(), 0u);
    world.sync();  // no hook of a freed node is left
}

// A label that turns toward the camera keeps its place and size; one turned about y alone
// stays upright, whatever the camera's pitch.
TEST(RenderWorld, labels_turn_toward_the_camera_wholly_or_about_y) {
    LabelDesc d;
    d.transform = glm::scale(glm::translate(glm::mat4(1.0f), {2, 1, 0}), glm::vec3(2.0f));
    // The inverse of a view matrix is the camera's own transform, with its position in the last
    // column.
    const glm::mat4 cam = glm::inverse(glm::lookAt(glm::vec3(2, 6, 5), {2, 1, 0}, {0, 1, 0}));

    EXPECT_EQ(label_draw_transform(d, cam), d.transform);  // no billboard: its own

    d.billboard = LabelBillboard::full;
    glm::mat4 m = label_draw_transform(d, cam);
    // Column 3 holds the place and the length of column 0 the scale, so these two lines check that
    // turning loses neither.
    EXPECT_NEAR(glm::distance(glm::vec3(m[3]), glm::vec3(2, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(m[0])), 2.0f, 1e-4f);
    const glm::vec3 face = glm::normalize(glm::vec3(m[2]));
    // The offset is (0, 5, 5), so a full billboard tilts up by 45 degrees.
    const glm::vec3 to_cam = glm::normalize(glm::vec3(2, 6, 5) - glm::vec3(2, 1, 0));
    EXPECT_NEAR(glm::dot(face, to_cam), 1.0f, 1e-4f);

    d.billboard = LabelBillboard::y_axis;
    m = label_draw_transform(d, cam);
    EXPECT_NEAR(glm::normalize(glm::vec3(m[1])).y, 1.0f, 1e-5f);  // upright
    const glm::vec3 face_y = glm::normalize(glm::vec3(m[2]));
    EXPECT_NEAR(face_y.y, 0.0f, 1e-5f);
    // Dropping the height from (0, 5, 5) leaves only +z.
    EXPECT_NEAR(face_y.z, 1.0f, 1e-4f);  // toward the camera in plan view
    // The camera to the label's left turns it that way.
    const glm::mat4 side = glm::translate(glm::mat4(1.0f), {-8, 1, 0});
    // This camera matrix has no rotation, so the label must follow the camera's position, not its
    // view direction: from x = 2 to x = -8 is straight along -x.
    EXPECT_NEAR(glm::normalize(glm::vec3(label_draw_transform(d, side)[2])).x, -1.0f, 1e-4f);
    // A camera right above it gives a finite transform.
    const glm::mat4 above = glm::translate(glm::mat4(1.0f), {2, 9, 0});
    // In plan view the offset is zero here, and normalising it would give NaN.
    EXPECT_TRUE(std::isfinite(label_draw_transform(d, above)[2][2]));
}

// A label drawn over everything skips the depth test and sorts after the other see-through
// surfaces; switching it off brings both back.
TEST(RenderWorld, on_top_labels_skip_the_depth_test_and_sort_last) {
    RenderWorld world;
    LabelDesc d;
    d.text = "▼ E";
    d.on_top = true;
    d.render_priority = 3;
    const LabelId id = world.add_label(d);
    MeshRef mesh = world.label_mesh(id);
    // Without a font there is no text mesh and so no material to look at.
    if (!mesh) GTEST_SKIP() << "no font";
    ASSERT_FALSE(mesh->surfaces.empty());
    const MaterialDesc* m = mesh->surfaces[0].material.get();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->depth_test);
    // Far above the 3 asked for, so the label sorts after ordinary see-through surfaces.
    EXPECT_GT(m->render_priority, 100);
    d.on_top = false;
    world.update_label(id, d);
    // Fetched again, because the update may replace the mesh and its material.
    m = world.label_mesh(id)->surfaces[0].material.get();
    EXPECT_TRUE(m->depth_test);
    // The label's own priority comes back, so the raised value must not overwrite the one it was
    // given.
    EXPECT_EQ(m->render_priority, 3);
}
