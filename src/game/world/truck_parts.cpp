// The truck's moving and keyed parts: the cab's cross-sections, the wheels, the rear doors,
// the ramp and the cab doors.
#include <cmath>

#include "engine/assets/model_node.h"
#include "engine/core/math.h"
#include "engine/render/nodes3d.h"
#include "game/world/truck_model.h"
#include "game/world/truck_store.h"

namespace game {

namespace render = engine::render;
using engine::Node3D;
using V = glm::vec3;

namespace {}

// Supplies the cross-sections of the cab's loft and hangs the truck's movable parts on pivot nodes
// placed at a hinge or axle, so that turning one node carries everything below it. Meta values
// such as "base_y", "yaw" and "dir" record how a part rests and which way it turns. Materials and
// wheel meshes come through the TruckStore caches, while each box and cylinder gets a mesh of its
// own. Left and right are mirrored by a factor of 1 or -1 multiplied into offsets and angles.
std::vector<SectionKey> TruckModel::cab_keys(float inset) {
    std::vector<PartialKey> k(8);
    // Later sections set only the fields named on their lines; the others stay empty for
    // Loft::keys_from to deal with.
    k[0] = {CZ0, 0.62f, 2.25f, 1.5f, 0.99f, 0.9f, 0.05f, 0.13f, 0.02f};
    k[1].z = CZ0 + 0.08f, k[1].yt = 2.3f;
    k[2].z = CZ0 + 1.0f, k[2].yt = 2.3f, k[2].hwt = 0.92f;
    k[3].z = CZ0 + 1.22f, k[3].yt = 2.24f, k[3].belt = 1.48f, k[3].rt = 0.16f;
    k[4].z = CZ0 + 1.89f, k[4].yt = 1.5f, k[4].belt = 1.46f, k[4].hwt = 0.95f, k[4].rt = 0.1f;
    k[5].z = CZ1 - 0.24f, k[5].yt = 1.3f, k[5].belt = 1.28f, k[5].hwt = 0.93f, k[5].rt = 0.1f;
    k[6].z = CZ1 - 0.08f, k[6].yb = 0.56f, k[6].yt = 1.2f, k[6].belt = 1.18f, k[6].hw = 0.97f,
    k[6].hwt = 0.9f;
    k[7].z = CZ1, k[7].yb = 0.56f, k[7].yt = 1.12f, k[7].belt = 1.1f, k[7].hw = 0.93f,
    k[7].hwt = 0.85f, k[7].rt = 0.08f;
    // Makes the smaller inner shell. The end sections move toward each other while their
    // neighbours stay 0.08 away from the old ends, so an inset must stay below 0.08 or the
    // sections fall out of z order.
    if (inset > 0.0f) {
        k.front().z += inset;
        k.back().z -= inset;
        for (PartialKey& p : k) {
            // Shrinks only fields that hold a value, since an empty one has nothing to subtract
            // from. With an inset of 0.03, a half width of 0.97 becomes 0.94.
            if (p.hw) *p.hw -= inset;
            if (p.hwt) *p.hwt -= inset;
            if (p.yt) *p.yt -= inset;
            // The bottom goes to one fixed height instead of moving by the inset, so sections at
            // 0.62 and at 0.56 both end at 0.76 and the inner floor is level.
            if (p.yb) p.yb = 0.76f;
        }
    }
    return Loft::keys_from(k);
}

// Builds one wheel position, with a tyre for each entry of offsets, measured along x from the
// pivot. The meshes hang under "spin", so rolling that node leaves the pivot free for height or
// steering.
Node3D* TruckModel::wheel(TruckStore& store, Node3D& parent, const std::string& name,
                          const glm::vec3& pos, const std::vector<float>& offsets) {
    // Each profile point is (distance along the axle, radius). The tyre is 0.208 wide and 0.352 in
    // radius, and the dips to 0.344 form two tread grooves.
    static const std::vector<glm::vec2> TIRE = {
        {-0.098f, 0.236f}, {-0.104f, 0.29f}, {-0.1f, 0.322f},  {-0.085f, 0.343f}, {-0.06f, 0.351f},
        {-0.035f, 0.352f}, {-0.03f, 0.344f}, {-0.02f, 0.344f}, {-0.015f, 0.352f}, {0.015f, 0.352f},
        {0.02f, 0.344f},   {0.03f, 0.344f},  {0.035f, 0.352f}, {0.06f, 0.351f},   {0.085f, 0.343f},
        {0.1f, 0.322f},    {0.104f, 0.29f},  {0.098f, 0.236f}};
    static const std::vector<glm::vec2> BARREL = {
        {-0.092f, 0.236f}, {-0.085f, 0.215f}, {0.085f, 0.215f}, {0.092f, 0.236f}};
    static const std::vector<glm::vec2> SIDEWALL = {{0.103f, 0.262f}, {0.106f, 0.3f}};
    static const std::vector<glm::vec2> DISH = {
        {0.06f, 0.0f},  {0.06f, 0.06f},   {0.045f, 0.085f}, {0.03f, 0.11f},  {0.03f, 0.165f},
        {0.05f, 0.19f}, {0.075f, 0.205f}, {0.09f, 0.218f},  {0.096f, 0.236f}};
    Node3D* pv = parent.make_child<Node3D>(name);
    pv->set_position(pos);
    pv->set_meta("base_y", double(pos.y));
    Node3D* spin = pv->make_child<Node3D>("spin");
    const float sign = pos.x < 0.0f ? -1.0f : 1.0f;
    for (float dx : offsets) {
        // Tells the tyre facing away from the truck from its twin. At pos.x = -0.8 the sign is -1,
        // so offset -0.15 gives 0.15 and is outer, while 0.15 gives -0.15 and is inner. A lone
        // tyre at offset 0 counts as outer.
        const bool outer = dx * sign >= 0.0f;
        const V at(dx, 0, 0);
        mesh(*spin, lathe(store, "tire", TIRE, 32, 1.0f), at, mat_of(store, "tire"));
        mesh(*spin, lathe(store, "barrel", BARREL, 24, 1.0f), at, mat_of(store, "rim_in"));
        // The ring goes on the exposed flank: away from the truck on an outer tyre, toward its
        // middle on an inner one. It stands slightly proud of the tyre so that the two surfaces
        // don't coincide.
        mesh(*spin, lathe(store, "sidewall", SIDEWALL, 32, outer ? sign : -sign), at,
             mat_of(store, "tire_side"));
        if (!outer) continue;
        mesh(*spin, lathe(store, "dish", DISH, 28, sign), at, mat_of(store, "rim"));
        for (int i = 0; i < 6; ++i) {
            // The half step puts the holes at 30, 90, 150 degrees and so on, between the nuts
            // below, which start at 0. They are dark discs set on the flat part of the dish, not
            // openings in it.
            const float a = 2.0f * engine::pi<float> * (float(i) + 0.5f) / 6.0f;
            cyl(*spin, 0.022f, 0.022f, 0.012f,
                {dx + 0.032f * sign, 0.138f * std::sin(a), 0.138f * std::cos(a)},
                mat_of(store, "rim_hole"), {0, 0, engine::pi<float> / 2}, 10);
        }
        for (int i = 0; i < 6; ++i) {
            const float b = 2.0f * engine::pi<float> * float(i) / 6.0f;
            cyl(*spin, 0.011f, 0.011f, 0.03f,
                {dx + 0.07f * sign, 0.045f * std::sin(b), 0.045f * std::cos(b)},
                mat_of(store, "hub"), {0, 0, engine::pi<float> / 2}, 6);
        }
        // The turn depends on the side so that the narrower end, radius 0.03, points outward on
        // both.
        cyl(*spin, 0.03f, 0.036f, 0.03f, {dx + 0.075f * sign, 0, 0}, mat_of(store, "hub"),
            {0, 0, -sign * engine::pi<float> / 2}, 14);
    }
    return pv;
}

Node3D* TruckModel::rear_door(TruckStore& store, render::RenderWorld& world, Node3D& root,
                              int side) {
    const float u = side < 0 ? -1.0f : 1.0f;
    const bool left = u < 0.0f;
    Node3D* pv = root.make_child<Node3D>(left ? "door_rear_L" : "door_rear_R");
    // Side -1 (L) hinges at x = -DW, as the contract places it: seen from behind, the
    // leaves close toward the centre line from their hinges.
    pv->set_position({u * DW, FY, RZ});
    // Both leaves are built along local +x. The half turn makes the right one reach back from its
    // hinge to the centre line. It also reverses local z, which is why outside fittings below use
    // z times u and the seals use minus u.
    const double yaw = left ? 0.0 : double(engine::pi<float>);
    const double dir = left ? 1.0 : -1.0;
    pv->set_meta("yaw", yaw);
    pv->set_meta("dir", dir);
    Node3D* leaf = pv->make_child<Node3D>("leaf");
    // Moves the origin to the middle of the leaf, so fittings are measured from its centre, with
    // negative x toward the hinge.
    leaf->set_position({DW / 2, DH / 2, 0});
    auto steel = mat_of(store, "door_steel"), dark = mat_of(store, "door_dark"),
         rubber = mat_of(store, "rubber");
    box(*leaf, {DW, DH, DT}, {0, 0, 0}, mat_of(store, "cargo"));
    for (float y : {-0.75f, 0.0f, 0.75f}) {
        box(*leaf, {0.22f, 0.07f, 0.012f}, {-0.465f, y, 0.031f * u}, steel);
        cyl(*leaf, 0.02f, 0.02f, 0.1f, {-0.57f, y, 0.047f * u}, steel, {}, 10);
        for (float x : {-0.525f, -0.465f, -0.405f})
            box(*leaf, {0.016f, 0.016f, 0.01f}, {x, y, 0.038f * u}, dark);
    }
    cyl(*leaf, 0.014f, 0.014f, 2.16f, {0.375f, 0, 0.06f * u}, steel, {}, 10);
    for (float y : {-0.8f, -0.1f, 0.8f})
        box(*leaf, {0.06f, 0.04f, 0.035f}, {0.375f, y, 0.0425f * u}, steel);
    for (float y : {-1.07f, 1.07f}) box(*leaf, {0.05f, 0.03f, 0.04f}, {0.375f, y, 0.06f * u}, dark);
    box(*leaf, {0.03f, 0.26f, 0.02f}, {0.375f, -0.05f, 0.075f * u}, dark, {0, 0, 0.08f * u});
    for (float y : {-1.035f, 1.035f})
        box(*leaf, {1.13f, 0.025f, 0.015f}, {0, y, -0.032f * u}, rubber);
    box(*leaf, {0.025f, 2.08f, 0.015f}, {0.56f, 0, -0.032f * u}, rubber);
    // The word is split over the two leaves. Seen from behind, +x lies to the left, so the right
    // leaf carries the first half. The left text is turned by pi because its outside is local -z.
    label(world, *leaf, left ? "ВОЗ" : "КРОТО-", 110.0f, 0.0019f, hex("#2f5a4e"),
          {0, 0.05f, 0.028f * u}, left ? engine::pi<float> : 0.0f);
    // The door starts open, and yaw alone is the closed angle. For a quarter turn the left leaf
    // goes from 0 to 90 degrees and the right from 180 to 90, so both swing out behind the truck.
    pv->set_rotation_euler({0.0f, float(yaw + DOOR_MAX * dir), 0.0f});
    return pv;
}

Node3D* TruckModel::ramp(TruckStore& store, Node3D& root) {
    Node3D* g = root.make_child<Node3D>("ramp_parts");
    // The ramp is the hypotenuse from the floor height FY down to y = 0 at 2.3 behind the hinge.
    // For an FY of 1.0 the length is about 2.51 and the slope about 23.5 degrees.
    const float run = 2.3f, len = std::sqrt(run * run + FY * FY), a = std::atan2(FY, run);
    Node3D* pv = g->make_child<Node3D>("ramp_pivot");
    pv->set_position({0, FY, RZ});
    pv->set_rotation_euler({-a, 0, 0});
    box(*pv, {1.9f, 0.03f, len}, {0, -0.015f, -len / 2}, mat_of(store, "ramp"));
    for (float s : {-1.0f, 1.0f})
        box(*pv, {0.04f, 0.06f, len}, {s * 0.95f, 0, -len / 2}, mat_of(store, "chassis"));
    // Seven bars, evenly spaced from 0.2 below the hinge to 0.2 short of the lower end, whatever
    // the length.
    for (int i = 0; i <= 6; ++i)
        box(*pv, {1.86f, 0.015f, 0.03f}, {0, 0.008f, -0.2f - float(i) * (len - 0.4f) / 6.0f},
            mat_of(store, "ramp_bar"));
    return g;
}

// Builds both doors with the hinge at their front edge, so parts extend toward -z. Here L is the
// +x side, whereas rear_door puts its L at -x.
void TruckModel::cab_doors(TruckStore& store, Node3D& root, const render::MaterialRef& paint,
                           const render::MaterialRef& glass) {
    auto chrome = mat_of(store, "chrome"), card = mat_of(store, "door_card"),
         card2 = mat_of(store, "door_card2");
    for (float s : {1.0f, -1.0f}) {
        Node3D* pv = root.make_child<Node3D>(s > 0 ? "door_cab_L" : "door_cab_R");
        pv->set_position({0.995f * s, 0, CZ0 + 1.3f});
        pv->set_meta("side", double(s));
        Node3D* outer = pv->make_child<Node3D>("outer");
        // The outer skin starts hidden while the inside trim, attached to the pivot itself, stays
        // visible.
        outer->set_visible(false);
        box(*outer, {0.05f, 0.9f, 1.1f}, {0, 1.1f, -0.55f}, paint);
        box(*outer, {0.025f, 0.66f, 0.95f}, {0, 1.87f, -0.6f}, glass);
        box(*outer, {0.04f, 0.035f, 1.0f}, {0, 2.21f, -0.6f}, paint);
        box(*outer, {0.04f, 0.72f, 0.035f}, {0, 1.86f, -1.09f}, paint);
        box(*outer, {0.035f, 0.035f, 0.17f}, {0.02f * s, 1.36f, -0.96f}, chrome);
        box(*pv, {0.03f, 0.72f, 1.06f}, {-0.065f * s, 1.14f, -0.57f}, card);
        box(*pv, {0.012f, 0.3f, 0.8f}, {-0.083f * s, 1.2f, -0.6f}, card2);
        box(*pv, {0.08f, 0.05f, 0.4f}, {-0.115f * s, 1.24f, -0.72f}, card2);
        box(*pv, {0.02f, 0.025f, 0.12f}, {-0.095f * s, 1.4f, -0.35f}, chrome);
        // The winder has its own node at its axle, so it can turn without the door.
        Node3D* crank = pv->make_child<Node3D>("crank");
        crank->set_position({-0.095f * s, 1.0f, -0.78f});
        cyl(*crank, 0.025f, 0.025f, 0.03f, {0, 0, 0}, chrome, {0, 0, engine::pi<float> / 2}, 10);
        box(*crank, {0.015f, 0.11f, 0.018f}, {-0.015f * s, -0.05f, 0}, chrome, {0.3f, 0, 0});
        cyl(*crank, 0.012f, 0.012f, 0.05f, {-0.04f * s, -0.1f, 0.03f}, card2,
            {0, 0, engine::pi<float> / 2}, 8);
        cyl(*pv, 0.075f, 0.075f, 0.012f, {-0.083f * s, 0.94f, -0.3f}, mat_of(store, "speaker"),
            {0, 0, engine::pi<float> / 2}, 18);
        box(*pv, {0.05f, 0.12f, 0.5f}, {-0.095f * s, 0.88f, -0.75f}, card2);
    }
}

}  // namespace game
