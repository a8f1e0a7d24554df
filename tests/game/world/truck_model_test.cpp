/*
 * Exercises the truck builder on two levels: the helpers for materials, lathes, merging and wheels
 * run on small hand-made trees, and the full tree from build is then inspected by node name,
 * metadata and facing. Materials and lathe meshes are cached in a TruckStore, so a check that two
 * results are shared keeps one store for both, while a check that two models are independent gives
 * each its own. The full-tree tests look nodes up after merging has run, so they depend on names
 * and child order that survive it.
 */
#include "game/world/truck_model.h"
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/model_node.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/world/truck_store.h"

namespace {

using engine::Node;
using engine::Node3D;
using engine::assets::ModelNode;
using game::TruckModel;
namespace render = engine::render;

// Visits a node before its children, and children by rising index. The lamp test compares names in
// visiting order and relies on this.
void walk(Node& n, const std::function<void(Node&)>& fn) {
    fn(n);
    for (size_t i = 0; i < n.child_count(); ++i) walk(*n.child(i), fn);
}

int count_named(Node& n, const std::string& name) {
    int c = 0;
    walk(n, [&](Node& x) { c += x.name() == name; });
    return c;
}

// Members are initialised in declaration order, so store and world exist before build receives
// them, and the tree is destroyed before either. Moving root up would break both.
struct Built {
    game::TruckStore store;
    render::RenderWorld world;
    std::unique_ptr<Node3D> root = TruckModel::build(store, world);
};

// Column 2 of the transform is the node's local +z axis in world space. It is not normalised, so
// comparing it with 1 or -1 holds only for unscaled nodes.
glm::vec3 forward_of(const Node3D& n) {
    return glm::vec3(n.global_transform()[2]);
}

TEST(TruckModel, caches_return_the_first_material_and_one_mesh_per_lathe_and_sign) {
    game::TruckStore store;
    // The key alone decides: the second call asks for another colour, an alpha of 0.5 and another
    // roughness, yet gets the first material unchanged and still opaque.
    auto a = TruckModel::mat(store, "k", glm::vec4(1, 0, 0, 1), 0.3f);
    auto b = TruckModel::mat(store, "k", glm::vec4(0, 1, 0, 0.5f), 0.9f);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->albedo, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(b->transparency, render::Transparency::opaque);
    // The first coordinate runs along x and the sign multiplies it: with -1 the far end at 0.1
    // lands at x = -0.1, the minimum checked below.
    const std::vector<glm::vec2> prof = {{0.0f, 0.1f}, {0.1f, 0.2f}};
    auto l1 = TruckModel::lathe(store, "x", prof, 8, 1.0f);
    // An empty profile and 3 segments still return l1, so on a cache hit the shape arguments have
    // no effect.
    EXPECT_EQ(TruckModel::lathe(store, "x", {}, 3, 1.0f), l1);
    auto l2 = TruckModel::lathe(store, "x", prof, 8, -1.0f);
    EXPECT_NE(l2, l1);
    EXPECT_NEAR(l2->compute_aabb().min.x, -0.1f, 1e-6f);  // mirrored along x
}

TEST(TruckModel, merge_folds_plain_meshes_per_material_and_shadow_and_keeps_the_rest) {
    game::TruckStore store;
    auto m1 = TruckModel::mat(store, "a", glm::vec4(1)),
         m2 = TruckModel::mat(store, "b", glm::vec4(0.5f));
    Node3D root("root");
    // These five boxes and the two quads are the seven meshes that get folded at the root; the
    // rest of the tree holds the exceptions.
    for (int i = 0; i < 5; ++i) TruckModel::box(root, glm::vec3(0.1f), {float(i), 0, 0}, m1);
    TruckModel::quad(root, 1, 1, {0, 1, 0}, m2);
    TruckModel::quad(root, 1, 1, {0, 2, 0}, m2, {0, engine::pi<float> / 2, 0});
    // A name of its own keeps a mesh out of the merge, as does being invisible on the next line.
    TruckModel::box(root, glm::vec3(0.1f), {}, m1)->set_name("lamp_head_1");
    TruckModel::box(root, glm::vec3(0.1f), {}, m1)->set_visible(false);
    ModelNode* parent = TruckModel::box(root, glm::vec3(0.1f), {}, m1);
    TruckModel::box(*parent, glm::vec3(0.1f), {}, m1);
    TruckModel::box(*parent, glm::vec3(0.1f), {}, m1);
    // A group with a single mesh is left as it is, since folding one mesh into one would save
    // nothing.
    Node3D* lone = root.make_child<Node3D>("lone");
    TruckModel::box(*lone, glm::vec3(0.1f), {}, m1);
    Node3D* hidden = root.make_child<Node3D>("hidden");
    hidden->set_visible(false);
    TruckModel::box(*hidden, glm::vec3(0.1f), {}, m1);
    TruckModel::box(*hidden, glm::vec3(0.1f), {}, m2);

    // The hidden group: 2 removed, 1 added (one shadow setting); the root: 7 removed, 2 added.
    EXPECT_EQ(TruckModel::merge_static(root), 1 + 5);
    // The count returned is removed minus added: 2 - 1 in the hidden group and 7 - 2 at the root,
    // 6 in all.
    std::vector<ModelNode*> merged;
    for (size_t i = 0; i < root.child_count(); ++i)
        if (root.child(i)->name() == "merged")
            merged.push_back(dynamic_cast<ModelNode*>(root.child(i)));
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_TRUE(merged[0]->casts_shadow());
    EXPECT_FALSE(merged[1]->casts_shadow());
    ASSERT_EQ(merged[0]->mesh()->surfaces.size(), 1u);
    EXPECT_EQ(merged[0]->surface_material(0), m1);
    // A box has 24 vertices, four for each of six faces. Exactly 120 shows that the named,
    // invisible and parent boxes added none.
    EXPECT_EQ(merged[0]->mesh()->surfaces[0].positions.size(), 5u * 24u);
    EXPECT_EQ(merged[1]->surface_material(0), m2);
    // The turned quad's vertices are carried into the parent's frame, its uvs kept.
    const auto& q = merged[1]->mesh()->surfaces[0];
    ASSERT_EQ(q.uvs.size(), q.positions.size());
    // Vertices 0 to 3 belong to the first quad, so index 4 is the first of the turned one. A
    // quarter turn about y swings its normal from the z axis to the x axis; abs accepts either
    // direction.
    EXPECT_NEAR(std::abs(q.normals[4].x), 1.0f, 1e-5f);
    EXPECT_EQ(root.find_child("lamp_head_1", false) != nullptr, true);
    EXPECT_EQ(parent->child_count(), 2u);  // a mesh with children is not entered
    EXPECT_EQ(lone->child_count(), 1u);
    EXPECT_EQ(lone->child(0)->name(), "mesh");
    ASSERT_EQ(hidden->child_count(), 1u);
    EXPECT_EQ(hidden->child(0)->name(), "merged");
    // Both boxes here cast shadows but differ in material, so they become one mesh with two
    // surfaces. Meshes are split by shadow setting, surfaces by material.
    EXPECT_EQ(dynamic_cast<ModelNode*>(hidden->child(0))->mesh()->surfaces.size(), 2u);
    EXPECT_FALSE(dynamic_cast<Node3D*>(hidden->child(0))->is_visible_in_tree());
}

TEST(TruckModel, a_single_wheel_has_the_whole_rim_and_a_dual_ones_inner_tyre_only_a_ring) {
    game::TruckStore store;
    Node3D root("root");
    Node3D* single = TruckModel::wheel(store, root, "w1", {0.86f, 0.35f, 0}, {0.0f});
    Node3D* dual = TruckModel::wheel(store, root, "w2", {-0.78f, 0.35f, 0}, {-0.115f, 0.115f});
    // The expected value is widened from float on purpose: the double literal 0.35 differs from
    // 0.35f in its last digits and would not compare equal.
    EXPECT_EQ(single->get_meta<double>("base_y"), double(0.35f));
    ASSERT_EQ(single->child(0)->name(), "spin");
    EXPECT_EQ(single->child(0)->child_count(), 4u + 6u + 6u + 1u);
    // The dual wheel has the 17 parts of a whole wheel plus 3 for its second tyre, 20 in all.
    EXPECT_EQ(dual->child(0)->child_count(), 3u + 4u + 6u + 6u + 1u);
    // Six lathed meshes in all: tyre, barrel, and the ring and dish in each sign.
    EXPECT_EQ(store.lathes.size(), 6u);
    // The tyre at the first offset fills children 0 to 16, so 17 + 2 is the third part of the tyre
    // at +0.115, the one nearer the truck's middle.
    auto* inner_ring = dynamic_cast<ModelNode*>(dual->child(0)->child(17 + 2));
    ASSERT_TRUE(inner_ring);
    EXPECT_EQ(inner_ring->mesh(), store.lathes.at("sidewall1"));  // on the inner face (+x)
}

TEST(TruckModel, contract_names_survive_the_merge) {
    Built b;
    Node3D& r = *b.root;
    EXPECT_EQ(r.name(), "truck_krotovoz");
    std::vector<std::string> wheels;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (size_t i = 0; i < r.child_count(); ++i)
        if (r.child(i)->name().rfind("wheel_", 0) == 0) {
            wheels.push_back(r.child(i)->name());
            ASSERT_GT(r.child(i)->child_count(), 0u);
            EXPECT_EQ(r.child(i)->child(0)->name(), "spin");
        }
    // The comparison is ordered, so the wheels must also stay in this sequence among the root's
    // children.
    EXPECT_EQ(wheels, (std::vector<std::string>{"wheel_FL", "wheel_FR", "wheel_RL", "wheel_RR"}));
    for (const char* p :
         {"cabin_interior", "exhaust_tip", "ramp_parts", "wiper_0/sweep", "wiper_1/sweep",
          "spare/spin", "door_rear_L/leaf", "door_rear_R/leaf", "door_cab_L/outer",
          "door_cab_R/outer", "cab_body", "cab_glass", "cab_lining", "mirror_crack",
          "cabin_interior/steering/spin/horn", "cabin_interior/gauges/needle_rpm",
          "cabin_interior/ws_rain", "cabin_interior/bead_cover", "cabin_interior/dog/head"})
        EXPECT_TRUE(r.get_node(p)) << p;
    auto* L = dynamic_cast<Node3D*>(r.get_node("door_rear_L"));
    auto* R = dynamic_cast<Node3D*>(r.get_node("door_rear_R"));
    EXPECT_NEAR(L->position().x, -1.15f, 1e-6f);
    // The fallback -1 differs from the expected 0, so a missing key fails the check instead of
    // passing it. The "dir" and "side" lookups do the same with 0.
    EXPECT_EQ(L->get_meta<double>("yaw", -1), 0.0);
    EXPECT_EQ(R->get_meta<double>("dir", 0), -1.0);
    EXPECT_EQ(dynamic_cast<Node3D*>(r.get_node("door_cab_R"))->get_meta<double>("side", 0), -1.0);
    EXPECT_FALSE(dynamic_cast<Node3D*>(r.get_node("door_cab_L/outer"))->is_visible());
    const int merged = count_named(r, "merged");
    EXPECT_GT(merged, 20);
    EXPECT_LT(merged, 80);
    // Only the named and the excluded meshes are left unmerged at the root.
    int plain = 0;
    for (size_t i = 0; i < r.child_count(); ++i) plain += r.child(i)->name() == "mesh";
    EXPECT_EQ(plain, 0);
}

TEST(TruckModel, lamps_are_numbered_in_order_and_each_lights_alone) {
    // Two separate stores: with a shared one, both models would get the same cached materials.
    Built a, b;
    std::vector<std::string> names;
    walk(*a.root, [&](Node& n) {
        if (n.name().rfind("lamp_", 0) == 0) names.push_back(n.name());
    });
    // One counter runs through all kinds of lamp, so adding or moving a lamp renumbers those after
    // it, whatever their kind.
    const std::vector<std::string> want = {
        "lamp_marker_1",  "lamp_marker_2",  "lamp_marker_3",  "lamp_marker_4",  "lamp_marker_5",
        "lamp_marker_6",  "lamp_marker_7",  "lamp_marker_8",  "lamp_head_9",    "lamp_blinkR_10",
        "lamp_blinkR_11", "lamp_head_12",   "lamp_blinkL_13", "lamp_blinkL_14", "lamp_fog_15",
        "lamp_fog_16",    "lamp_brake_17",  "lamp_blinkR_18", "lamp_rev_19",    "lamp_tail_20",
        "lamp_brake_21",  "lamp_blinkL_22", "lamp_rev_23",    "lamp_tail_24",   "lamp_tail_25"};
    EXPECT_EQ(names, want);
    auto head = [](Built& m, int n) {
        return dynamic_cast<ModelNode*>(m.root->find_child("lamp_head_" + std::to_string(n)));
    };
    EXPECT_NEAR(head(a, 9)->position().x, -0.665f, 1e-6f);  // the right headlight
    // Emission is written into the first model's materials, and the second model must still read
    // 0.
    head(a, 9)->surface_material(0)->emission_energy = 2.0f;
    head(a, 12)->surface_material(0)->emission_energy = 2.0f;
    EXPECT_EQ(head(b, 9)->surface_material(0)->emission_energy, 0.0f);
    EXPECT_EQ(head(b, 12)->surface_material(0)->emission_energy, 0.0f);
}

TEST(TruckModel, two_models_of_one_store_share_materials_and_wheels) {
    game::TruckStore store;
    render::RenderWorld world;
    auto a = TruckModel::build(store, world);
    // Sizes are taken after the first build; the second must find its materials and lathes by key
    // and add none.
    const size_t mats = store.mats.size(), lathes = store.lathes.size();
    auto b = TruckModel::build(store, world);
    EXPECT_EQ(store.mats.size(), mats);
    EXPECT_EQ(store.lathes.size(), lathes);
    EXPECT_EQ(lathes, 6u);
    // Merged per material, the wheels of both models draw with the same tyre material.
    auto tyre_mat = [](Node3D& r) {
        // The tyre is the first child of "spin" even after merging.
        auto* m = dynamic_cast<ModelNode*>(r.get_node("wheel_FL/spin")->child(0));
        return m ? m->surface_material(0) : nullptr;
    };
    EXPECT_EQ(tyre_mat(*a), store.mats.at("tire"));
    EXPECT_EQ(tyre_mat(*b), store.mats.at("tire"));
}

TEST(TruckModel, the_shut_rear_reads_kroto_voz_from_behind_and_the_sides_face_out) {
    Built b;
    Node3D& r = *b.root;
    for (const char* d : {"door_rear_L", "door_rear_R"}) {
        auto* pv = dynamic_cast<Node3D*>(r.get_node(d));
        // rotation() is a quaternion, whose y part is the sine of half the angle. Character 10 of
        // the name is the L or R: L opens by 1.75, giving sin(0.875), about 0.768; R by pi - 1.75,
        // giving about 0.641.
        EXPECT_NEAR(pv->rotation().y,
                    std::sin(0.5f * (d[10] == 'L' ? 1.75f : engine::pi<float> - 1.75f)), 1e-5f);
        // The doors are built open, so without this turn the facing and position checks below
        // would measure swung leaves.
        pv->set_rotation_euler({0, float(pv->get_meta<double>("yaw")), 0});  // shut
    }
    std::map<std::string, Node3D*> labels;
    walk(r, [&](Node& n) {
        // Labels with the same text and parent name share a key and the later one replaces the
        // earlier, so the brand count walks the tree instead.
        if (auto* l = dynamic_cast<render::Label3D*>(&n))
            labels[l->text() + "@" + l->parent()->name()] = l;
    });
    Node3D* kroto = labels.at("КРОТО-@leaf");
    Node3D* voz = labels.at("ВОЗ@leaf");
    // Both face the rear (-z) outside the leaves; seen from behind, +x is on the left.
    for (Node3D* l : {kroto, voz}) {
        EXPECT_NEAR(forward_of(*l).z, -1.0f, 1e-5f);
        EXPECT_LT(l->global_position().z, TruckModel::RZ);
    }
    EXPECT_GT(kroto->global_position().x, 0.3f);
    EXPECT_LT(voz->global_position().x, -0.3f);
    EXPECT_EQ(kroto->parent()->parent()->name(), "door_rear_R");
    // The brand on each side faces away from the box.
    int brands = 0;
    walk(r, [&](Node& n) {
        auto* l = dynamic_cast<render::Label3D*>(&n);
        if (!l || l->text() != "КРОТОВОЗ") return;
        ++brands;
        const glm::vec3 p = l->global_position();
        // The sign of x tells which side the label is on, and it must face the same way. Being
        // single-sided, it would not be seen from outside if turned inward.
        EXPECT_NEAR(forward_of(*l).x, p.x > 0 ? 1.0f : -1.0f, 1e-5f);
        EXPECT_FALSE(l->desc().double_sided);
        EXPECT_TRUE(l->desc().shaded);
    });
    EXPECT_EQ(brands, 2);
    // The plates face forward at the front and rearward at the back.
    for (const auto& [key, l] : labels) {
        if (key.rfind("А 001 КР 77", 0) == 0) {
            // Plates with z above -6 count as front ones and must face +z; the others must face
            // -z.
            EXPECT_NEAR(forward_of(*l).z, l->global_position().z > -6 ? 1.0f : -1.0f, 1e-5f);
        }
    }
}

}  // namespace
