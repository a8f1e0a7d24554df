#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/object.h"
#include "engine/scene/tween.h"

namespace engine {

// The tree of nodes of one App: processing in priority order, pause, deferred calls,
// one-shot timers, tweens and deferred freeing. Everything runs on the main thread.
class SceneTree {
public:
    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node* root() const { return _root.get(); }

    void set_paused(bool paused);
    bool is_paused() const { return _paused; }

    // One fixed step: fixed_update of every processing node, then deferred calls.
    void fixed_step(double h);
    // One rendered frame: timers, tweens, frame_update, deferred calls, then queued frees.
    void frame(double dt);

    std::vector<Node*> nodes_in_group(const std::string& group) const;

    // Owner-bound work; a null owner makes it free-standing. An owner freed first drops it.
    // A timer whose owner is a node advances only while that node can process; a
    // free-standing one advances unless `pausable` and the tree is paused.
    void call_deferred(const Object* owner, std::function<void()> fn);
    void create_timer(const Object* owner, double sec, std::function<void()> fn,
                      bool pausable = true);
    TweenRef create_tween(const Object* owner, bool pausable = true);

    uint64_t fixed_steps() const { return _fixed_steps; }
    uint64_t frames() const { return _frames; }
    size_t node_count() const { return _node_count; }
    size_t pending_timers() const { return _timers.size(); }

    // Called by nodes; not for game code.
    void _node_entered(Node* node);
    void _node_exited(Node* node);
    void _order_changed() { _lists_dirty = true; }
    void _queue_free(Node* node);
    void _group_added(Node* node, const std::string& group);
    void _group_removed(Node* node, const std::string& group);

private:
    struct Timer {
        OwnerToken owner;
        WeakRef<Node> node;  // set when the owner is a node
        bool owner_is_node = false;
        double remaining = 0;
        bool pausable = true;
        std::function<void()> fn;
    };
    struct TweenEntry {
        OwnerToken owner;
        WeakRef<Node> node;
        bool owner_is_node = false;
        bool pausable = true;
        TweenRef tween;
    };
    struct Deferred {
        OwnerToken owner;
        std::function<void()> fn;
    };

    void _rebuild_lists();
    void _note_hole();  // a listed node left or turned out to have no hook
    void _flush_deferred();
    void _flush_frees();
    bool _mode_runs(PauseMode mode) const {
        if (mode == PauseMode::always) return true;
        return mode == PauseMode::when_paused ? _paused : !_paused;
    }
    bool _owner_can_run(const OwnerToken& owner, const WeakRef<Node>& node, bool is_node,
                        bool pausable) const;

    std::unique_ptr<Node> _root;
    bool _paused = false;
    bool _lists_dirty = true;
    size_t _holes = 0;  // emptied slots in the lists since their last rebuild
    std::vector<Node*> _fixed_list;
    std::vector<Node*> _frame_list;
    std::vector<PauseMode> _fixed_modes;  // each listed node's effective pause mode
    std::vector<PauseMode> _frame_modes;
    std::vector<Timer> _timers;
    std::vector<TweenEntry> _tweens;
    std::vector<Deferred> _deferred;
    std::vector<WeakRef<Node>> _free_queue;
    std::map<std::string, std::set<Node*>> _groups;
    uint64_t _fixed_steps = 0;
    uint64_t _frames = 0;
    size_t _node_count = 0;
};

}  // namespace engine
