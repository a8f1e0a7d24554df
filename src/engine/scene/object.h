#pragma once
#include <memory>

namespace engine {

// Base of everything that hands out weak references or owns callbacks (signal connections,
// timers, deferred calls, hub listeners). When an Object is destroyed, every WeakRef to it
// reads as none and every callback it owns is dropped without being called.
class Object {
public:
    Object() : _self(std::make_shared<Object*>(this)) {}
    virtual ~Object() { *_self = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A token that expires (or holds null) once this object is gone.
    std::weak_ptr<Object*> life() const { return _self; }

private:
    std::shared_ptr<Object*> _self;
};

// A callback owner as stored by signals and timers: either bound to an Object's life or
// free-standing (owner null: lives as long as its container).
class OwnerToken {
public:
    OwnerToken() = default;
    explicit OwnerToken(const Object* owner) : _bound(owner != nullptr) {
        if (owner) _life = owner->life();
    }
    bool alive() const {
        if (!_bound) return true;
        auto p = _life.lock();
        return p && *p;
    }
    bool is_bound() const { return _bound; }
    Object* get() const {
        auto p = _life.lock();
        return p ? *p : nullptr;
    }

private:
    std::weak_ptr<Object*> _life;
    bool _bound = false;
};

// A reference that reads as none once its object is freed. get() returns T* or nullptr;
// check it at each use and do not keep the raw pointer beyond the current function.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    explicit WeakRef(T* obj) {
        if (obj) {
            _life = static_cast<const Object*>(obj)->life();
            _ptr = obj;
        }
    }
    T* get() const {
        auto p = _life.lock();
        return (p && *p) ? _ptr : nullptr;
    }
    bool is_valid() const { return get() != nullptr; }
    void reset() { *this = WeakRef(); }
    bool operator==(const WeakRef& o) const { return get() == o.get(); }

private:
    std::weak_ptr<Object*> _life;
    T* _ptr = nullptr;  // only dereferenced after the life check above
};

}  // namespace engine
