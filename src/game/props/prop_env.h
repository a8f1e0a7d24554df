#pragma once
// What a prop reaches outside itself: the services, the physics world it lives in, and
// narrow seams to subsystems that are built later (the player, the shard system, the fire
// grid, the registry of physics bodies). The main scene fills one PropEnv and keeps it
// alive longer than every prop; each prop holds a reference to it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets/model_asset.h"
#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "game/player/prop_player.h"

namespace engine {
class Files;
class Node;
class Rng;
namespace physics {
class PhysicsWorld;
}
namespace render {
class RenderWorld;
}
}  // namespace engine

namespace game {

class CarpetKeeper;
class CarryProp;
class FX;
class Game;
class ItemDefsStore;
class MatsStore;
class Net;
class Prop;
class SoundHandle;
class SoundSink;
class TexStore;

// A fixture that holds a prop up (the picture hook): `take_down` frees it and hands it to
// the player, answering whether he took it.
class PropHanger {
public:
    virtual bool take_down(Prop& prop) = 0;

protected:
    ~PropHanger() = default;
};

// One request for shards of a broken item.
struct ShardSpec {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.3f};
    int n = 10;
    std::string color;  // hex; empty: the system's default
    bool glass = false;
    glm::vec3 velocity{0.0f};
    float burst = 2.5f;
};

// The shard system's spawn (it implements this when it lands).
class ShardSpawner {
public:
    virtual void spawn(const ShardSpec& spec) = 0;

protected:
    ~ShardSpawner() = default;
};

// The fire grid's heat from a burning prop (the fire system implements it).
class FireHeat {
public:
    virtual void heat_at(const glm::vec3& pos, double step) = 0;

protected:
    ~FireHeat() = default;
};

// Where a carpet put down is laid as a cloth (the objects' carpet keeper implements it): at
// a floor point, turned by `yaw` about the vertical, charred or not.
class CarpetLayer {
public:
    virtual void lay_carpet(const glm::vec3& floor_point, float yaw, bool charred) = 0;

protected:
    ~CarpetLayer() = default;
};

// Water poured into a room of the flat (the water system [water] implements it): `room` is
// a room key, `amount` in the system's units; a room it does not hold takes nothing.
class RoomWater {
public:
    virtual void pour(const std::string& room, double amount, const glm::vec3& at) = 0;

protected:
    ~RoomWater() = default;
};

// Physics bodies to the nodes that stand for them (the world's physics space implements it;
// tests use a plain map). A prop adds its own body while it lives.
class BodyRegistry {
public:
    virtual void add_body(engine::physics::BodyId id, engine::Node& node) = 0;
    virtual void remove_body(engine::physics::BodyId id) = 0;
    virtual engine::Node* node_of(engine::physics::BodyId id) const = 0;  // null: unknown

protected:
    ~BodyRegistry() = default;
};

// The simplest registry, for tests and until the world's space exists.
class MapBodyRegistry : public BodyRegistry {
public:
    void add_body(engine::physics::BodyId id, engine::Node& node) override;
    void remove_body(engine::physics::BodyId id) override;
    engine::Node* node_of(engine::physics::BodyId id) const override;
    size_t size() const { return _nodes.size(); }

private:
    std::map<uint32_t, std::pair<engine::Node*, std::weak_ptr<engine::Object*>>> _nodes;
};

// Loaded prop models by item id (null: the file was missing or broken, asked once).
struct PropModelCache {
    std::map<std::string, engine::assets::ModelAssetRef> models;
};

struct PropEnv {
    Game& game;
    Net& net;
    engine::physics::PhysicsWorld& physics;
    const engine::Files& files;
    ItemDefsStore& defs;
    MatsStore& mats;
    TexStore& tex;
    engine::Rng& rng;
    SoundSink* sound = nullptr;
    FX* fx = nullptr;                // null: effects are skipped
    PropPlayer* player = nullptr;    // null: the hub's `player` (the usual case)
    ShardSpawner* shards = nullptr;  // null: a break logs that no shards were made
    FireHeat* fire = nullptr;
    BodyRegistry* bodies = nullptr;
    engine::Node* world_root = nullptr;  // null: `world_root` of the hub
    // Drawn things beyond the models (the paint buckets' printed labels); null: none.
    engine::render::RenderWorld* render = nullptr;
    // A named looping sound ("radio"); null or a null result: silence.
    std::function<std::shared_ptr<SoundHandle>(const std::string& name, const engine::json& opts)>
        loop;
    // The game's main music, paused while a radio plays and resumed when it is switched
    // off; null: nothing to pause.
    std::function<void()> pause_music;
    std::function<void()> resume_music;
    // Where a carpet put down is laid; null: the carpet is put down as a plain prop.
    CarpetLayer* carpets = nullptr;
    std::function<double()> wall_clock;  // seconds; null: the steady clock
    PropModelCache models;
    // Counts every prop made with this environment, from 1; never reset. Keep the
    // environment (or this count) across reloads of the scene for run-wide names.
    int prop_uid = 0;

    double wall_now() const;
    engine::Node* root() const;
    // The player props talk to: `player` when set, else the hub's player while it lives.
    PropPlayer* find_player() const;
};

}  // namespace game
