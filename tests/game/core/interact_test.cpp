/*
 * Checks how a ray finds the object a player can act on, and how a fixture behaves when it
 * overrides almost nothing. The tests list bodies in a fake space, and the picker turns each hit
 * collider into an owner through node metadata, the prop node itself or a fixture id. It then
 * returns that owner, stops at a blocker, or casts again past the hit. The hub joins the parts by
 * holding the world root, the space and the registered fixtures. The last two tests use the
 * fixture base alone, with no hub or space.
 */
#include "game/core/interact.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/node3d.h"
#include "game/core/game.h"
#include "game/fakes.h"
#include "game/objects/fixture.h"

namespace {

using game::Interact;
using game::Phys;

// An owner object that is neither a prop nor a fixture (a resident, an avatar).
class Person : public engine::Object, public game::Interactable {
public:
    bool is_npc() const override { return true; }
    uint32_t hooks() const override { return ON_KICK; }
};

class Picker : public ::testing::Test {
protected:
    game::Game hub{nullptr, nullptr};
    Interact picker{hub};
    fakes::FakeSpace space;
    engine::Node3D root{"World"};
    game::Fixture door;
    Person person;

    void SetUp() override {
        hub.set(game::Slot::world_root, &root);
        hub.set_space(nullptr, &space);
        // setup() gives the door its id before it is registered, so nodes whose OWNER_ID is "fx5"
        // can be resolved to it through the hub.
        door.setup("fx5", {});
        hub.add_fixture(door);
    }
    // A chain of `depth` nodes under the root; returns the deepest.
    engine::Node3D* chain(engine::Node3D* top, int depth) {
        engine::Node3D* n = top;
        for (int i = 0; i < depth; ++i)
            n = n->make_child<engine::Node3D>("level" + std::to_string(i));
        return n;
    }
    engine::Node3D* owned_by(engine::Object* owner) {
        auto* n = root.make_child<engine::Node3D>("Owned");
        // The owner is stored as an ObjRef, not a raw pointer, so the search can tell when the
        // object has been destroyed.
        n->set_meta(game::meta::OWNER_OBJ, game::ObjRef(owner));
        return n;
    }
    // The ray starts at the origin, points along -Z and reaches 2.4, so bodies listed at distances
    // 1 and 2 are both within reach.
    std::optional<game::PickResult> pick() { return picker.pick({0, 0, 0}, {0, 0, -1}, 2.4f); }
};

TEST_F(Picker, owner_search_reaches_three_ancestors_and_no_further) {
    auto* top = owned_by(&person);
    // With three levels the owner's node is the leaf's third ancestor, the last one searched. A
    // fourth level puts it one step too far.
    EXPECT_EQ(picker.owner_of(chain(top, 3)), &person);
    EXPECT_EQ(picker.owner_of(chain(top, 4)), nullptr);
    EXPECT_EQ(picker.owner_of(nullptr), nullptr);
}

TEST_F(Picker, a_gone_owner_ends_the_search_even_below_a_valid_one) {
    auto* top = owned_by(&person);
    auto gone = std::make_unique<Person>();
    auto* mid = top->make_child<engine::Node3D>("Mid");
    mid->set_meta(game::meta::OWNER_OBJ, game::ObjRef(gone.get()));
    auto* leaf = mid->make_child<engine::Node3D>("Leaf");
    EXPECT_EQ(picker.owner_of(leaf), gone.get());
    gone.reset();
    // The dead reference on Mid must stop the climb. If the search went on, it would reach the
    // person two levels above the leaf and act on the wrong object.
    EXPECT_EQ(picker.owner_of(leaf), nullptr);
}

// A prop node is its own owner, so any shape under it resolves to the prop without metadata. An
// OWNER_ID goes through the fixture registry instead, and an unregistered id gives null.
TEST_F(Picker, props_and_fixture_ids_resolve) {
    auto* prop = root.make_child<fakes::FakeProp>("box");
    auto* shape = prop->make_child<engine::Node3D>("Shape");
    EXPECT_EQ(picker.owner_of(shape), prop);
    auto* body = root.make_child<engine::Node3D>("Body");
    body->set_meta(game::meta::OWNER_ID, std::string("fx5"));
    EXPECT_EQ(picker.owner_of(body), &door);
    body->set_meta(game::meta::OWNER_ID, std::string("fx999"));
    EXPECT_EQ(picker.owner_of(body), nullptr);
}

TEST_F(Picker, a_hidden_mesh_area_is_passed_through_unless_it_is_a_hitbox) {
    auto* mesh = root.make_child<engine::Node3D>("DoorMesh");
    auto* area = root.make_child<engine::Node3D>("Area");
    area->set_meta(game::meta::OWNER_ID, std::string("fx5"));
    area->set_meta(game::meta::MESH, engine::WeakRef<engine::Node>(mesh));
    auto* behind = owned_by(&person);
    // Each body is listed as id, node, distance and layer, with a final true for a trigger.
    space.bodies = {{1, area, 1.0f, Phys::INTERACT, true}, {2, behind, 2.0f, Phys::NPC}};

    auto r = pick();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->owner.get(), &door);
    EXPECT_FLOAT_EQ(r->dist, 1.0f);

    // Hiding the linked mesh disables its area, although the area node itself is still visible.
    // The ray goes on to the person at distance 2.
    mesh->set_visible(false);
    r = pick();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->owner.get(), &person);
    EXPECT_EQ(r->collider.get(), behind);

    // The HITBOX mark overrides the hidden mesh, so the nearer area wins again.
    area->set_meta(game::meta::HITBOX, true);
    r = pick();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->owner.get(), &door);
}

TEST_F(Picker, an_area_whose_mesh_is_gone_or_unnamed_counts) {
    // The mesh is held outside the scene tree so that reset() can destroy it while the area keeps
    // its weak reference. Only a mesh that is alive and hidden disables the area; a dead or absent
    // link does not.
    auto mesh = std::make_unique<engine::Node3D>("Mesh");
    mesh->set_visible(false);
    auto* area = root.make_child<engine::Node3D>("Area");
    area->set_meta(game::meta::OWNER_ID, std::string("fx5"));
    area->set_meta(game::meta::MESH, engine::WeakRef<engine::Node>(mesh.get()));
    space.bodies = {{1, area, 1.0f, Phys::INTERACT, true}};
    EXPECT_FALSE(pick());
    mesh.reset();
    EXPECT_TRUE(pick());
    area->remove_meta(game::meta::MESH);
    EXPECT_TRUE(pick());
}

TEST_F(Picker, a_hidden_collider_under_a_hidden_ancestor_is_passed_through) {
    auto* group = root.make_child<engine::Node3D>("Group");
    auto* prop = group->make_child<fakes::FakeProp>("box");
    auto* wall = root.make_child<engine::Node3D>("Wall");
    wall->set_meta(game::meta::OWNER_ID, std::string("fx5"));
    space.bodies = {{1, prop, 1.0f, Phys::PROP}, {2, wall, 2.0f, Phys::WORLD}};
    EXPECT_EQ(pick()->owner.object_ptr(), prop);
    // The prop's own visible flag is not touched, so the picker has to take hidden ancestors into
    // account too.
    group->set_visible(false);
    EXPECT_EQ(pick()->owner.get(), &door);
}

TEST_F(Picker, an_ownerless_wall_blocks_but_an_ownerless_trigger_does_not) {
    auto* wall = root.make_child<engine::Node3D>("Wall");
    auto* trigger = root.make_child<engine::Node3D>("Trigger");
    auto* fx = root.make_child<engine::Node3D>("Fixture");
    fx->set_meta(game::meta::OWNER_ID, std::string("fx5"));
    space.bodies = {{1, wall, 1.0f, Phys::WORLD}, {3, fx, 2.0f, Phys::WORLD}};
    EXPECT_FALSE(pick());
    // This trigger carries the world layer as well, so it is the trigger flag, not the layer, that
    // lets the ray pass.
    space.bodies = {{2, trigger, 1.0f, Phys::INTERACT | Phys::WORLD, true},
                    {3, fx, 2.0f, Phys::WORLD}};
    EXPECT_EQ(pick()->owner.get(), &door);
    // An ownerless prop-layer body is passed through too.
    space.bodies = {{4, wall, 1.0f, Phys::PROP}, {3, fx, 2.0f, Phys::WORLD}};
    EXPECT_EQ(pick()->owner.get(), &door);
}

TEST_F(Picker, eight_passed_hits_in_a_row_give_none) {
    auto* fx = root.make_child<engine::Node3D>("Fixture");
    fx->set_meta(game::meta::OWNER_ID, std::string("fx5"));
    // Owned but hidden props, alternating with ownerless bodies off the world layer.
    for (int i = 0; i < 8; ++i) {
        engine::Node3D* n = nullptr;
        if (i % 2 == 0) {
            n = root.make_child<fakes::FakeProp>("ghost");
            n->set_visible(false);
        } else {
            n = root.make_child<engine::Node3D>("debris");
        }
        uint32_t layer = i % 2 == 0 ? Phys::PROP : Phys::NPC;
        // The eight bodies stand at 0.1 to 0.8, all in front of the fixture at 2.0, and each one
        // uses up a cast.
        space.bodies.push_back({uint64_t(10 + i), n, 0.1f * float(i + 1), layer});
    }
    space.bodies.push_back({99, fx, 2.0f, Phys::WORLD});
    EXPECT_FALSE(pick());
    // The limit bounds the work of one pick. Once it is spent the result is none, even though a
    // valid fixture stands behind.
    EXPECT_EQ(space.casts, Interact::MAX_CASTS);
    space.bodies.erase(space.bodies.begin());  // seven in front: the eighth cast finds it
    EXPECT_EQ(pick()->owner.get(), &door);
}

TEST_F(Picker, exclusions_reach_and_missing_space_give_none) {
    auto* prop = root.make_child<fakes::FakeProp>("held");
    auto* fx = root.make_child<engine::Node3D>("Fixture");
    fx->set_meta(game::meta::OWNER_ID, std::string("fx5"));
    space.bodies = {{1, prop, 0.5f, Phys::PROP}, {2, fx, 2.0f, Phys::WORLD}};
    // Exclusion is by body id. Without it the prop at 0.5 would be hit before the fixture.
    uint64_t held[] = {1};
    EXPECT_EQ(picker.pick({0, 0, 0}, {0, 0, -1}, 2.4f, held)->owner.get(), &door);
    EXPECT_FALSE(picker.pick({0, 0, 0}, {0, 0, -1}, 1.5f, held));  // beyond reach
    // The bodies are still listed, but without a world root the pick gives nothing.
    hub.set(game::Slot::world_root, nullptr);
    EXPECT_FALSE(pick());
}

TEST(FixtureBase, a_kind_that_overrides_nothing_does_nothing) {
    struct Plain : game::Fixture {
        int inits = 0;
        void _init_fixture() override { ++inits; }
    } fx;
    fx.setup("fx9", {{"node", "Door"}, {"pos", {1, 2, 3}}});
    EXPECT_EQ(fx.inits, 1);
    EXPECT_EQ(fx.id, "fx9");
    EXPECT_EQ(engine::js::str(fx.d, "node"), "Door");
    EXPECT_TRUE(fx.get_prompt().empty());
    EXPECT_FALSE(fx.interact("use"));
    EXPECT_FALSE(fx.accepts_held(nullptr));
    EXPECT_FALSE(fx.interact_held(nullptr));
    fx.on_hit(10, {0, 0, 1}, {0, 0, 0}, "kick");
    fx.on_contact_force(100, nullptr);
    fx.update(1.0 / 60);
    EXPECT_FALSE(fx.disabled);
    EXPECT_TRUE(fx.has(game::Interactable::INTERACT));
    EXPECT_FALSE(fx.has(game::Interactable::ON_KICK));
    // An optional holding false is an answer, while nullopt means that no answer came back.
    // Callers must test the optional before they read its value.
    EXPECT_EQ(game::call_hook(fx, "interact", {}), std::optional<bool>(false));
    EXPECT_EQ(game::call_hook(fx, "on_hit", {5.0, glm::vec3(0), glm::vec3(0)}), std::nullopt);
}

TEST(FixtureBase, shortcuts_answer_safely_without_services) {
    // The checks run inside a subclass, so they call the helpers just as a fixture kind would.
    // Without services, node lookups give null or an empty list, a missing vector reads as zero,
    // and a text key comes back unchanged.
    struct Probe : game::Fixture {
        void check() {
            EXPECT_EQ(N("node"), nullptr);
            EXPECT_TRUE(NL("nodes").empty());
            EXPECT_EQ(V("pos"), glm::vec3(1, 2, 3));
            EXPECT_EQ(V("missing"), glm::vec3(0));
            EXPECT_EQ(t("prompt.open"), "prompt.open");
            EXPECT_EQ(P("E", "Открыть"), (game::PromptEntry{"E", "Открыть"}));
            // There is no result to compare; the call has to return normally with no sound service
            // present.
            snd("creak");
            EXPECT_EQ(wpos(nullptr), glm::vec3(0));
            engine::Node3D n("N");
            n.set_position({4, 5, 6});
            EXPECT_EQ(wpos(&n), glm::vec3(4, 5, 6));
        }
    } fx;
    // The position uses the wrapped "v3" form, which V() must unwrap to (1, 2, 3).
    fx.setup("fx1", {{"pos", {{"v3", {1, 2, 3}}}}});
    fx.check();
}

}  // namespace
