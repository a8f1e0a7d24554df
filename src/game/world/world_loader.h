#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/io/json.h"
#include "engine/scene/node3d.h"
#include "game/core/sinks.h"

namespace engine {
class Files;
namespace assets {
class ModelNode;
}
}  // namespace engine

namespace game {

class HitArea;
class MatsStore;
class PhysicsSpace;
class WorldBody;

// A collision shape of the world by its handle: the body holding it (a kinematic body, an own
// static body or the shared "WorldStatic") and the shape's index in that body.
struct ColliderEntry {
    WorldBody* body = nullptr;
    int shape = -1;
    bool valid() const { return body != nullptr && shape >= 0; }
};

// Puts the static world in place: instantiates the prebuilt world scene under itself, indexes
// its nodes by name, enters its materials into the materials library, reads the fixtures data
// and the colliders data, builds the world's bodies in the physics space and the interaction
// areas through which fixtures are aimed at, and then answers lookups by name, body id and
// collider handle. A 3D node named "World"; the main scene registers it as `loader`.
//
// Bad input: names the world lacks (hidden meshes, hit records, node references) are skipped
// silently and references that match nothing give null or an empty entry. A missing scene or
// a missing or malformed data file makes `load_world` return false with `error()` naming the
// file; nothing is built then. Owns its bodies and areas: the physics world behind `space`
// must outlive the loader.
class WorldLoader : public engine::Node3D, public NodeLookup {
public:
    static constexpr const char* DEFAULT_SCENE = "assets/world/world.baked.glb";
    static constexpr const char* FIXTURES_FILE = "data/fixtures.json";
    static constexpr const char* COLLIDERS_FILE = "data/colliders.json";

    // A mesh lying flat at the ground's level (asphalt, lawn, paths): its shadow could only
    // fall below the ground, so it casts none.
    static bool flat_ground(const engine::assets::ModelNode& m);

    // `mats` may be null (tools, tests): the world's materials are then not registered.
    WorldLoader(PhysicsSpace& space, MatsStore* mats = nullptr);
    ~WorldLoader() override;

    // Builds everything once; false (with `error()`) when a file is missing or malformed.
    bool load_world(const engine::Files& files, std::string_view scene = DEFAULT_SCENE);
    const std::string& error() const { return _error; }

    // Lookups.
    engine::Node* node(const engine::json& ref) const override;
    std::vector<engine::Node*> node_list(const engine::json& refs) const override;
    engine::Node* node_named(const std::string& name) const;
    // The main scene enters the procedural truck's root here; a name already indexed is kept.
    void add_node(const std::string& name, engine::Node* node);
    static glm::vec3 v3(const engine::json& ref);
    static glm::quat quat(const engine::json& xyzw);  // identity when malformed
    ColliderEntry collider(const engine::json& ref) const;
    WorldBody* body(const engine::json& ref) const;  // kinematic bodies only

    // Collision changes.
    void remove_collider(const engine::json& ref);
    void restore_collider(const engine::json& ref);
    WorldBody* make_box(const glm::vec3& center, const glm::vec3& half,
                        const std::string& owner_id = {},
                        const std::optional<glm::quat>& q = std::nullopt);
    // Takes every interaction area under `root` (default: the loader) whose "owner_id" is
    // `owner_id` off every layer, for good.
    void remove_hits(const std::string& owner_id, engine::Node* root = nullptr);
    // Moves every area to its node (areas also follow their nodes each fixed step in a tree).
    void sync_areas();

    // The loaded data, as read.
    engine::Node3D* glb_root() const { return _glb_root; }
    WorldBody* static_body() const { return _static; }
    const engine::json& fixtures_data() const { return _fixtures; }
    engine::json& world_keys() { return _world_keys; }  // shared: the lamp switch flips "on"
    const engine::json& world_keys() const { return _world_keys; }
    const engine::json& lamp_data() const { return _lamps; }
    const engine::json& order() const { return _order; }  // {"color", "wrong"}, defaults filled
    const std::map<std::string, WorldBody*>& bodies() const { return _bodies; }
    size_t collider_count() const { return _colliders.size(); }
    const std::vector<HitArea*>& hit_areas() const { return _areas; }

private:
    bool _fail(const std::string& why);
    void _index(engine::Node* root);
    void _scan_materials();
    void _build_collision(const engine::json& list);
    void _build_hits(const engine::json& hits);
    WorldBody* _new_body(const std::string& name, int motion, const glm::vec3& pos,
                         const glm::quat& rot, float friction, float restitution, bool surface);

    PhysicsSpace& _space;
    MatsStore* _mats;
    std::string _error;
    engine::Node3D* _glb_root = nullptr;
    WorldBody* _static = nullptr;
    std::unordered_map<std::string, engine::WeakRef<engine::Node>> _nodes;
    std::map<std::string, WorldBody*> _bodies;
    std::unordered_map<std::string, ColliderEntry> _colliders;
    std::vector<HitArea*> _areas;
    engine::json _fixtures = engine::json::object();
    engine::json _world_keys = engine::json::object();
    engine::json _lamps = engine::json::array();
    engine::json _order = engine::json::object();
    int _boxes = 0;
};

}  // namespace game
