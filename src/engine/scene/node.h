#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/tween.h"

namespace engine {

class SceneTree;

// How a node behaves when the tree is paused. `inherit` takes the parent's mode (the root
// is pausable); `always` keeps processing; `when_paused` processes only while paused.
enum class PauseMode { inherit, pausable, always, when_paused };

// A node of the scene tree. The parent owns its children; everyone else holds WeakRef.
// Hooks are called by the tree: enter_tree / ready (once, after the children) / exit_tree,
// fixed_update at the fixed step and frame_update on every rendered frame, in order of
// process priority (lower first) and then tree order. The base hooks do nothing: a node whose
// class leaves one of them as it is drops out of that pass after its first call, so most of
// a world's nodes cost no call at all. An override therefore never calls the base hook.
class Node : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    virtual void enter_tree() {}
    virtual void ready() {}
    virtual void exit_tree() {}
    virtual void fixed_update(double /*dt*/) { _fixed_noop = true; }
    virtual void frame_update(double /*dt*/) { _frame_noop = true; }

    // Tree. add_child takes ownership and returns the child; a null child is ignored.
    template <class T>
    T* add_child(std::unique_ptr<T> child) {
        T* raw = child.get();
        if (raw) _add_child(std::unique_ptr<Node>(std::move(child)));
        return raw;
    }
    template <class T, class... A>
    T* make_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Takes a child out of the tree and hands it back (null when it is not a child).
    std::unique_ptr<Node> detach_child(Node* child);
    // Frees the node at the end of the current frame (its subtree with it). Idempotent.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }

    Node* parent() const { return _parent; }
    size_t child_count() const { return _children.size(); }
    Node* child(size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    Node* find_child(std::string_view name, bool recursive = true) const;
    Node* get_node(std::string_view path) const;  // "A/B/C" below this node; null if absent
    template <class T>
    T* find_child_of_type(bool recursive = true) const {
        for (auto& c : _children) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
            if (recursive)
                if (T* t = c->find_child_of_type<T>(true)) return t;
        }
        return nullptr;
    }
    void move_child(Node* child, size_t index);

    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }
    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }
    std::string path() const;  // "/root/Main/World" style, for logs

    // Groups: named sets of nodes, queried through the tree.
    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(const std::string& group) const { return _groups.count(group) > 0; }
    const std::set<std::string>& groups() const { return _groups; }

    // Metas: free-form named values.
    void set_meta(const std::string& key, std::any value) { _metas[key] = std::move(value); }
    bool has_meta(const std::string& key) const { return _metas.count(key) > 0; }
    void remove_meta(const std::string& key) { _metas.erase(key); }
    const std::any* meta(const std::string& key) const {
        auto it = _metas.find(key);
        return it == _metas.end() ? nullptr : &it->second;
    }
    template <class T>
    T get_meta(const std::string& key, T def = T()) const {
        const std::any* a = meta(key);
        if (!a) return def;
        if (const T* v = std::any_cast<T>(a)) return *v;
        return def;
    }

    // Processing.
    void set_process_priority(int priority);
    int process_priority() const { return _priority; }
    void set_fixed_processing(bool on);
    void set_frame_processing(bool on);
    bool is_fixed_processing() const { return _fixed_on; }
    bool is_frame_processing() const { return _frame_on; }
    void set_pause_mode(PauseMode mode);
    PauseMode pause_mode() const { return _pause_mode; }
    PauseMode effective_pause_mode() const;
    bool can_process() const;  // inside a tree and not held by the pause

    // Work bound to this node's life (dropped if it is freed first). Need the node in a tree;
    // outside one they log and do nothing.
    void call_deferred(std::function<void()> fn);
    void after(double sec, std::function<void()> fn);  // one-shot, frozen with this node
    TweenRef create_tween();

private:
    friend class SceneTree;
    friend class Node3D;
    void _add_child(std::unique_ptr<Node> child);
    void _enter(SceneTree* tree);
    void _exit();
    void _ready_recursive();

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::set<std::string> _groups;
    std::map<std::string, std::any> _metas;
    int _priority = 0;
    bool _fixed_on = true;
    bool _frame_on = true;
    bool _ready_done = false;
    bool _queued_free = false;
    PauseMode _pause_mode = PauseMode::inherit;
    size_t _fixed_index = SIZE_MAX;  // slot in the tree's processing lists, while listed
    size_t _frame_index = SIZE_MAX;
    bool _is_3d = false;       // set by Node3D: ancestors are walked without dynamic_cast
    bool _fixed_noop = false;  // the class keeps the base fixed_update: left out of the pass
    bool _frame_noop = false;
};

}  // namespace engine
