/*
 * Turns physics hits into the game objects that own them, and routes hook calls that arrive by
 * name to those objects. The picker casts a ray, climbs from the hit collider to its owner, checks
 * visibility and casts again past whatever does not count. Named calls go through a dispatcher
 * that tests the target's hook bits first and then unpacks a dynamic argument list. Owners leave
 * the picker as weak references, so a result has to be resolved again at each use.
 */
#include "game/core/interact.h"

#include "engine/core/log.h"
#include "engine/scene/node3d.h"
#include "game/core/game.h"

namespace game {

namespace {

// A missing argument reads as a default Var, so a short list never indexes past its end. The
// static object keeps the returned reference valid after the call.
const Var& arg(const std::vector<Var>& args, size_t i) {
    static const Var none;  // immutable
    return i < args.size() ? args[i] : none;
}

PropLike* prop_arg(const std::vector<Var>& args, size_t i) {
    return arg(args, i).as<PropLike>();
}

}  // namespace

std::optional<bool> call_hook(Interactable& target, std::string_view method,
                              const std::vector<Var>& args) {
    using H = Interactable;
    // An empty text counts as missing: "interact" with "" runs as "use", just as with no argument
    // at all.
    auto str_or = [&](size_t i, const char* def) {
        std::string s = arg(args, i).as_string();
        return s.empty() ? std::string(def) : s;
    };
    if (method == "interact") {
        if (!target.has(H::INTERACT)) return std::nullopt;
        return target.interact(str_or(0, "use"));
    }
    if (method == "interact_held") {
        if (!target.has(H::INTERACT_HELD)) return std::nullopt;
        return target.interact_held(prop_arg(args, 0));
    }
    if (method == "accepts_held") {
        if (!target.has(H::ACCEPTS_HELD)) return std::nullopt;
        return target.accepts_held(prop_arg(args, 0));
    }
    if (method == "on_hit") {
        if (target.has(H::ON_HIT))
            target.on_hit(arg(args, 0).as_number(), arg(args, 1).as_vec3(), arg(args, 2).as_vec3(),
                          str_or(3, "punch"));
        return std::nullopt;
    }
    if (method == "on_kick") {
        if (target.has(H::ON_KICK))
            target.on_kick(arg(args, 0).as_number(), arg(args, 1).as_vec3(),
                           arg(args, 2).as_vec3());
        return std::nullopt;
    }
    if (method == "on_prop_hit") {
        if (target.has(H::ON_PROP_HIT))
            target.on_prop_hit(arg(args, 0).as_number(), arg(args, 1).as_number(),
                               arg(args, 2).as_vec3(), arg(args, 3).as_vec3(),
                               arg(args, 4).as_string(), arg(args, 5).as_bool());
        return std::nullopt;
    }
    if (method == "on_contact_force") {
        if (target.has(H::ON_CONTACT_FORCE))
            target.on_contact_force(arg(args, 0).as_number(), prop_arg(args, 1));
        return std::nullopt;
    }
    // Both names are guarded by the one IGNITE bit, so an owner that sets it receives either call.
    if (method == "ignite" || method == "extinguish") {
        if (target.has(H::IGNITE)) {
            if (method == "ignite")
                target.ignite();
            else
                target.extinguish();
        }
        return std::nullopt;
    }
    // A string_view need not end in a zero byte, so it is copied into a string for %s.
    log_error("interact", "no hook '%s'", std::string(method).c_str());
    return std::nullopt;
}

Interactable* OwnerRef::get() const {
    return dynamic_cast<Interactable*>(object.get());
}

// The nearest node wins, and on one node the order is owner object, prop, fixture id. Levels 0 to
// 3 are the collider, its parent, grandparent and great-grandparent; metas higher up are not seen.
engine::Object* Interact::owner_object_of(const engine::Node* collider) const {
    const engine::Node* n = collider;
    for (int level = 0; n && level < 4; ++level, n = n->parent()) {
        if (const std::any* a = n->meta(meta::OWNER_OBJ)) {
            // The search ends here even when the named owner is gone.
            const ObjRef* ref = std::any_cast<ObjRef>(a);
            // The pointer form of any_cast gives null for a value of another type, so such a meta
            // also ends the search without an owner.
            engine::Object* o = ref ? ref->get() : nullptr;
            return dynamic_cast<Interactable*>(o) ? o : nullptr;
        }
        if (auto* prop = dynamic_cast<const PropLike*>(n))
            return &const_cast<PropLike*>(prop)->prop_object();
        if (n->has_meta(meta::OWNER_ID)) {
            std::string id = n->get_meta<std::string>(meta::OWNER_ID);
            return _game.fixture_object(id);
        }
    }
    return nullptr;
}

Interactable* Interact::owner_of(const engine::Node* collider) const {
    return dynamic_cast<Interactable*>(owner_object_of(collider));
}

// Nodes that are not 3D are stepped over rather than taken as hidden, and a null node counts as
// visible.
bool Interact::is_visible(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->parent())
        if (auto* d = dynamic_cast<const engine::Node3D*>(n); d && !d->is_visible()) return false;
    return true;
}

// Each cast starts again from the origin with the bodies passed so far excluded, so the distance
// is measured from the origin. If a hidden prop and then an unowned trigger lie before a visible
// owner, the third cast returns that owner.
std::optional<PickResult> Interact::pick(const glm::vec3& origin, const glm::vec3& dir, float far,
                                         std::span<const uint64_t> exclude) const {
    const RaySpace* space = _game.space();
    if (!space) return std::nullopt;
    std::vector<uint64_t> passed(exclude.begin(), exclude.end());
    for (int cast = 0; cast < MAX_CASTS; ++cast) {
        auto hit = space->cast_ray(origin, dir, far, MASK, passed, true);
        if (!hit) return std::nullopt;
        const engine::Node* col = hit->collider.get();
        engine::Object* owner = col ? owner_object_of(col) : nullptr;
        bool ok = false;
        if (owner) {
            // A trigger volume is judged by its linked mesh: only a live, hidden mesh without the
            // hitbox flag rejects it.
            if (hit->is_area) {
                const std::any* m = col->meta(meta::MESH);
                const auto* mesh = m ? std::any_cast<engine::WeakRef<engine::Node>>(m) : nullptr;
                ok = col->get_meta<bool>(meta::HITBOX, false) || !m || !mesh || !mesh->get() ||
                     is_visible(mesh->get());
            } else {
                ok = is_visible(col);
            }
        }
        if (ok) {
            PickResult r;
            r.owner.object = ObjRef(owner);
            r.dist = hit->distance;
            r.point = hit->point;
            r.collider = hit->collider;
            return r;
        }
        // A plain wall blocks the view; anything else is passed through.
        if (!owner && !hit->is_area && (hit->layer & Phys::WORLD)) return std::nullopt;
        // Excluding the body is what moves the next cast forward; without it the same hit would
        // come back until the casts ran out.
        passed.push_back(hit->body_id);
    }
    return std::nullopt;
}

}  // namespace game
