#include "engine/scene/scene_tree.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
    _root->_enter(this);
    _root->_ready_recursive();
}

SceneTree::~SceneTree() {
    // Leave the tree in order (exit hooks run with the tree alive), then destroy.
    _root->_exit();
    _timers.clear();
    _tweens.clear();
    _deferred.clear();
    _root.reset();
}

void SceneTree::set_paused(bool paused) {
    _paused = paused;
}

void SceneTree::_node_entered(Node* node) {
    ++_node_count;
    for (const std::string& g : node->_groups) _groups[g].insert(node);
    _lists_dirty = true;
}

void SceneTree::_node_exited(Node* node) {
    if (_node_count > 0) --_node_count;
    for (const std::string& g : node->_groups) {
        auto it = _groups.find(g);
        if (it != _groups.end()) it->second.erase(node);
    }
    // The node may be exiting in the middle of a processing pass: empty its slots so that
    // the pass skips it.
    if (node->_fixed_index < _fixed_list.size() && _fixed_list[node->_fixed_index] == node)
        _fixed_list[node->_fixed_index] = nullptr;
    if (node->_frame_index < _frame_list.size() && _frame_list[node->_frame_index] == node)
        _frame_list[node->_frame_index] = nullptr;
    node->_fixed_index = node->_frame_index = SIZE_MAX;
    // An emptied slot is skipped by the passes: the lists keep their order without a rebuild.
    _note_hole();
}

void SceneTree::_note_hole() {
    // Nodes leave almost every step (notes, pills, particles): the lists are compacted only
    // once holes make up half of them.
    if (++_holes > 16 && _holes * 2 > _fixed_list.size() + _frame_list.size()) _lists_dirty = true;
}

void SceneTree::_group_added(Node* node, const std::string& group) {
    _groups[group].insert(node);
}

void SceneTree::_group_removed(Node* node, const std::string& group) {
    auto it = _groups.find(group);
    if (it != _groups.end()) it->second.erase(node);
}

std::vector<Node*> SceneTree::nodes_in_group(const std::string& group) const {
    auto it = _groups.find(group);
    if (it == _groups.end()) return {};
    return {it->second.begin(), it->second.end()};
}

void SceneTree::_rebuild_lists() {
    for (Node* n : _fixed_list)
        if (n) n->_fixed_index = SIZE_MAX;
    for (Node* n : _frame_list)
        if (n) n->_frame_index = SIZE_MAX;
    _fixed_list.clear();
    _frame_list.clear();
    // Depth-first pre-order is the tree order; a stable sort by priority keeps it for ties.
    // Each node's effective pause mode is worked out on the way down, once per rebuild.
    struct Item {
        Node* node;
        PauseMode inherited;
    };
    std::vector<std::pair<Node*, PauseMode>> fixed, frame;
    std::vector<Item> stack{{_root.get(), PauseMode::pausable}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        Node* n = it.node;
        PauseMode mode = n->_pause_mode == PauseMode::inherit ? it.inherited : n->_pause_mode;
        if (n->_fixed_on && !n->_fixed_noop) fixed.push_back({n, mode});
        if (n->_frame_on && !n->_frame_noop) frame.push_back({n, mode});
        for (size_t i = n->_children.size(); i-- > 0;)
            stack.push_back({n->_children[i].get(), mode});
    }
    auto by_priority = [](const std::pair<Node*, PauseMode>& a,
                          const std::pair<Node*, PauseMode>& b) {
        return a.first->_priority < b.first->_priority;
    };
    std::stable_sort(fixed.begin(), fixed.end(), by_priority);
    std::stable_sort(frame.begin(), frame.end(), by_priority);
    _fixed_modes.clear();
    _frame_modes.clear();
    for (auto& [n, m] : fixed) {
        n->_fixed_index = _fixed_list.size();
        _fixed_list.push_back(n);
        _fixed_modes.push_back(m);
    }
    for (auto& [n, m] : frame) {
        n->_frame_index = _frame_list.size();
        _frame_list.push_back(n);
        _frame_modes.push_back(m);
    }
    _lists_dirty = false;
    _holes = 0;
}

void SceneTree::fixed_step(double h) {
    if (_lists_dirty) _rebuild_lists();
    for (size_t i = 0; i < _fixed_list.size(); ++i) {
        Node* n = _fixed_list[i];
        if (!n || !_mode_runs(_fixed_modes[i])) continue;
        n->fixed_update(h);
        // A node that left the tree during its hook has had its slot emptied: read no more.
        if (_fixed_list[i] == n && n->_fixed_noop) {
            _fixed_list[i] = nullptr;
            n->_fixed_index = SIZE_MAX;
            _note_hole();
        }
    }
    ++_fixed_steps;
    _flush_deferred();
}

bool SceneTree::_owner_can_run(const OwnerToken& owner, const WeakRef<Node>& node, bool is_node,
                               bool pausable) const {
    if (is_node) {
        Node* n = node.get();
        return n && n->can_process();
    }
    (void)owner;
    return !(pausable && _paused);
}

void SceneTree::frame(double dt) {
    // Timers. Callbacks may add timers: index over the size at the start.
    size_t n = _timers.size();
    for (size_t i = 0; i < n; ++i) {
        if (!_timers[i].fn) continue;
        if (!_timers[i].owner.alive()) {
            _timers[i].fn = nullptr;
            continue;
        }
        Timer& t = _timers[i];
        if (!_owner_can_run(t.owner, t.node, t.owner_is_node, t.pausable)) continue;
        t.remaining -= dt;
        if (t.remaining <= 0) {
            auto fn = std::move(t.fn);
            _timers[i].fn = nullptr;
            fn();
        }
    }
    std::erase_if(_timers, [](const Timer& t) { return !t.fn; });

    n = _tweens.size();
    for (size_t i = 0; i < n; ++i) {
        if (!_tweens[i].tween) continue;
        if (!_tweens[i].owner.alive()) {
            _tweens[i].tween = nullptr;
            continue;
        }
        TweenEntry& e = _tweens[i];
        if (!_owner_can_run(e.owner, e.node, e.owner_is_node, e.pausable)) continue;
        TweenRef tw = e.tween;
        if (!tw->advance(dt)) _tweens[i].tween = nullptr;
    }
    std::erase_if(_tweens, [](const TweenEntry& e) { return !e.tween; });

    if (_lists_dirty) _rebuild_lists();
    for (size_t i = 0; i < _frame_list.size(); ++i) {
        Node* node = _frame_list[i];
        if (!node || !_mode_runs(_frame_modes[i])) continue;
        node->frame_update(dt);
        if (_frame_list[i] == node && node->_frame_noop) {
            _frame_list[i] = nullptr;
            node->_frame_index = SIZE_MAX;
            _note_hole();
        }
    }
    _flush_deferred();
    _flush_frees();
    ++_frames;
}

void SceneTree::call_deferred(const Object* owner, std::function<void()> fn) {
    if (fn) _deferred.push_back({OwnerToken(owner), std::move(fn)});
}

void SceneTree::_flush_deferred() {
    // Calls queued by deferred calls run in the same flush, with a guard against loops.
    for (int round = 0; round < 64 && !_deferred.empty(); ++round) {
        std::vector<Deferred> batch;
        batch.swap(_deferred);
        for (auto& d : batch)
            if (d.owner.alive()) d.fn();
    }
    if (!_deferred.empty()) log_warn("scene", "deferred calls keep queueing more; left for later");
}

void SceneTree::create_timer(const Object* owner, double sec, std::function<void()> fn,
                             bool pausable) {
    if (!fn) return;
    Timer t;
    t.owner = OwnerToken(owner);
    if (auto* node = dynamic_cast<const Node*>(owner)) {
        t.node = WeakRef<Node>(const_cast<Node*>(node));
        t.owner_is_node = true;
    }
    t.remaining = sec;
    t.pausable = pausable;
    t.fn = std::move(fn);
    _timers.push_back(std::move(t));
}

TweenRef SceneTree::create_tween(const Object* owner, bool pausable) {
    TweenEntry e;
    e.owner = OwnerToken(owner);
    if (auto* node = dynamic_cast<const Node*>(owner)) {
        e.node = WeakRef<Node>(const_cast<Node*>(node));
        e.owner_is_node = true;
    }
    e.pausable = pausable;
    e.tween = std::make_shared<Tween>();
    TweenRef ref = e.tween;
    _tweens.push_back(std::move(e));
    return ref;
}

void SceneTree::_queue_free(Node* node) {
    _free_queue.push_back(WeakRef<Node>(node));
}

void SceneTree::_flush_frees() {
    for (int round = 0; round < 64 && !_free_queue.empty(); ++round) {
        std::vector<WeakRef<Node>> batch;
        batch.swap(_free_queue);
        for (auto& ref : batch) {
            Node* n = ref.get();
            if (!n || !n->_parent) continue;  // already gone, or the root
            std::unique_ptr<Node> owned = n->_parent->detach_child(n);
            owned.reset();
        }
    }
}

}  // namespace engine
