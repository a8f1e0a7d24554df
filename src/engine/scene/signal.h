#pragma once
#include <functional>
#include <vector>

#include "engine/scene/object.h"

namespace engine {

// A list of callbacks. Each connection belongs to an owner object (or to nobody) and ends
// when the owner is freed: nothing ever fires into a destroyed object, and no unsubscribe
// is needed. Connections made during an emission are called from the next emission on.
template <class... Args>
class Signal {
public:
    void connect(const Object* owner, std::function<void(Args...)> fn) {
        if (fn) _conns.push_back({OwnerToken(owner), std::move(fn)});
    }
    void emit(Args... args) {
        size_t n = _conns.size();
        bool pruned = false;
        for (size_t i = 0; i < n && i < _conns.size(); ++i) {
            if (!_conns[i].owner.alive()) {
                pruned = true;
                continue;
            }
            auto fn = _conns[i].fn;  // a callback may connect more and grow the vector
            fn(args...);
        }
        if (pruned) prune();
    }
    size_t connection_count() {
        prune();
        return _conns.size();
    }
    void disconnect_all() { _conns.clear(); }

private:
    void prune() {
        std::erase_if(_conns, [](const Conn& c) { return !c.owner.alive(); });
    }
    struct Conn {
        OwnerToken owner;
        std::function<void(Args...)> fn;
    };
    std::vector<Conn> _conns;
};

}  // namespace engine
