// The truck's build: the cargo box and its livery, the lofted cab, the front and rear ends,
// the chassis, the wheels, the doors, the cab interior, then the static merge.
#include "game/world/truck_model.h"
#include "engine/core/math.h"

#include <cmath>

#include "engine/assets/model_node.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/nodes3d.h"
#include "game/world/cabin_model.h"
#include "game/world/truck_store.h"

namespace game {

namespace render = engine::render;
using engine::Node3D;
using engine::assets::ModelNode;
using V = glm::vec3;

namespace {

constexpr float SIDES[] = {-1.0f, 1.0f};  // the right side first, as the lamps are numbered

const V AMBER = {1.0f, 0x9a / 255.0f, 0x1f / 255.0f};
const V RED = {1.0f, 0x1a / 255.0f, 0x10 / 255.0f};

}  // namespace

std::unique_ptr<Node3D> TruckModel::build(TruckStore& store, render::RenderWorld& world,
                                          int* merged_away) {
    // The lamp counter lives in the store, which can serve several builds, so it restarts here
    // before the first lamp is made.
    store.lamp_n = 0;
    auto root_ptr = std::make_unique<Node3D>("truck_krotovoz");
    Node3D& root = *root_ptr;
    auto M = [&](const char* key) { return mat_of(store, key); };
    const auto cargo = M("cargo"), inner = M("inner"), alu = M("alu"), chassis = M("chassis"),
               plastic = M("plastic"), rubber = M("rubber"), chrome = M("chrome"), dirt = M("dirt");

    // The cargo box (no rear wall: the doors close it).
    const float bz = -9.45f;
    for (float s : SIDES) {
        // Centred on bz and 4.3 long, the wall runs from z -11.6 to -7.3, which are RZ and FZ; bz
        // has to move with those constants.
        box(root, {0.04f, 2.34f, 4.3f}, {s * 1.135f, 1.95f, bz}, cargo);
        // The inner sheet spans x 1.098 to 1.110 and the outer wall starts at 1.115, so a 5 mm gap
        // keeps their faces from coinciding.
        box(root, {0.012f, 2.1f, 4.24f}, {s * 1.104f, 2.0f, bz}, inner);
    }
    box(root, {2.31f, 0.04f, 4.3f}, {0, 3.1f, bz}, cargo);
    box(root, {2.31f, 2.34f, 0.04f}, {0, 1.95f, -7.32f}, cargo);
    // The slab's top is 0.865 + 0.085 = 0.95, the floor height FY that the doors and the gate are
    // placed by. The sheet laid on it sinks 4 mm in and rises to 0.966, so the two top faces do
    // not flicker against each other.
    box(root, {2.29f, 0.17f, 4.3f}, {0, 0.865f, bz}, chassis);
    box(root, {2.21f, 0.02f, 4.25f}, {0, 0.956f, bz}, M("floor"));
    for (float s : SIDES) {
        box(root, {0.07f, 2.36f, 0.07f}, {s * 1.145f, 1.95f, -7.312f}, alu);
        box(root, {0.07f, 0.07f, 4.32f}, {s * 1.145f, 3.108f, bz}, alu);
        box(root, {0.075f, 0.1f, 4.32f}, {s * 1.151f, 0.81f, bz}, alu);
        box(root, {0.09f, 2.3f, 0.11f}, {s * 1.14f, 1.95f, -11.545f}, alu);
        for (float y : {1.8f, 2.5f}) box(root, {0.012f, 0.05f, 4.2f}, {s * 1.096f, y, bz}, alu);
        // The seams stand 1.075 m apart, a quarter of the 4.3 m wall, and so divide each side into
        // four equal panels.
        for (float z : {-8.375f, -9.45f, -10.525f})
            box(root, {0.008f, 2.22f, 0.03f}, {s * 1.158f, 1.95f, z}, M("seam"));
    }
    box(root, {2.33f, 0.1f, 0.11f}, {0, 3.1f, -11.545f}, alu);
    box(root, {2.33f, 0.07f, 0.07f}, {0, 3.108f, -7.312f}, alu);

    // Sides and livery. A side label turned +-pi/2 faces outward: on the left it reads from
    // the cab toward the rear, on the right from the rear toward the cab.
    for (float s : SIDES) {
        // The side is layered outward by millimetres: the wall ends at x 1.155, the stripes at
        // 1.162, and the dirt quad lies at 1.164. Anything added here needs its own depth or it
        // will fight with a neighbour.
        box(root, {0.006f, 0.11f, 4.2f}, {s * 1.159f, 1.22f, bz}, M("stripe_r"));
        box(root, {0.006f, 0.04f, 4.2f}, {s * 1.159f, 1.35f, bz}, M("stripe_g"));
        label(world, root, "КРОТОВОЗ", 170, 0.0021f, hex("#2f5a4e"), {s * 1.162f, 2.37f, bz},
              s * engine::pi<float> / 2);
        label(world, root, "валморы без лишних вопросов", 80, 0.0021f, hex("#a32a20"),
              {s * 1.162f, 1.97f, bz}, s * engine::pi<float> / 2);
        label(world, root, "8-800-555-КРОТ · круглосуточно", 56, 0.0021f, hex("#333333"),
              {s * 1.162f, 1.61f, bz}, s * engine::pi<float> / 2);
        quad(root, 4.3f, 0.85f, {s * 1.164f, 1.2f, bz}, dirt, {0, s * engine::pi<float> / 2, 0});
        for (float z : {-11.0f, -9.5f, -8.0f})
            lamp(store, root, "marker", {0.025f, 0.035f, 0.07f}, {s * 1.17f, 0.84f, z}, AMBER);
        lamp(store, root, "marker", {0.06f, 0.04f, 0.03f}, {s * 1.08f, 3.14f, -7.29f}, AMBER);
        for (float y : {0.5f, 0.66f}) box(root, {0.03f, 0.06f, 1.0f}, {s * 1.08f, y, -8.25f}, alu);
        for (float z : {-7.8f, -8.7f})
            box(root, {0.2f, 0.04f, 0.04f}, {s * 0.98f, 0.6f, z}, chassis);
    }

    // Roof deflector and the cab shell.
    const auto cab = M("cab"), glass = M("glass");
    // The points are (z, y) pairs in the counter-clockwise order prism needs. The slope climbs
    // from y 2.3 at z -6.29 to 3.05 at z -7.3, where it meets the front of the cargo box, whose
    // top is at 3.12.
    prism(root, {{-6.29f, 2.3f}, {-7.21f, 3.04f}, {-7.3f, 3.05f}, {-7.3f, 2.26f}}, 0.86f, cab);
    // Thin cheeks straddle the deflector's edge at x 0.86, reaching from 0.853 to 0.877.
    for (float s : SIDES)
        prism(root, {{-6.29f, 2.3f}, {-7.21f, 3.04f}, {-7.27f, 3.04f}, {-6.42f, 2.3f}}, 0.012f,
              plastic, s * 0.865f);
    LoftSpec body;
    body.keys = cab_keys();
    // The arch is centred on the front wheels with radius 0.46, the inner radius of the plastic
    // flare added with the cab sides; the two have to change together.
    body.arches = {{FA_Z, WR, 0.46f}};
    body.step = 0.05f;
    body.ring = 18;
    body.glass = GlassZones{-7.15f, -5.41f, -6.03f, -5.39f, 0.8f};
    LoftResult shell = Loft::build(body);
    // The "cab_" prefix matters: merge_static leaves such names alone, so the shell, its inside,
    // the glass and the lining survive as nodes of their own that can be found by name.
    auto* out = root.make_child<ModelNode>("cab_body", shell.body);
    out->set_surface_material(0, M("cab_out"));
    out->set_surface_material(1, M("cab_out"));
    // The shell's inside, seen through the windows and the open doors: the same mesh drawn
    // from behind only.
    auto* back = root.make_child<ModelNode>("cab_body_in", shell.body);
    back->set_surface_material(0, M("cab_in"));
    back->set_surface_material(1, M("cab_in"));
    // The loft may return no glass mesh, and then there is no cab_glass node.
    if (shell.glass) {
        auto* g = root.make_child<ModelNode>("cab_glass", shell.glass);
        g->set_surface_material(0, glass);
        g->set_cast_shadow(false);
    }
    LoftSpec lining;
    // The lining is a second loft of the same sections, inset by 0.045. It sets no arches, and its
    // glass zones differ slightly from the shell's.
    lining.keys = cab_keys(0.045f);
    lining.step = 0.06f;
    lining.ring = 18;
    lining.glass = GlassZones{-7.15f, -5.41f, -6.07f, -5.37f, 0.84f};
    // Just the body of this loft is kept; the panes come from the outer shell, so they are not
    // drawn twice.
    auto* lin = root.make_child<ModelNode>("cab_lining", Loft::build(lining).body);
    lin->set_surface_material(0, M("lining"));
    lin->set_surface_material(1, M("lining"));
    for (float s : SIDES) box(root, {0.03f, 0.025f, 1.72f}, {s * 0.99f, 1.51f, -6.27f}, rubber);

    // Wipers, tilted with the windscreen.
    const V wipers[] = {{-0.62f, 1.53f, -5.37f}, {0.06f, 1.53f, -5.37f}};
    for (int i = 0; i < 2; ++i) {
        Node3D* pv = root.make_child<Node3D>("wiper_" + std::to_string(i));
        pv->set_position(wipers[i]);
        pv->set_rotation_euler({-0.7211f, 0, 0});
        cyl(*pv, 0.022f, 0.022f, 0.03f, {0, 0, 0}, plastic, {engine::pi<float> / 2, 0, 0}, 10);
        // The tilt stays on the pivot and the arm hangs from a child, so turning sweep about its
        // own z moves the arm within the tilted plane. The 0.6 m arm is centred at x 0.3, which
        // puts its inner end at the hub.
        Node3D* sweep = pv->make_child<Node3D>("sweep");
        box(*sweep, {0.6f, 0.014f, 0.014f}, {0.3f, 0.02f, 0.012f}, plastic, {0, 0, 0.1f});
        box(*sweep, {0.56f, 0.01f, 0.025f}, {0.31f, 0.035f, 0.022f}, rubber, {0, 0, 0.1f});
    }

    // Cab sides.
    for (float s : SIDES) {
        // These uprights at z -7.09 and -5.99 and the 1.1 m strip below, centred on their midpoint
        // -6.54, draw one outline; move them together.
        for (float z : {-7.09f, -5.99f})
            box(root, {0.012f, 0.84f, 0.008f}, {s * 0.996f, 1.08f, z}, M("seam_dark"));
        box(root, {0.012f, 0.008f, 1.1f}, {s * 0.99f, 0.67f, -6.54f}, M("seam_dark"));
        box(root, {0.035f, 0.035f, 0.17f}, {s * 1.01f, 1.36f, -6.93f}, chrome);
        box(root, {0.02f, 0.06f, 0.2f}, {s * 1.0f, 1.36f, -6.93f}, plastic);
        cyl(root, 0.012f, 0.012f, 0.02f, {s * 1.012f, 1.36f, -6.8f}, chrome,
            {0, 0, engine::pi<float> / 2}, 8);
        label(world, root, "ГАЗель", 64, 0.0016f, rgb(0.92f, 0.92f, 0.92f),
              {s * 1.004f, 1.2f, -5.62f}, s * engine::pi<float> / 2);
        // Turns compose as Ry * Rx * Rz, so the small z angle tilts the patch in its own plane
        // first and the yaw then lays it against the cab side.
        quad(root, 0.22f, 0.09f, {s * 1.005f, 0.74f, -6.32f}, M("rust"),
             {0, s * engine::pi<float> / 2, 0.1f});
        quad(root, 0.12f, 0.07f, {s * 1.0f, 0.8f, -5.97f}, M("rust"),
             {0, s * engine::pi<float> / 2, -0.3f});
        // The sector starts and stops 0.1 rad short of the horizontal, passing over the top of the
        // wheel. Its inner radius 0.46 leaves 0.11 m of clearance around the 0.35 m wheel.
        prism(root, arc_prof(FA_Z, WR, 0.46f, 0.53f, 0.1f, engine::pi<float> - 0.1f), 0.035f,
              plastic, s * 0.985f);
        box(root, {0.2f, 0.04f, 0.52f}, {s * 0.93f, 0.5f, -6.65f}, plastic);
        box(root, {0.18f, 0.012f, 0.48f}, {s * 0.93f, 0.522f, -6.65f}, M("step_alu"));
    }

    // Front end.
    box(root, {0.9f, 0.26f, 0.03f}, {0, 0.99f, -4.608f}, plastic);
    for (float y : {0.9f, 0.96f, 1.02f, 1.08f})
        box(root, {0.84f, 0.022f, 0.03f}, {0, y, -4.59f}, chrome);
    for (float s : SIDES) box(root, {0.025f, 0.28f, 0.035f}, {s * 0.45f, 0.99f, -4.59f}, chrome);
    box(root, {0.92f, 0.025f, 0.035f}, {0, 1.125f, -4.59f}, chrome);
    // A cylinder stands along y, so the quarter turn about x makes it face forward. The x scale
    // then gives an oval 0.21 m wide and 0.14 m high; its face is at z -4.558, and the label sits
    // 2 mm ahead of it.
    cyl(root, 0.07f, 0.07f, 0.02f, {0, 1.0f, -4.568f}, chrome, {engine::pi<float> / 2, 0, 0}, 20)
        ->set_scale({1.5f, 1, 1});
    label(world, root, "ГАЗ", 40, 0.0013f, hex("#1d3550"), {0, 1.0f, -4.556f});
    for (float s : SIDES) {
        box(root, {0.36f, 0.19f, 0.05f}, {s * 0.665f, 1.0f, -4.62f}, plastic);
        for (float x : {0.585f, 0.745f})
            cyl(root, 0.062f, 0.062f, 0.02f, {s * x, 1.0f, -4.594f}, chrome,
                {engine::pi<float> / 2, 0, 0}, 18);
        lamp(store, root, "head", {0.34f, 0.17f, 0.012f}, {s * 0.665f, 1.0f, -4.58f},
             {1.0f, 0.97f, 0.88f});
        // Since +x is the truck's left, s = -1 is the right side. The front, side and rear
        // indicators share one kind per side, so a side can be addressed as a group.
        const char* blink = s < 0 ? "blinkR" : "blinkL";
        // The yaw follows the sign of s, so both lamps turn outward around the corners of the
        // front.
        lamp(store, root, blink, {0.1f, 0.17f, 0.04f}, {s * 0.885f, 1.0f, -4.63f}, AMBER,
             {0, s * 0.35f, 0});
        lamp(store, root, blink, {0.02f, 0.03f, 0.07f}, {s * 0.99f, 0.98f, -5.17f}, AMBER);
    }
    // The bumper section is also listed counter-clockwise in (z, y): along the bottom, up the
    // rounded front, then back along the top.
    prism(root,
          {{-4.7f, 0.49f},
           {-4.49f, 0.49f},
           {-4.42f, 0.55f},
           {-4.41f, 0.71f},
           {-4.47f, 0.77f},
           {-4.7f, 0.77f}},
          0.96f, plastic);
    for (float s : SIDES) {
        box(root, {0.08f, 0.27f, 0.36f}, {s * 0.99f, 0.63f, -4.67f}, plastic, {0, 0.45f * s, 0});
        cyl(root, 0.055f, 0.055f, 0.03f, {s * 0.7f, 0.63f, -4.42f}, chrome,
            {engine::pi<float> / 2, 0, 0}, 16);
        lamp(store, root, "fog", {0.08f, 0.08f, 0.012f}, {s * 0.7f, 0.63f, -4.403f},
             {1.0f, 0.95f, 0.75f});
    }
    box(root, {1.6f, 0.02f, 0.02f}, {0, 0.765f, -4.465f}, chrome);
    // The torus is the mesh's single surface, which is what merge_static requires of a mesh it
    // takes.
    auto tow = std::make_shared<render::MeshData>();
    tow->surfaces.push_back(render::make_torus(0.035f, 0.01f, 24, 8));
    mesh(root, tow, {0.3f, 0.52f, -4.38f}, chassis)
        ->set_rotation_euler({0, 0, engine::pi<float> / 2});
    box(root, {0.54f, 0.12f, 0.012f}, {0, 0.63f, -4.405f}, M("plate"));
    label(world, root, "А 001 КР 77", 64, 0.0013f, rgb(0.05f, 0.05f, 0.05f), {0, 0.63f, -4.397f});

    // Mirrors, aerial and the cab's dirt.
    for (float s : SIDES) {
        // The lower and upper arms tilt by opposite angles, so they converge toward the mirror
        // housing; the factor s keeps that true on both sides.
        box(root, {0.24f, 0.025f, 0.025f}, {s * 1.08f, 1.66f, -5.55f}, plastic, {0, 0, 0.25f * s});
        box(root, {0.24f, 0.025f, 0.025f}, {s * 1.08f, 1.8f, -5.55f}, plastic, {0, 0, -0.25f * s});
        box(root, {0.06f, 0.34f, 0.19f}, {s * 1.19f, 1.72f, -5.55f}, plastic);
        // The housing's rear face is at z -5.645, and the 4 mm glass lies against it, facing back.
        box(root, {0.05f, 0.3f, 0.004f}, {s * 1.19f, 1.72f, -5.647f}, M("mirror"));
    }
    box(root, {0.01f, 0.8f, 0.01f}, {-0.98f, 2.3f, -6.02f}, plastic, {-0.35f, 0, 0.05f});
    for (float s : SIDES)
        quad(root, 2.4f, 0.42f, {s * 1.012f, 0.83f, -6.02f}, dirt,
             {0, s * engine::pi<float> / 2, 0});

    // Chassis and running gear.
    for (float s : SIDES) box(root, {0.07f, 0.18f, 6.68f}, {s * 0.45f, 0.7f, -8.26f}, chassis);
    for (float z : {-11.45f, -9.55f, -8.35f, -7.8f, -4.95f})
        box(root, {0.9f, 0.08f, 0.07f}, {0, 0.7f, z}, chassis);
    box(root, {2.15f, 0.12f, 0.08f}, {0, 0.75f, -11.54f}, chassis);
    // A roll of a quarter turn about z lays this cylinder across the truck, while the thick one
    // after it is turned about x and lies along the truck. Both sit at WR, the height of the wheel
    // centres.
    cyl(root, 0.06f, 0.06f, 1.5f, {0, WR, RA_Z}, chassis, {0, 0, engine::pi<float> / 2}, 10);
    cyl(root, 0.16f, 0.16f, 0.22f, {0, WR, RA_Z}, chassis, {engine::pi<float> / 2, 0, 0}, 14);
    cyl(root, 0.06f, 0.06f, 1.75f, {0, WR, FA_Z}, chassis, {0, 0, engine::pi<float> / 2}, 10);
    for (float s : SIDES) {
        // The leaves shorten downward, 1.3 to 0.7 m. Their 25 mm pitch against a 22 mm thickness
        // leaves a 3 mm gap between them.
        const float lens[] = {1.3f, 1.0f, 0.7f}, ys[] = {0.57f, 0.545f, 0.52f};
        for (int i = 0; i < 3; ++i)
            box(root, {0.07f, 0.022f, lens[i]}, {s * 0.45f, ys[i], RA_Z}, M("spring"));
    }
    for (float s : SIDES)
        cyl(root, 0.035f, 0.035f, 0.3f, {s * 0.55f, 0.55f, -9.2f}, M("shock"), {0.3f, 0, 0}, 8);
    box(root, {0.3f, 0.3f, 0.8f}, {0.72f, 0.56f, -8.05f}, M("tank"));
    for (float z : {-7.8f, -8.3f}) box(root, {0.32f, 0.32f, 0.03f}, {0.72f, 0.56f, z}, alu);
    cyl(root, 0.03f, 0.03f, 0.3f, {0.95f, 0.72f, -7.85f}, chassis,
        {0, 0, engine::pi<float> / 2 - 0.4f}, 8);
    cyl(root, 0.045f, 0.045f, 0.03f, {1.1f, 0.78f, -7.85f}, chrome, {0, 0, engine::pi<float> / 2},
        12);
    box(root, {0.36f, 0.3f, 0.42f}, {-0.72f, 0.56f, -8.25f}, chassis);
    box(root, {0.3f, 0.04f, 0.38f}, {-0.72f, 0.72f, -8.25f}, M("battery_top"));
    cyl(root, 0.03f, 0.03f, 3.4f, {-0.42f, 0.42f, -8.0f}, M("exhaust"),
        {engine::pi<float> / 2, 0, 0}, 8);
    cyl(root, 0.09f, 0.09f, 0.5f, {-0.42f, 0.44f, -6.6f}, M("exhaust"),
        {engine::pi<float> / 2, 0, 0}, 12);
    cyl(root, 0.034f, 0.034f, 0.12f, {-0.46f, 0.41f, -9.72f}, M("exhaust"),
        {engine::pi<float> / 2, 0.35f, 0}, 8);
    // This node has no mesh; it marks a point near the end of the tailpipe for code that looks it
    // up by name.
    root.make_child<Node3D>("exhaust_tip")->set_position({-0.5f, 0.4f, -9.75f});

    // Rear end.
    for (float s : SIDES) {
        // The outer radius puts the top of the guard at 0.35 + 0.43 = 0.78, exactly the underside
        // of the cargo floor slab; a larger one would cut into it. Its width, x 0.53 to 1.07,
        // covers both wheels of the pair.
        prism(root, arc_prof(RA_Z, WR, 0.4f, 0.43f, 0.15f, engine::pi<float> - 0.15f), 0.27f,
              plastic, s * 0.8f);
        box(root, {0.52f, 0.42f, 0.012f}, {s * 0.8f, 0.34f, -9.47f}, rubber, {0.06f, 0, 0});
        label(world, root, "ГАЗ", 60, 0.0016f, rgb(0.75f, 0.75f, 0.75f), {s * 0.8f, 0.3f, -9.48f},
              engine::pi<float>);
        box(root, {0.3f, 0.25f, 0.012f}, {s * 0.84f, 0.3f, -5.95f}, rubber);
    }
    for (float s : SIDES) {
        box(root, {0.44f, 0.15f, 0.07f}, {s * 0.84f, 0.75f, -11.56f}, plastic);
        // The rear lamps are centred on RZ, so their faces at -11.61 stand 15 mm behind the
        // housing, which ends at -11.595.
        lamp(store, root, "brake", {0.14f, 0.11f, 0.02f}, {s * 0.7f, 0.75f, RZ}, RED);
        lamp(store, root, s < 0 ? "blinkR" : "blinkL", {0.1f, 0.11f, 0.02f}, {s * 0.84f, 0.75f, RZ},
             AMBER);
        lamp(store, root, "rev", {0.1f, 0.11f, 0.02f}, {s * 0.97f, 0.75f, RZ}, {1, 1, 1});
        lamp(store, root, "tail", {0.08f, 0.05f, 0.03f}, {s * 1.1f, 3.04f, -11.61f}, RED);
        box(root, {0.08f, 0.04f, 0.01f}, {s * 0.7f, 0.66f, -11.605f}, M("refl"));
    }
    box(root, {1.9f, 0.08f, 0.2f}, {0, 0.47f, -11.48f}, chassis);
    box(root, {1.8f, 0.012f, 0.18f}, {0, 0.515f, -11.48f}, M("step_alu"));
    box(root, {0.54f, 0.12f, 0.012f}, {0, 0.62f, -11.58f}, M("plate"));
    // Label text shows from the front alone and faces +z, so the half turn makes it readable from
    // behind. It lies 2 mm beyond the plate's face at z -11.586.
    label(world, root, "А 001 КР 77", 64, 0.0013f, rgb(0.05f, 0.05f, 0.05f), {0, 0.62f, -11.588f},
          engine::pi<float>);
    // The light above the plate belongs to the "tail" kind despite its near-white colour. With it
    // the lamp calls in this function come to LAMP_COUNT: 8 marker, 2 head, 6 blink, 2 fog, 2
    // brake, 2 rev and 3 tail make 25.
    lamp(store, root, "tail", {0.1f, 0.02f, 0.03f}, {0, 0.695f, -11.58f}, {1.0f, 0.96f, 0.85f});

    // Wheels, doors, the cab interior, the spare and the mirror's crack.
    wheel(store, root, "wheel_FL", {0.86f, WR, FA_Z}, {0.0f});
    wheel(store, root, "wheel_FR", {-0.86f, WR, FA_Z}, {0.0f});
    // The two offsets make a dual wheel: around x 0.78 the tyres centre on 0.665 and 0.895.
    wheel(store, root, "wheel_RL", {0.78f, WR, RA_Z}, {-0.115f, 0.115f});
    wheel(store, root, "wheel_RR", {-0.78f, WR, RA_Z}, {-0.115f, 0.115f});
    rear_door(store, world, root, -1);
    rear_door(store, world, root, 1);
    ramp(store, root);
    // The doors receive the same paint and glass materials as the shell, so they match the body
    // around them.
    cab_doors(store, root, cab, glass);
    CabinModel::build(store, world, root);
    Node3D* spare = wheel(store, root, "spare", {0, 0.42f, -10.85f}, {0.0f});
    // A wheel's axle lies along x, so this quarter turn about z points it upward and the spare
    // lies flat under the frame.
    spare->set_rotation_euler({0, 0, engine::pi<float> / 2});
    // The box helper takes no name, so it is set afterwards. It has to be set before the merge,
    // which spares this node by its name.
    box(root, {0.004f, 0.25f, 0.004f}, {-1.217f, 1.72f, -5.65f}, M("crack"), {0.5f, 0, 0})
        ->set_name("mirror_crack");

    // Meshes cast shadows unless built without (quads, lamps, the glass, the dial faces).
    const int merged = merge_static(root);
    if (merged_away) *merged_away = merged;
    return root_ptr;
}

}  // namespace game
