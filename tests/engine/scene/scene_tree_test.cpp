#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/node3d.h"
#include "engine/scene/signal.h"

using namespace engine;

namespace {

// Records its hooks into a shared log.
class Probe : public Node {
public:
    Probe(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
    void ready() override { _log->push_back("ready:" + name()); }
    void exit_tree() override { _log->push_back("exit:" + name()); }
    void fixed_update(double) override { _log->push_back("fixed:" + name()); }
    void frame_update(double) override { _log->push_back("frame:" + name()); }

private:
    std::vector<std::string>* _log;
};

std::vector<std::string> only(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : log)
        if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
    return out;
}

// Overrides the fixed step only; its frame hook is the base one.
class Stepper : public Node3D {
public:
    int steps = 0;
    void fixed_update(double) override { ++steps; }
};

}  // namespace

TEST(SceneTree, fixed_step_runs_by_priority_then_tree_order) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it at exit
    SceneTree tree;
    auto* a = tree.root()->make_child<Probe>("a", &log);
    a->make_child<Probe>("a1", &log);
    auto* b = tree.root()->make_child<Probe>("b", &log);
    auto* c = tree.root()->make_child<Probe>("c", &log);
    c->set_process_priority(-5);
    b->set_process_priority(10);
    tree.fixed_step(1.0 / 60);
    EXPECT_EQ(only(log, "fixed:"), (std::vector<std::string>{"c", "a", "a1", "b"}));

    log.clear();
    b->set_process_priority(-10);  // a change of priority takes effect on the next step
    b->set_fixed_processing(true);
    a->set_fixed_processing(false);
    tree.fixed_step(1.0 / 60);
    EXPECT_EQ(only(log, "fixed:"), (std::vector<std::string>{"b", "c", "a1"}));
}

TEST(SceneTree, ready_runs_children_first_and_once) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it at exit
    SceneTree tree;
    auto p = std::make_unique<Probe>("p", &log);
    p->make_child<Probe>("child", &log);
    Probe* raw = tree.root()->add_child(std::move(p));
    EXPECT_EQ(only(log, "ready:"), (std::vector<std::string>{"child", "p"}));
    auto detached = tree.root()->detach_child(raw);
    tree.root()->add_child(std::move(detached));
    EXPECT_EQ(only(log, "ready:").size(), 2u);
}

TEST(SceneTree, pause_modes) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it at exit
    SceneTree tree;
    auto* pausable = tree.root()->make_child<Probe>("pausable", &log);
    auto* always = tree.root()->make_child<Probe>("always", &log);
    always->set_pause_mode(PauseMode::always);
    auto* inherits = always->make_child<Probe>("inherits", &log);
    auto* only_paused = tree.root()->make_child<Probe>("only_paused", &log);
    only_paused->set_pause_mode(PauseMode::when_paused);
    (void)pausable;
    (void)inherits;

    tree.fixed_step(1.0 / 60);
    EXPECT_EQ(only(log, "fixed:"), (std::vector<std::string>{"pausable", "always", "inherits"}));
    log.clear();
    tree.set_paused(true);
    tree.fixed_step(1.0 / 60);
    tree.frame(1.0 / 60);
    EXPECT_EQ(only(log, "fixed:"), (std::vector<std::string>{"always", "inherits", "only_paused"}));
    EXPECT_EQ(only(log, "frame:"), (std::vector<std::string>{"always", "inherits", "only_paused"}));
}

TEST(SceneTree, timers_freeze_while_paused_and_die_with_their_owner) {
    SceneTree tree;
    auto* owner = tree.root()->make_child<Node>("owner");
    auto* doomed = tree.root()->make_child<Node>("doomed");
    int fired = 0, doomed_fired = 0, free_fired = 0;
    owner->after(0.5, [&] { ++fired; });
    doomed->after(0.1, [&] { ++doomed_fired; });
    tree.create_timer(nullptr, 0.5, [&] { ++free_fired; });

    for (int i = 0; i < 20; ++i) tree.frame(1.0 / 60);  // 0.33 s
    doomed->queue_free();
    tree.frame(0.0);
    EXPECT_EQ(doomed_fired, 1);  // fired before it was freed

    auto* late = tree.root()->make_child<Node>("late");
    int late_fired = 0;
    late->after(0.05, [&] { ++late_fired; });
    late->queue_free();
    tree.set_paused(true);
    for (int i = 0; i < 120; ++i) tree.frame(1.0 / 60);  // paused: nothing advances
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(free_fired, 0);
    EXPECT_EQ(late_fired, 0);
    tree.set_paused(false);
    for (int i = 0; i < 9; ++i) tree.frame(1.0 / 60);  // 0.33 + 0.15 = 0.48 s
    EXPECT_EQ(fired, 0);
    for (int i = 0; i < 2; ++i) tree.frame(1.0 / 60);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(free_fired, 1);
    EXPECT_EQ(late_fired, 0);  // its owner was freed before the time came
    EXPECT_EQ(tree.pending_timers(), 0u);
}

TEST(SceneTree, signal_connections_end_with_their_owner) {
    SceneTree tree;
    Signal<int> sig;
    auto* listener = tree.root()->make_child<Node>("listener");
    int got = 0, free_got = 0;
    sig.connect(listener, [&](int v) { got += v; });
    sig.connect(nullptr, [&](int v) { free_got += v; });
    sig.emit(2);
    listener->queue_free();
    sig.emit(3);  // not freed yet: end of frame
    tree.frame(0.0);
    sig.emit(5);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(free_got, 10);
    EXPECT_EQ(sig.connection_count(), 1u);
}

TEST(SceneTree, signal_connected_during_emit_fires_from_next_emit) {
    Signal<> sig;
    int inner = 0;
    sig.connect(nullptr, [&] { sig.connect(nullptr, [&] { ++inner; }); });
    sig.emit();
    EXPECT_EQ(inner, 0);
    sig.emit();
    EXPECT_EQ(inner, 1);
}

TEST(SceneTree, weak_refs_read_none_after_free) {
    SceneTree tree;
    auto* n = tree.root()->make_child<Node3D>("n");
    auto* child = n->make_child<Node>("child");
    WeakRef<Node3D> ref(n);
    WeakRef<Node> child_ref(child);
    EXPECT_EQ(ref.get(), n);
    n->queue_free();
    n->queue_free();          // twice is harmless
    EXPECT_EQ(ref.get(), n);  // freed only at the end of the frame
    tree.frame(0.0);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(child_ref.get(), nullptr);
    EXPECT_EQ(tree.node_count(), 1u);  // the root alone
}

TEST(SceneTree, node_removed_during_a_pass_is_skipped) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it at exit
    SceneTree tree;
    struct Remover : Node {
        Node* victim = nullptr;
        std::unique_ptr<Node> taken;
        void fixed_update(double) override {
            if (victim) taken = victim->parent()->detach_child(victim), victim = nullptr;
        }
    };
    auto* r = tree.root()->make_child<Remover>();
    auto* v = tree.root()->make_child<Probe>("victim", &log);
    r->victim = v;
    tree.fixed_step(1.0 / 60);
    EXPECT_TRUE(only(log, "fixed:").empty());
    r->taken.reset();
    tree.fixed_step(1.0 / 60);
}

TEST(SceneTree, deferred_calls_run_after_the_step_and_skip_freed_owners) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it at exit
    SceneTree tree;
    auto* a = tree.root()->make_child<Probe>("a", &log);
    auto* gone = tree.root()->make_child<Node>("gone");
    a->call_deferred([&] { log.push_back("deferred"); });
    gone->call_deferred([&] { log.push_back("never"); });
    std::unique_ptr<Node> taken = tree.root()->detach_child(gone);
    taken.reset();
    tree.fixed_step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"ready:a", "fixed:a", "deferred"}));
}

TEST(SceneTree, groups_and_paths) {
    SceneTree tree;
    auto* a = tree.root()->make_child<Node>("A");
    auto* b = a->make_child<Node>("B");
    b->add_to_group("doors");
    a->add_to_group("doors");
    EXPECT_EQ(tree.nodes_in_group("doors").size(), 2u);
    EXPECT_EQ(tree.root()->get_node("A/B"), b);
    EXPECT_EQ(b->get_node("../B"), b);
    EXPECT_EQ(tree.root()->get_node("A/X"), nullptr);
    EXPECT_EQ(tree.root()->find_child("B"), b);
    b->queue_free();
    tree.frame(0);
    EXPECT_EQ(tree.nodes_in_group("doors").size(), 1u);
}

TEST(SceneTree, metas_are_typed) {
    Node n;
    n.set_meta("thrown_t", 2.5);
    n.set_meta("owner_id", std::string("fx71"));
    EXPECT_DOUBLE_EQ(n.get_meta<double>("thrown_t"), 2.5);
    EXPECT_EQ(n.get_meta<std::string>("owner_id"), "fx71");
    EXPECT_EQ(n.get_meta<int>("owner_id", 7), 7);  // wrong type: the default
    EXPECT_FALSE(n.has_meta("x"));
}

TEST(SceneTree, nodes_keeping_a_base_hook_leave_only_that_pass) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* plain = tree.root()->make_child<Node3D>("plain");
    auto* stepper = plain->make_child<Stepper>();
    plain->make_child<Probe>("p", &log);
    for (int i = 0; i < 3; ++i) {
        tree.fixed_step(1.0 / 60);
        tree.frame(1.0 / 60);
    }
    EXPECT_EQ(stepper->steps, 3);
    EXPECT_EQ(only(log, "fixed:").size(), 3u);
    EXPECT_EQ(only(log, "frame:").size(), 3u);
    // Lists rebuilt (a node entering) keep them: a later node in the pass still runs.
    auto* late = tree.root()->make_child<Stepper>();
    tree.fixed_step(1.0 / 60);
    EXPECT_EQ(stepper->steps, 4);
    EXPECT_EQ(late->steps, 1);
}

// Nodes leave almost every step in the game: the passes skip their slots and keep the tree
// order of the rest, through the compaction of many holes, and a node put back elsewhere
// runs once, in its new place.
TEST(SceneTree, nodes_leaving_keep_the_order_of_the_rest) {
    std::vector<std::string> log;
    SceneTree tree;
    std::vector<Probe*> probes;
    // Names built by append: g++ 12 warns falsely (-Wrestrict) on "n" + std::string at -O3.
    auto name = [](int i) {
        std::string n("n");
        n += std::to_string(i);
        return n;
    };
    for (int i = 0; i < 40; ++i) probes.push_back(tree.root()->make_child<Probe>(name(i), &log));
    std::vector<std::unique_ptr<Node>> gone;
    std::vector<std::string> expect;
    for (int step = 0; step < 30; ++step) {
        // Three leave before each step from step 5 on: holes pass half the lists on the way.
        if (step >= 5 && step < 15)
            for (int k = 0; k < 3; ++k) {
                Probe* p = probes[size_t(step - 5) * 3 + size_t(k)];
                gone.push_back(p->parent()->detach_child(p));
            }
        if (step == 20) {
            // One of the gone comes back, first among the root's children.
            Node* back = tree.root()->add_child(std::move(gone.front()));
            tree.root()->move_child(back, 0);
        }
        log.clear();
        tree.fixed_step(1.0 / 60);
        expect.clear();
        if (step >= 20) expect.push_back("n0");
        for (int i = step >= 5 ? std::min(30, (step - 4) * 3) : 0; i < 40; ++i)
            expect.push_back(name(i));
        ASSERT_EQ(only(log, "fixed:"), expect) << "step " << step;
    }
}
