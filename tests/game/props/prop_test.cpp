// Creation, colliders, visuals, motion modes, prompts and removal of props.
#include "game/props/prop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/gltf_writer.h"
#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "game/props/mesh_build.h"
#include "prop_fixture.h"

namespace {

using game::Prop;
using props_test::PropWorld;
namespace phys = engine::physics;

// Spawns the whole table side by side on one floor and lets it settle, so a new definition with
// bad colliders or a bad size fails here without a test of its own.
TEST(Prop, every_definition_falls_and_rests_on_the_floor) {
    PropWorld w;
    std::vector<std::pair<Prop*, glm::vec3>> spawned;
    float x = -40.0f;
    for (auto& [id, def] : w.defs.defs) {
        // Dropped from 0.3 m above standing height.
        glm::vec3 at(x, def->size_or(glm::vec3(0.4f)).y * 0.5f + 0.3f, 0.0f);
        // Keeps neighbours 1.6 m apart, so that items do not push each other and the drift
        // measured below is their own.
        x += 1.6f;
        Prop* p = w.spawn(id, at);
        ASSERT_NE(p, nullptr) << id;
        spawned.push_back({p, at});
    }
    // All items settle together in one run; the trace with the pid tells which one failed.
    w.step(360);
    for (auto& [p, at] : spawned) {
        SCOPED_TRACE(p->pid);
        EXPECT_FALSE(p->removed);
        glm::vec3 q = p->pos();
        // The centre of mass stands for the item here, because the origin may lie off the centre
        // when the colliders do.
        glm::vec3 com = w.physics.center_of_mass(p->body());
        EXPECT_GT(com.y, 0.0f);
        EXPECT_LT(q.y, at.y);
        // Boxes come to rest where they fell; round items may roll away slowly, but nothing
        // flies off.
        bool round = false;
        // One collider that is not a box is enough to make the whole item count as round and get
        // the wider limits.
        for (auto& c : p->def().colliders) round |= !c.is_box();
        // Horizontal distance alone, since the fall itself changes y.
        float drift = glm::length(glm::vec2(q.x - at.x, q.z - at.z));
        EXPECT_LT(drift, round ? 4.0f : 0.3f);
        EXPECT_LT(glm::length(p->velocity()), round ? 1.5f : 0.1f);
        // The node follows the body.
        EXPECT_LT(glm::length(p->global_position() - q), 1e-4f);
    }
    // Equal counts also rule out that a landing broke something into extra props or removed one.
    EXPECT_EQ(w.game.live_props().size(), spawned.size());
}

// The failure is reported by a null return and a log line, and neither the live list nor the
// network registry keeps a trace of the attempt.
TEST(Prop, unknown_id_logs_and_spawns_nothing) {
    PropWorld w;
    engine::LogCapture cap;
    EXPECT_EQ(w.spawn("no_such_item", {0, 1, 0}), nullptr);
    EXPECT_TRUE(cap.contains("Нет предмета no_such_item"));
    EXPECT_TRUE(w.game.live_props().empty());
    EXPECT_EQ(w.net.prop_count(), 0u);
}

TEST(Prop, two_spawns_get_own_names_and_consecutive_network_ids) {
    PropWorld w;
    Prop* a = w.spawn("mug", {0, 1, 0});
    Prop* b = w.spawn("mug", {1, 1, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->pid, b->pid);
    EXPECT_EQ(a->pid.substr(0, 4), "mug#");
    // The node's name is the pid with the hash replaced: for "mug#7" the four characters "mug#"
    // are skipped and the name is "mug_7".
    EXPECT_EQ(a->name(), std::string("mug_") + a->pid.substr(4));
    // Skips the leading letter, so "s12" gives 12, and the next spawn must give 13.
    int na = std::stoi(a->nid.substr(1)), nb = std::stoi(b->nid.substr(1));
    EXPECT_EQ(a->nid[0], 's');
    EXPECT_EQ(nb, na + 1);
    EXPECT_EQ(w.net.prop_by_id(b->nid), b);
}

// The crate's centre of mass sits at its origin, while the other item's lies 0.2 m above it.
// Shifting the mass must not move the position the prop reports.
TEST(Prop, centre_of_mass_follows_offset_colliders_only) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    Prop* sym = w.spawn("t_crate", {0, 5, 0});
    Prop* up = w.spawn("t_up", {3, 5, 0});
    EXPECT_NEAR(glm::length(w.physics.center_of_mass(sym->body()) - glm::vec3(0, 5, 0)), 0.0f,
                1e-4f);
    EXPECT_NEAR(w.physics.center_of_mass(up->body()).y, 5.2f, 1e-4f);
    EXPECT_NEAR(up->pos().y, 5.0f, 1e-4f);  // the origin stays where it was put
}

TEST(Prop, paint_buckets_show_the_order_whatever_their_given_state) {
    PropWorld w;
    // Set before the spawns, since the bucket takes the colour of the order while it is being
    // created. Both buckets are given pink, and just the first one drops it.
    w.game.order.color = "sky";
    game::PropSpawnOpts o;
    o.state = engine::json{{"color", "pink"}};
    Prop* ok = w.spawn("bucket_ok", {0, 1, 0}, o);
    Prop* wrong = w.spawn("bucket_wrong", {1, 1, 0}, o);
    EXPECT_EQ(ok->state["color"], "sky");
    EXPECT_EQ(wrong->state["color"], "pink");
}

TEST(Prop, missing_model_falls_back_to_a_box_of_the_items_size) {
    PropWorld w;
    Prop* p = w.spawn("t_crate", {0, 1, 0});
    auto ms = p->meshes();
    ASSERT_EQ(ms.size(), 1u);
    glm::vec3 size = ms[0]->mesh()->compute_aabb().size();
    EXPECT_NEAR(size.x, 0.4f, 1e-4f);
    // With no size in its definition the item still gets a box, 0.4 m high.
    Prop* q = w.spawn("t_nosize", {2, 1, 0});
    EXPECT_NEAR(q->meshes()[0]->mesh()->compute_aabb().size().y, 0.4f, 1e-4f);
}

// Writes a small model file into a temporary game directory and spawns the lamp from it, so the
// path from file to named material is covered without the real assets.
TEST(Prop, model_file_gives_the_visual_with_its_named_materials) {
    TempDir game_dir;
    std::filesystem::create_directories(game_dir.path() / "data");
    // The world below reads its item table from the given directory, so the table has to be there
    // before the world is made.
    std::filesystem::copy_file(std::filesystem::path(VALMORA_SOURCE_DIR) / "data/item_defs.json",
                               game_dir.path() / "data/item_defs.json");
    engine::assets::ModelAsset a;
    a.name = "lamp";
    game::MeshBuild b;
    b.sphere(0.1f, {}, "bulbOff");
    b.cylinder(0.02f, 0.02f, 1.0f, {}, "metal");
    auto mesh = b.take("lamp");
    // Each surface gets a material that carries the name it was built with; the lookup by material
    // name after loading depends on that name being in the file.
    for (auto& s : mesh.surfaces) {
        s.material = std::make_shared<engine::render::MaterialDesc>();
        s.material->name = s.material_name;
    }
    int n = a.add_node("lamp");
    a.set_node_mesh(n, a.add_mesh(std::move(mesh)));
    ASSERT_TRUE(engine::assets::write_glb(a, game_dir.path() / "assets/props/lamp.glb"));

    PropWorld w(game_dir.path());
    Prop* p = w.spawn("lamp", {0, 1, 0});
    ASSERT_NE(p->mesh_by_mat("bulbOff"), nullptr);
    EXPECT_EQ(p->mesh_by_mat("nothing"), nullptr);
    // Loaded once for every lamp.
    w.spawn("lamp", {2, 1, 0});
    EXPECT_EQ(w.env.models.models.size(), 1u);
}

// A definition made in code is handed straight to Prop::create. No model is looked up for it,
// which the empty model cache shows, and it gets the single box mesh instead.
TEST(Prop, a_definition_outside_the_table_builds_no_model_path) {
    PropWorld w;
    auto door =
        std::make_shared<game::ItemDef>(game::ItemDefs::door_def({0.9f, 2.0f, 0.04f}, false));
    Prop* p = Prop::create(w.env, door, {0, 1.1f, 0});
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(w.env.models.models.empty());
    EXPECT_EQ(p->meshes().size(), 1u);
}

TEST(Prop, remove_unregisters_and_frees_after_the_frame) {
    PropWorld w;
    Prop* p = w.spawn("mug", {0, 1, 0});
    engine::WeakRef<Prop> ref(p);
    // Copied now, because the lookup below needs the id after the prop has left the registry.
    std::string nid = p->nid;
    p->remove();
    // A second call must do nothing more; the prop is still in memory, so the call itself is
    // valid.
    p->remove();
    EXPECT_TRUE(w.game.live_props().empty());
    EXPECT_EQ(w.net.prop_by_id(nid), nullptr);
    EXPECT_NE(ref.get(), nullptr);  // until the end of the frame
    w.frame();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(w.bodies.size(), 0u);
    EXPECT_EQ(w.physics.body_count(), 1);  // the floor
}

// Here nobody calls remove(): the props go with their parent node, and must still leave the live
// list and the network registry so that no dangling pointer stays there.
TEST(Prop, freeing_the_world_root_unregisters_its_props) {
    PropWorld w;
    Prop* p = w.spawn("mug", {0, 1, 0});
    engine::WeakRef<Prop> ref(p);
    w.root->queue_free();
    w.frame();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(w.game.live_props().empty());
    EXPECT_EQ(w.net.prop_count(), 0u);
}

TEST(Prop, falling_out_of_the_world_removes_it_once) {
    PropWorld w;
    Prop* p = w.spawn("mug", {80, 1, 0});  // beside the floor
    engine::WeakRef<Prop> ref(p);
    int removed_seen = 0;
    // The step limit ends the loop if the prop is never removed, and the reference ends it as soon
    // as the prop is freed.
    for (int i = 0; i < 300 && ref.get(); ++i) {
        w.step();
        // The frame that frees the prop runs right after the first step that finds it removed, so
        // the count goes past one only if the prop outlives that frame.
        if (ref.get() && ref.get()->removed) ++removed_seen, w.frame();
    }
    EXPECT_EQ(removed_seen, 1);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(w.game.live_props().empty());
}

// The player lets go exactly once, before the prop is gone, so the hands never point at a freed
// prop.
TEST(Prop, remove_in_the_players_hands_empties_them_first) {
    PropWorld w;
    Prop* p = w.spawn("mug", {0, 1, 0});
    ASSERT_TRUE(p->interact("use"));
    EXPECT_EQ(w.player.held_prop(), p);
    EXPECT_TRUE(p->held);
    p->remove();
    EXPECT_EQ(w.player.releases, 1);
    EXPECT_EQ(w.player.held_prop(), nullptr);
}

// While held, the body changes its layer and loses its gravity; letting go must bring back the
// prop layer and the item's own damping.
TEST(Prop, alt_on_a_plain_box_is_refused_and_use_picks_it_up) {
    PropWorld w;
    Prop* p = w.spawn("box_hall1", {0, 1, 0});
    EXPECT_FALSE(p->interact("alt"));
    EXPECT_EQ(w.player.held_prop(), nullptr);
    EXPECT_TRUE(p->interact("use"));
    EXPECT_EQ(w.physics.layer(p->body()), game::Phys::HELD);
    EXPECT_EQ(w.physics.settings(p->body()).gravity_scale, 0.0f);
    p->set_held(false);
    EXPECT_EQ(w.physics.layer(p->body()), game::Phys::PROP);
    EXPECT_FLOAT_EQ(w.physics.settings(p->body()).linear_damping, p->def().lin_damp);
}

// Texts appear as their translation keys here, so the expected strings show how the parts are
// joined and not the wording a player sees.
TEST(Prop, prompt_names_the_verb_item_mass_and_crack) {
    PropWorld w;
    Prop* box = w.spawn("t_crate", {0, 1, 0});
    auto pr = box->get_prompt();
    ASSERT_EQ(pr.size(), 1u);
    EXPECT_EQ(pr[0].k, "E");
    EXPECT_EQ(pr[0].t, "prompt.take: items.t_crate · 10 ui.kg");
    box->cracked = true;
    EXPECT_EQ(box->get_prompt()[0].t, "prompt.take: items.t_crate · 10 ui.kg · ui.cracked");
    Prop* sofa = w.spawn("sofa", {3, 1, 0});
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix
    // and leaves the sofa's name and mass open.
    EXPECT_EQ(sofa->get_prompt()[0].t.rfind("prompt.drag: ", 0), 0u);
    Prop* mug = w.spawn("mug", {6, 1, 0});
    mug->broken = true;
    EXPECT_TRUE(mug->get_prompt().empty());
}

// The release swaps the sideways speed for a slight downward one and brakes with a damping of 7
// for a while. The guard against damage is a point in game time, 1.2 ahead of now.
TEST(Prop, soft_release_damps_and_guards_against_damage) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_frag1", {0, 1, 0});
    p->set_velocity({3, 0, 0});
    p->soft_release();
    EXPECT_NEAR(p->safe_until, w.game.time + 1.2, 1e-9);
    EXPECT_FLOAT_EQ(w.physics.settings(p->body()).linear_damping, 7.0f);
    EXPECT_EQ(p->velocity(), glm::vec3(0, -0.2f, 0));
    // Enough steps for the temporary damping to run out, after which the item's own value must be
    // back.
    w.step(40);
    EXPECT_FLOAT_EQ(w.physics.settings(p->body()).linear_damping, p->def().lin_damp);
}

TEST(Prop, puppet_jumps_when_far_glides_when_near_and_holds_without_target) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    Prop* p = w.spawn("mug", {0, 2, 0});
    p->set_puppet(true);
    EXPECT_TRUE(p->frozen());
    w.step(10);
    EXPECT_NEAR(glm::length(p->pos() - glm::vec3(0, 2, 0)), 0.0f, 1e-4f);  // no target yet
    // Position and time are set together: the target counts once it carries a time, here the
    // world's wall clock.
    p->net_follow().tgt.position = {5, 2, 0};
    p->net_follow().t = w.wall;
    w.step();
    EXPECT_NEAR(p->pos().x, 5.0f, 1e-4f);  // jumped
    p->net_follow().tgt.position = {6, 2, 0};
    p->net_follow().t = w.wall;
    w.step();
    // The share of the remaining gap closed in one step: 1 - e^(-1/3) is about 0.283, so with the
    // target 1 m away the prop goes from 5 to about 5.283. The 5 m gap before was crossed in one
    // step.
    float k = float(1.0 - std::exp(-20.0 / 60.0));
    EXPECT_NEAR(p->pos().x, 5.0f + k, 1e-3f);  // glides
}

// Ending puppet mode must return each prop to its own motion: the mounted tv stays fixed and does
// not fall, while the mug becomes dynamic again.
TEST(Prop, mounted_tv_stays_frozen_when_its_puppet_mode_ends) {
    PropWorld w;
    Prop* tv = w.spawn("tv", {0, 2, 0});
    tv->state["mounted"] = true;
    tv->set_fixed(true);
    tv->set_puppet(true);
    tv->set_puppet(false);
    EXPECT_EQ(w.physics.motion(tv->body()), phys::Motion::fixed);
    w.step(60);
    EXPECT_NEAR(tv->pos().y, 2.0f, 1e-4f);
    Prop* mug = w.spawn("mug", {2, 2, 0});
    mug->set_puppet(true);
    mug->set_puppet(false);
    EXPECT_EQ(w.physics.motion(mug->body()), phys::Motion::dynamic);
}

// Passes the item through JSON text keys and back into a new prop, then changes the first one to
// show that the two do not share their state.
TEST(Prop, item_record_round_trip_keeps_the_state) {
    PropWorld w;
    Prop* beer = w.spawn("beer", {0, 1, 0});
    beer->state["sips"] = 2;
    game::ItemRecord r = beer->to_item();
    EXPECT_EQ(r.to_json()["defId"], "beer");
    Prop* again = Prop::spawn_from_item(w.env, game::ItemRecord::from_json(r.to_json()), {1, 1, 0});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->state["sips"], 2);
    beer->state["sips"] = 3;
    EXPECT_EQ(again->state["sips"], 2);  // a copy
}

}  // namespace

#include "game/props/prop_dump.h"

namespace {

// The entries come in the order of spawning, which the indexes below rely on. The second prop
// stands in no room, so its room is null and not an empty name.
TEST(PropDump, lists_every_live_prop_with_its_marks) {
    props_test::PropWorld w;
    game::Prop* a = w.spawn("mug", {10, 6.5f, -20});  // in the flat's hall
    game::Prop* b = w.spawn("t_frag1", {0, 1, 0});
    // One point of damage cracks the item without breaking it, so it is still alive to be listed,
    // with 3 health left.
    b->damage(1, std::nullopt, "punch");
    engine::json d = game::props_dump(w.game);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["id"], a->nid);
    EXPECT_EQ(d[0]["def"], "mug");
    EXPECT_EQ(d[0]["room"], "hall");
    EXPECT_DOUBLE_EQ(d[0]["pos"][1].get<double>(), 6.5);
    EXPECT_TRUE(d[1]["room"].is_null());
    EXPECT_TRUE(d[1]["cracked"].get<bool>());
    EXPECT_DOUBLE_EQ(d[1]["health"].get<double>(), 3.0);
    EXPECT_FALSE(d[1]["hung"].get<bool>());
}

}  // namespace
