/*
 * Keeps the links of the node tree: parents own their children, while raw pointers lead back to
 * the parent and the scene tree. Attaching below a node inside a tree sets the links, enters the
 * subtree parents first and then readies it children first. Detaching exits the subtree children
 * first and only then clears the parent link. Changes to order, groups or processing settings are
 * reported to the scene tree only while the node is in one.
 */
#include "engine/scene/node.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace engine {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
    // Normally a node leaves the tree before it is destroyed; this keeps the tree's
    // bookkeeping sound if an owner destroys a node in place.
    if (_tree) _tree->_node_exited(this);
}

void Node::_add_child(std::unique_ptr<Node> child) {
    if (child->_parent) {
        log_error("scene", "node '%s' already has a parent", child->_name.c_str());
        return;
    }
    Node* raw = child.get();
    raw->_parent = this;
    _children.push_back(std::move(child));
    // Runs before the hooks, so enter_tree() and ready() do not work from transforms cached under
    // the old ancestors.
    Node3D::_mark_subtree_dirty(raw);  // new ancestors: its 3D nodes' global transforms change
    if (_tree) {
        raw->_enter(_tree);
        raw->_ready_recursive();
    }
}

std::unique_ptr<Node> Node::detach_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    // The parent pointer is still set while the exit hooks run, though the child has already left
    // the parent's list.
    if (owned->_tree) owned->_exit();
    owned->_parent = nullptr;
    Node3D::_mark_subtree_dirty(owned.get());
    if (_tree) _tree->_order_changed();
    return owned;
}

void Node::move_child(Node* child, size_t index) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return;
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    // The index counts positions after the removal: moving A to 1 in A, B, C gives B, A, C. Too
    // large an index means the end. No enter or exit hooks run.
    index = std::min(index, _children.size());
    _children.insert(_children.begin() + long(index), std::move(owned));
    if (_tree) _tree->_order_changed();
}

void Node::queue_free() {
    if (_queued_free) return;
    _queued_free = true;
    if (_tree) {
        _tree->_queue_free(this);
    } else {
        log_debug("scene", "queue_free of '%s' outside a tree: its owner frees it", _name.c_str());
    }
}

void Node::_enter(SceneTree* tree) {
    _tree = tree;
    tree->_node_entered(this);
    // A queue_free() made outside a tree only set the flag; the request reaches the tree here.
    if (_queued_free) tree->_queue_free(this);
    enter_tree();
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->_enter(tree);
}

void Node::_ready_recursive() {
    // Indices stay usable if a ready() hook adds children and the vector reallocates.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->_ready_recursive();
    // The flag is never reset, so a node that leaves and enters again gets no second ready().
    if (!_ready_done && _tree) {
        _ready_done = true;
        ready();
    }
}

void Node::_exit() {
    for (size_t i = _children.size(); i-- > 0;) _children[i]->_exit();
    // The hook runs while _tree is still set, so it can use the tree.
    exit_tree();
    if (_tree) _tree->_node_exited(this);
    _tree = nullptr;
}

Node* Node::find_child(std::string_view name, bool recursive) const {
    // Direct children are checked first, so a near match beats a deeper one in an earlier branch.
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    if (recursive)
        for (auto& c : _children)
            if (Node* n = c->find_child(name, true)) return n;
    return nullptr;
}

Node* Node::get_node(std::string_view path) const {
    const Node* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        // Empty parts are skipped: "A//B" equals "A/B", a leading slash still starts at this node,
        // and an empty path returns the node itself. Going above the root with ".." yields null.
        if (!part.empty()) {
            if (part == "..") {
                cur = cur->_parent;
            } else if (part != ".") {
                cur = cur->find_child(part, false);
            }
        }
        start = end + 1;
    }
    return const_cast<Node*>(cur);
}

std::string Node::path() const {
    std::string p = _name;
    for (const Node* n = _parent; n; n = n->_parent) p = n->_name + "/" + p;
    return "/" + p;
}

void Node::add_to_group(const std::string& group) {
    if (_groups.insert(group).second && _tree) _tree->_group_added(this, group);
}

void Node::remove_from_group(const std::string& group) {
    if (_groups.erase(group) && _tree) _tree->_group_removed(this, group);
}

void Node::set_process_priority(int priority) {
    if (_priority == priority) return;
    _priority = priority;
    if (_tree) _tree->_order_changed();
}

void Node::set_fixed_processing(bool on) {
    if (_fixed_on == on) return;
    _fixed_on = on;
    if (_tree) _tree->_order_changed();
}

void Node::set_frame_processing(bool on) {
    if (_frame_on == on) return;
    _frame_on = on;
    if (_tree) _tree->_order_changed();
}

void Node::set_pause_mode(PauseMode mode) {
    if (_pause_mode == mode) return;
    _pause_mode = mode;
    if (_tree) _tree->_order_changed();  // the processing lists keep each node's mode
}

PauseMode Node::effective_pause_mode() const {
    // The nearest explicit mode wins, starting with the node's own.
    for (const Node* n = this; n; n = n->_parent)
        if (n->_pause_mode != PauseMode::inherit) return n->_pause_mode;
    return PauseMode::pausable;
}

bool Node::can_process() const {
    if (!_tree) return false;
    bool paused = _tree->is_paused();
    switch (effective_pause_mode()) {
        case PauseMode::always:
            return true;
        case PauseMode::when_paused:
            return paused;
        default:
            return !paused;
    }
}

void Node::call_deferred(std::function<void()> fn) {
    if (!_tree) {
        log_warn("scene", "call_deferred on '%s' outside a tree", _name.c_str());
        return;
    }
    _tree->call_deferred(this, std::move(fn));
}

void Node::after(double sec, std::function<void()> fn) {
    if (!_tree) {
        log_warn("scene", "after() on '%s' outside a tree", _name.c_str());
        return;
    }
    _tree->create_timer(this, sec, std::move(fn));
}

TweenRef Node::create_tween() {
    if (!_tree) {
        log_warn("scene", "create_tween on '%s' outside a tree", _name.c_str());
        // Callers get a usable object instead of null, but no tree is told about this tween.
        return std::make_shared<Tween>();
    }
    return _tree->create_tween(this);
}

}  // namespace engine
