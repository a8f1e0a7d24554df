#pragma once
// The fixture table of the world: one builder per fixture kind. Each makes the kind's nodes
// (named after its fixture id), its colliders and interaction areas, and its record in the
// fixtures data with exactly the keys that kind reads. A new fixture is one call here.
#include <string>
#include <vector>

#include "gen.h"

namespace worldgen::fx {

// A hinged door: pivot on the hinge line, the leaf along the pivot's +x when shut.
struct DoorSpec {
    std::string id;
    vec3 pivot{0.0f};
    float yaw = 0.0f;  // of the shut leaf
    int dir = 1;       // swing: +1 turns the leaf toward the pivot's -z
    float max = 1.6f;
    float w = 0.9f, h = 2.05f, t = 0.05f;
    bool breakable = true, metal = false, glass = false;
    std::string leaf_mat = "doorLeaf";
    bool number_plate = false;  // the flat's number on the face toward the pivot's -z
    int parent = -1;
};
void door(Gen& g, const DoorSpec& d);

// A neighbour's door that only answers a knock: a shut leaf in its opening.
void locked_door(Gen& g, const std::string& id, const vec3& center, float yaw, float w, float h,
                 const std::string& joke_key);

// A two-sash window in a wall of constant z: the opening (cx, y0, w, h), the wall's plane and
// the side a climber leaves toward (+1: +z).
void sash_window(Gen& g, const std::string& id, float cx, float y0, float w, float h, float z_wall,
                 int normal);

void railing(Gen& g, const std::string& id, float x0, float x1, float y, float h, float z);
// A push button facing its local +z.
void button(Gen& g, const std::string& id, int parent, const vec3& pos, float yaw,
            const std::string& mat = "greyPlastic");
// A ceiling lamp with its lamp record; returns the lamp index.
int ceiling_lamp(Gen& g, const std::string& id, const vec3& ceiling_pt);
void hook(Gen& g, const std::string& id, int index, const vec3& pt, float ry);
void tv_mount(Gen& g, const std::string& id, const vec3& pt);
void mailboxes(Gen& g, const std::string& id, const vec3& center, float yaw);
void trash_bin(Gen& g, const std::string& id, const vec3& base, float yaw, int left);
void mirror(Gen& g, const std::string& id, const vec3& center, float yaw, float w, float h);

struct Basin {
    float x0, x1, y0, y1, z0, z1;
};
void faucet(Gen& g, const std::string& id, const std::string& kind, const Basin& b, const vec3& tip,
            float fill_time, const std::string& room);
void toilet(Gen& g, const std::string& id, const vec3& pos, float yaw);
void toaster(Gen& g, const std::string& id, const vec3& pos);
void stove(Gen& g, const std::string& id, const vec3& hob_center);
// The fridge and the door fixture that it takes over.
void fridge(Gen& g, const std::string& id, const std::string& door_id, float x0, float x1, float z0,
            float z1);
void smoke_detector(Gen& g, const std::string& id, const vec3& pos);
void wall_panel(Gen& g, const std::string& id, const Basin& box);

}  // namespace worldgen::fx
