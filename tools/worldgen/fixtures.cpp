/*
 * Builds the interactive objects of the generated world, from doors and windows to kitchen
 * appliances. A builder collects boxes and cylinders in a MeshAcc around a local origin, hangs
 * that mesh on a node named after the fixture id, and then writes one JSON record that points back
 * at nodes and bodies by name. Three conventions run through it: mesh boxes take a centre and full
 * sizes, colliders take a world centre and half sizes, and interaction areas take two corners
 * local to the mesh node. Parts that the record must address one by one, such as panes, bulbs or
 * levers, get nodes of their own. The builders share no state except the Gen passed in, and
 * fridge() finishes by calling door() for its own door.
 */
#include "fixtures.h"

#include <cmath>

#include "engine/core/math.h"

namespace worldgen::fx {

namespace {

// The interaction area of a mesh node: its own box, a little thicker so that rays meet the
// area before the collider behind it.
void hit_box(Gen& g, const std::string& mesh, const vec3& half, const std::string& owner,
             bool hitbox = false, const vec3& pad = vec3(0.03f)) {
    // The area is centred on the node's origin, so the mesh must be too. With the default pad, a
    // leaf 0.05 thick gets an area from -0.055 to 0.055.
    g.hit(mesh, -half - pad, half + pad, owner, hitbox);
}

// Edges are written unchanged, in whatever space the caller used; faucet(), fridge() and
// wall_panel() all pass world coordinates.
json box_json(const Basin& b) {
    return {{"x0", b.x0}, {"x1", b.x1}, {"y0", b.y0}, {"y1", b.y1}, {"z0", b.z0}, {"z1", b.z1}};
}

}  // namespace

// Two nodes make the swing work: the pivot stands at the foot of the hinge line and carries the
// yaw, and the leaf hangs from it, so turning the pivot alone moves everything. The collider below
// reads d.pivot as a world position, so it has to be one.
void door(Gen& g, const DoorSpec& d) {
    const quat q = yaw_q(d.yaw);
    int pivot = g.node(d.id + "_pivot", d.parent, d.pivot, q);
    MeshAcc leaf;
    // The leaf is drawn 1 cm smaller than the opening, leaving 5 mm of clearance at each edge,
    // while the collider and the interaction area keep the full size.
    leaf.box(vec3(0), vec3(d.w - 0.01f, d.h - 0.01f, d.t), d.leaf_mat);
    // No hole is cut for the glass. The pane is 4 mm thicker than the leaf and so stands 2 mm
    // proud of both faces, which keeps the surfaces from sharing a depth.
    if (d.glass)
        leaf.box(vec3(0, 0.35f, 0), vec3(d.w * 0.55f, d.h * 0.45f, d.t + 0.004f), "glassFrosted");
    for (float side : {-1.0f, 1.0f}) {  // handles on both faces, at the free end
        // The leaf's origin is its centre, so -h / 2 + 1.0 means one metre above the bottom edge.
        // With t = 0.05 the grip lies 0.05 to 0.07 from the mid-plane.
        leaf.box(vec3(d.w / 2 - 0.09f, -d.h / 2 + 1.0f, side * (d.t / 2 + 0.035f)),
                 vec3(0.12f, 0.02f, 0.02f), "brass");
        // The neck starts exactly on the leaf's face and runs 3 cm out, 5 mm into the grip, so the
        // two join for any thickness.
        leaf.box(vec3(d.w / 2 - 0.05f, -d.h / 2 + 1.0f, side * (d.t / 2 + 0.015f)),
                 vec3(0.02f, 0.02f, 0.03f), "brass");
    }
    if (d.number_plate) {
        // The plate floats 1.5 mm off the -z face so that it does not flicker against the leaf.
        const float pw = 0.12f, ph = 0.06f, z = -d.t / 2 - 0.0015f, y = -d.h / 2 + 1.6f;
        // The first edge runs from +x to -x because a viewer on the -z side has -x on the right;
        // run the other way, the number would be mirrored and face into the leaf.
        leaf.plate(vec3(pw / 2, y, z), vec3(-pw, 0, 0), vec3(0, ph, 0), "doorNumber");
    }
    const std::string leaf_name = d.id + "_leaf";
    // Half a width and half a height bring the centred leaf's hinge edge and bottom edge onto the
    // pivot.
    g.mesh_node(leaf_name, pivot, vec3(d.w / 2, d.h / 2, 0), QID, leaf);
    const std::string body = "door_" + d.id;
    // The body's rest pose is the pivot's, not the box's centre, so rotating the body swings the
    // box about the hinge just as the pivot node swings the leaf.
    g.col_box(d.pivot + q * vec3(d.w / 2, d.h / 2, 0), vec3(d.w / 2, d.h / 2, d.t / 2), q, d.id,
              body, d.pivot, q);
    hit_box(g, leaf_name, vec3(d.w / 2, d.h / 2, d.t / 2), d.id);
    // The "o" object holds the fixed options; the keys after it are the starting state, a shut and
    // whole door, followed by the names of what moves. The node and body names must match those
    // created above.
    g.fixture(d.id, "Door",
              {{"o",
                {{"max", d.max},
                 {"yaw", d.yaw},
                 {"dir", d.dir},
                 {"breakable", d.breakable},
                 {"metal", d.metal},
                 {"glass", d.glass},
                 {"w", d.w},
                 {"h", d.h},
                 {"t", d.t}}},
               {"angle", 0.0},
               {"target", 0.0},
               {"hp", d.metal ? 30.0 : 12.0},
               {"broken", false},
               {"pivot", nref(d.id + "_pivot")},
               {"leaf", nref(leaf_name)},
               {"body", bref(body)}});
}

// This leaf never turns, so it is placed by its centre rather than by a hinge and its collider
// names no moving body. The thickness is fixed at 0.06, which the 0.03 half sizes below repeat.
void locked_door(Gen& g, const std::string& id, const vec3& center, float yaw, float w, float h,
                 const std::string& joke_key) {
    MeshAcc m;
    m.box(vec3(0), vec3(w - 0.01f, h - 0.01f, 0.06f), "padding");
    for (int i = 0; i < 4; ++i)  // the upholstery's studded diamonds
        for (float side : {-1.0f, 1.0f})
            m.box(vec3(0, -h / 2 + 0.5f + 0.35f * i, side * 0.035f), vec3(0.05f, 0.05f, 0.01f),
                  "brass");
    m.box(vec3(w / 2 - 0.1f, 0.0f, 0.05f), vec3(0.1f, 0.02f, 0.03f), "brass");
    m.box(vec3(w / 2 - 0.1f, 0.0f, -0.05f), vec3(0.1f, 0.02f, 0.03f), "brass");
    // The number sits on the local +z face, the opposite side from the plate in door(), so the yaw
    // must turn +z toward the reader.
    m.box(vec3(0.0f, 0.45f, 0.036f), vec3(0.12f, 0.07f, 0.006f), "brass");  // the flat's number
    const std::string group = id + "_group";
    g.mesh_node(group, -1, center, yaw_q(yaw), m);
    g.col_box(center, vec3(w / 2, h / 2, 0.03f), yaw_q(yaw));
    hit_box(g, group, vec3(w / 2, h / 2, 0.03f), id);
    g.fixture(id, "LockedDoor", {{"group", nref(group)}, {"jokeKey", joke_key}});
}

// Each sash is a pivot at an outer edge of the opening with a frame and a pane under it; one proxy
// and one collider then cover the whole opening.
void sash_window(Gen& g, const std::string& id, float cx, float y0, float w, float h, float z_wall,
                 int normal) {
    // Sashes hinge on the room side of the wall and swing into the room.
    const float z_in = z_wall - 0.06f * float(normal);
    json sashes = json::array();
    for (int side = 0; side < 2; ++side) {
        const float px = side == 0 ? cx - w / 2 : cx + w / 2;
        // Half a turn points the right sash's local +x back at the middle, so the same frame
        // serves both sides. It also flips that sash's local z, which is why its dir has the
        // opposite sign: for normal +1 the left gets 1 and the right -1, and both swing toward
        // world -z.
        const float yaw = side == 0 ? 0.0f : engine::pi<float>;
        // Into the room: toward -z for a front wall (normal +1), +z for a back wall.
        const int dir = (side == 0 ? 1 : -1) * normal;
        const std::string tag = side == 0 ? "L" : "R";
        int pivot = g.node(id + "_sash" + tag, -1, vec3(px, y0, z_in), yaw_q(yaw));
        MeshAcc frame;
        // Each sash covers half the opening, so the two meet at cx. The bars are inset by half
        // their width to keep their outer edges on the sash's outline.
        const float sw = w / 2, bar = 0.05f;
        frame.box(vec3(0, h / 2 - bar / 2, 0), vec3(sw, bar, 0.05f), "frame");
        frame.box(vec3(0, -h / 2 + bar / 2, 0), vec3(sw, bar, 0.05f), "frame");
        frame.box(vec3(-sw / 2 + bar / 2, 0, 0), vec3(bar, h, 0.05f), "frame");
        frame.box(vec3(sw / 2 - bar / 2, 0, 0), vec3(bar, h, 0.05f), "frame");
        frame.box(vec3(0, h * 0.18f, 0), vec3(sw, 0.035f, 0.04f), "frame");
        g.mesh_node(id + "_sash" + tag + "_frame", pivot, vec3(sw / 2, h / 2, 0), QID, frame);
        MeshAcc pane;
        // The pane fills exactly what the bars leave: a sash 0.7 wide with bars of 0.05 gets 0.6
        // of glass. It has its own node so that the record can name it apart from the frame.
        pane.box(vec3(0), vec3(sw - 2 * bar, h - 2 * bar, 0.006f), "glass");
        g.mesh_node(id + "_pane" + tag, pivot, vec3(sw / 2, h / 2, 0), QID, pane);
        sashes.push_back({{"pivot", nref(id + "_sash" + tag)},
                          {"yaw", yaw},
                          {"dir", dir},
                          {"glass", nref(id + "_pane" + tag)}});
    }
    // The aimable proxy stays when the panes are gone, so a broken window can be climbed.
    MeshAcc proxy;
    proxy.box(vec3(0), vec3(w, h, 0.04f), "glass");
    const std::string hit = id + "_hit";
    g.mesh_node(hit, -1, vec3(cx, y0 + h / 2, z_wall), QID, proxy);
    // The depth of 0.14 either way takes in the shut sashes too, whose frames reach 0.085 from the
    // wall's plane on the room side.
    g.hit(hit, vec3(-w / 2, -h / 2, -0.14f), vec3(w / 2, h / 2, 0.14f), id, true);
    // The returned name goes into the record, which is how the fixture finds the collider that
    // closes its opening.
    std::string col = g.col_box(vec3(cx, y0 + h / 2, z_wall), vec3(w / 2, h / 2, 0.03f), QID, id);
    g.fixture(id, "SashWindow",
              {{"o",
                {{"cx", cx},
                 {"y0", y0},
                 {"h", h},
                 {"w", w},
                 {"zWall", z_wall},
                 {"normal", normal},
                 {"breakable", true}}},
               {"hit", nref(hit)},
               {"sashes", sashes},
               {"col", bref(col)}});
}

// The mesh origin is at floor level halfway along, so heights here count up from y. x0 must be
// less than x1, or the length turns negative.
void railing(Gen& g, const std::string& id, float x0, float x1, float y, float h, float z) {
    MeshAcc m;
    const float len = x1 - x0;
    m.box(vec3(0, h - 0.03f, 0), vec3(len, 0.06f, 0.08f), "handrail");
    m.box(vec3(0, 0.08f, 0), vec3(len, 0.04f, 0.04f), "rail");
    // The small tolerance keeps the last bar when rounding pushes it just past the end. A length
    // of 2.4 gives 21 bars, end to end; with 2.5 there are also 21 and the last stands 10 cm short
    // of the end.
    for (float x = -len / 2; x <= len / 2 + 1e-3f; x += 0.12f)
        m.box(vec3(x, h / 2, 0), vec3(0.018f, h, 0.018f), "rail");
    m.box(vec3(0, h * 0.45f, 0.02f), vec3(len, h * 0.7f, 0.01f), "panelWallB");  // the apron
    const std::string name = id + "_rail";
    g.mesh_node(name, -1, vec3((x0 + x1) / 2, y, z), QID, m);
    g.col_box(vec3((x0 + x1) / 2, y + h / 2, z), vec3(len / 2, h / 2, 0.05f), QID, id);
    g.hit(name, vec3(-len / 2, 0, -0.12f), vec3(len / 2, h + 0.05f, 0.12f), id);
    g.fixture(id, "Railing", {{"o", {{"x0", x0}, {"x1", x1}, {"y", y}, {"h", h}, {"z", z}}}});
}

// The origin lies on the wall's surface: the steel plate straddles it by 3 mm each way and the
// knob rises 16 mm along +z. Position and area are relative to the parent, so a button in the lift
// cabin needs no further care when the cabin moves.
void button(Gen& g, const std::string& id, int parent, const vec3& pos, float yaw,
            const std::string& mat) {
    MeshAcc m;
    m.box(vec3(0, 0, 0.008f), vec3(0.05f, 0.05f, 0.016f), mat);
    m.box(vec3(0, 0, 0.0f), vec3(0.09f, 0.09f, 0.006f), "steel");
    const std::string name = id + "_button";
    g.mesh_node(name, parent, pos, yaw_q(yaw), m);
    // The area is wider than the plate and reaches 5 cm out but only 2 cm back, as the button is
    // pressed from the front.
    g.hit(name, vec3(-0.06f, -0.06f, -0.02f), vec3(0.06f, 0.06f, 0.05f), id);
    g.fixture(id, "Button", {{"mesh", nref(name)}});
}

// The given point is on the ceiling and all parts hang below it. A cylinder's position is its
// lower end, so the stem at -0.06 with height 0.06 just touches the ceiling.
int ceiling_lamp(Gen& g, const std::string& id, const vec3& pt) {
    MeshAcc shade;
    shade.cylinder(vec3(0, -0.06f, 0), 0.03f, 0.03f, 0.06f, 8, "whitePlastic");
    shade.cylinder(vec3(0, -0.34f, 0), 0.26f, 0.08f, 0.22f, 16, "lampShade");
    const std::string name = id + "_lamp";
    int n = g.mesh_node(name, -1, pt, QID, shade);
    MeshAcc bulb;
    bulb.cylinder(vec3(0, -0.05f, 0), 0.045f, 0.03f, 0.09f, 10, "bulbOn");
    const std::string bulb_name = id + "_bulb";
    // The bulb is a child of the shade but a separate node, since both the lamp record and the
    // fixture refer to it by name.
    g.mesh_node(bulb_name, n, vec3(0, -0.3f, 0), QID, bulb);
    g.hit(name, vec3(-0.28f, -0.42f, -0.28f), vec3(0.28f, 0.0f, 0.28f), id);
    // A 60 W bulb in a shade open below: the ceiling gets the little that leaks through the top.
    int lamp = g.lamp(pt + vec3(0, -0.35f, 0), "#ffd9a0", 7.0f, 7.0f, true, {bulb_name}, 0.0f,
                      {.radius = 0.3f, .upward = 0.35f});
    g.fixture(id, "CeilingLamp",
              {{"bulbs", json::array({nref(bulb_name)})},
               {"hit", nref(name)},
               {"lamp", {{"lamp", lamp}}}});
    return lamp;
}

void hook(Gen& g, const std::string& id, int index, const vec3& pt, float ry) {
    MeshAcc m;
    m.box(vec3(0, 0, 0.015f), vec3(0.012f, 0.012f, 0.03f), "brass");
    m.box(vec3(0, 0.008f, 0.028f), vec3(0.012f, 0.02f, 0.008f), "brass");
    const std::string name = id + "_hook";
    g.mesh_node(name, -1, pt, yaw_q(ry), m);
    // The area is far larger than the peg, 0.6 wide and reaching 0.35 below it, so that aiming at
    // the wall around the hook is enough.
    g.hit(name, vec3(-0.3f, -0.35f, -0.02f), vec3(0.3f, 0.1f, 0.16f), id);
    g.fixture(id, "Hook",
              {{"o", {{"x", pt.x}, {"y", pt.y}, {"z", pt.z}, {"ry", ry}}}, {"index", index}});
}

// There is no yaw: the arms always point to -x, so the mount suits a wall on its +x side.
void tv_mount(Gen& g, const std::string& id, const vec3& pt) {
    MeshAcc m;  // a wall bracket facing -x
    m.box(vec3(0.02f, 0, 0), vec3(0.04f, 0.3f, 0.4f), "darkMetal");
    m.box(vec3(-0.04f, 0.08f, 0), vec3(0.1f, 0.04f, 0.3f), "darkMetal");
    m.box(vec3(-0.04f, -0.08f, 0), vec3(0.1f, 0.04f, 0.3f), "darkMetal");
    const std::string name = id + "_mount";
    g.mesh_node(name, -1, pt, QID, m);
    g.hit(name, vec3(-0.2f, -0.4f, -0.6f), vec3(0.05f, 0.4f, 0.6f), id);
    g.fixture(id, "TVMount", {{"o", {{"x", pt.x}, {"y", pt.y}, {"z", pt.z}}}});
}

// The point c is the centre of the back face, and the depth grows from it along local +z.
void mailboxes(Gen& g, const std::string& id, const vec3& c, float yaw) {
    MeshAcc m;
    const float W = 1.2f, H = 0.8f, D = 0.22f;
    m.box(vec3(0, 0, D / 2), vec3(W, H, D), "mailbox");
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 5; ++k) {
            // Fifteen doors, five across and three up. The middle column, k = 2, lands at x = 0; a
            // pitch of 0.24 with doors of 0.2 leaves 4 cm between them.
            vec3 p(-W / 2 + 0.12f + 0.24f * k, -H / 2 + 0.15f + 0.26f * r, D + 0.004f);
            m.box(p, vec3(0.2f, 0.2f, 0.008f), "containerGreen");
            m.box(p + vec3(0, 0.05f, 0.006f), vec3(0.1f, 0.012f, 0.006f), "black");
            m.box(p + vec3(0.07f, -0.04f, 0.008f), vec3(0.02f, 0.03f, 0.01f), "brass");
        }
    const std::string name = id + "_group";
    g.mesh_node(name, -1, c, yaw_q(yaw), m);
    // The collider wants a world centre, so the half depth from the back face has to be turned by
    // the yaw first. The area below is local to the node and needs no turning.
    g.col_box(c + yaw_q(yaw) * vec3(0, 0, D / 2), vec3(W / 2, H / 2, D / 2), yaw_q(yaw));
    g.hit(name, vec3(-W / 2, -H / 2, 0), vec3(W / 2, H / 2, D + 0.04f), id);
    g.fixture(id, "Mailboxes", {{"group", nref(name)}});
}

void trash_bin(Gen& g, const std::string& id, const vec3& base, float yaw, int left) {
    MeshAcc m;
    const float W = 1.1f, H = 1.2f, D = 0.9f;
    // The body is raised 0.1 to stand on the wheels, which fill the height from 0 to 0.1.
    m.box(vec3(0, H / 2 + 0.1f, 0), vec3(W, H, D), "containerGreen");
    m.box(vec3(0, H + 0.14f, 0), vec3(W + 0.06f, 0.06f, D + 0.06f), "darkMetal");
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            m.cylinder(vec3(sx * (W / 2 - 0.1f), 0.0f, sz * (D / 2 - 0.1f)), 0.08f, 0.08f, 0.1f, 10,
                       "rubber");
    const std::string name = id + "_group";
    g.mesh_node(name, -1, base, yaw_q(yaw), m);
    // The box runs from the ground to 1.4, covering wheels, body and lid in one piece.
    g.col_box(base + vec3(0, (H + 0.2f) / 2, 0), vec3(W / 2, (H + 0.2f) / 2, D / 2), yaw_q(yaw),
              id);
    g.hit(name, vec3(-W / 2 - 0.03f, 0.1f, -D / 2 - 0.03f),
          vec3(W / 2 + 0.03f, H + 0.2f, D / 2 + 0.03f), id);
    g.obstacle(base.x - W / 2, base.z - D / 2, base.x + W / 2, base.z + D / 2, H + 0.2f);
    g.fixture(id, "TrashBin", {{"group", nref(name)}, {"left", left}});
}

void mirror(Gen& g, const std::string& id, const vec3& c, float yaw, float w, float h) {
    MeshAcc frame;
    frame.box(vec3(0, 0, 0.01f), vec3(w + 0.06f, h + 0.06f, 0.02f), "whitePlastic");
    const std::string group = id + "_group";
    int n = g.mesh_node(group, -1, c, yaw_q(yaw), frame);
    MeshAcc glass;
    glass.box(vec3(0), vec3(w, h, 0.006f), "chrome");
    const std::string refl = id + "_glass";
    // The glass spans 0.021 to 0.027 from the wall and the frame ends at 0.02, so the glass stays
    // 1 mm in front.
    g.mesh_node(refl, n, vec3(0, 0, 0.024f), QID, glass);
    g.hit(refl, vec3(-w / 2, -h / 2, -0.02f), vec3(w / 2, h / 2, 0.04f), id);
    g.fixture(id, "Mirror",
              {{"o", {{"w", w}, {"h", h}}}, {"group", nref(group)}, {"reflector", nref(refl)}});
}

// The tip is the spout's mouth and everything else is placed from it. Without a yaw, the spout
// reaches back 7 cm toward -z, so the wall must be on that side. Basin, kind, fill time and room
// go into the record as given.
void faucet(Gen& g, const std::string& id, const std::string& kind, const Basin& b, const vec3& tip,
            float fill_time, const std::string& room) {
    MeshAcc m;
    m.cylinder(vec3(0), 0.025f, 0.025f, 0.05f, 10, "chrome");
    m.box(vec3(0.0f, 0.06f, 0.0f), vec3(0.09f, 0.018f, 0.018f), "chrome");
    const std::string handle = id + "_handle";
    vec3 hp = tip + vec3(0.0f, 0.06f, -0.05f);
    // The handle is apart from the spout because the record names it and the interaction area
    // hangs on it.
    g.mesh_node(handle, -1, hp, QID, m);
    MeshAcc spout;
    spout.beam(vec3(0, 0.06f, -0.07f), vec3(0, 0.06f, 0.0f), 0.025f, "chrome");
    spout.beam(vec3(0, 0.0f, 0.0f), vec3(0, 0.07f, 0.0f), 0.022f, "chrome");
    g.mesh_node(id + "_spout", -1, tip, QID, spout);
    g.hit(handle, vec3(-0.08f, -0.03f, -0.08f), vec3(0.08f, 0.1f, 0.08f), id);
    g.fixture(
        id, "Faucet",
        {{"o", {{"kind", kind}, {"basin", box_json(b)}, {"fillTime", fill_time}, {"room", room}}},
         {"handle", nref(handle)},
         {"tip", v3j(tip)}});
}

void toilet(Gen& g, const std::string& id, const vec3& pos, float yaw) {
    const quat q = yaw_q(yaw);
    MeshAcc m;  // facing local +z
    m.cylinder(vec3(0, 0, 0.05f), 0.14f, 0.17f, 0.38f, 16, "ceramic");
    m.box(vec3(0, 0.41f, 0.08f), vec3(0.38f, 0.04f, 0.44f), "whitePlastic");
    m.box(vec3(0, 0.62f, -0.2f), vec3(0.4f, 0.4f, 0.18f), "ceramic");
    m.box(vec3(0, 0.83f, -0.2f), vec3(0.42f, 0.03f, 0.2f), "ceramic");
    m.box(vec3(0.14f, 0.86f, -0.2f), vec3(0.05f, 0.02f, 0.05f), "chrome");
    const std::string group = id + "_group";
    int n = g.mesh_node(group, -1, pos, q, m);
    MeshAcc water;
    water.cylinder(vec3(0), 0.12f, 0.12f, 0.005f, 14, "water");
    g.mesh_node(id + "_water", n, vec3(0, 0.3f, 0.06f), QID, water);
    // Two boxes, one up to about the seat and one for the cistern, leave the space above the seat
    // free. Their offsets are turned by q so that they follow the yaw, and the record keeps both
    // names.
    std::string col = g.col_box(pos + q * vec3(0, 0.2f, 0.06f), vec3(0.19f, 0.21f, 0.24f), q, id);
    std::string col2 = g.col_box(pos + q * vec3(0, 0.62f, -0.2f), vec3(0.21f, 0.23f, 0.1f), q, id);
    g.hit(group, vec3(-0.22f, 0.0f, -0.32f), vec3(0.22f, 0.9f, 0.32f), id);
    g.fixture(id, "Toilet",
              {{"pos", v3j(pos + vec3(0, 0.35f, 0))},
               {"group", nref(group)},
               {"water", nref(id + "_water")},
               {"col", bref(col)},
               {"col2", bref(col2)}});
}

// The position is the centre of the base on the worktop, so heights count up from there.
void toaster(Gen& g, const std::string& id, const vec3& pos) {
    MeshAcc m;
    m.box(vec3(0, 0.1f, 0), vec3(0.28f, 0.2f, 0.16f), "chrome");
    m.box(vec3(0, 0.205f, -0.035f), vec3(0.2f, 0.01f, 0.03f), "black");
    m.box(vec3(0, 0.205f, 0.035f), vec3(0.2f, 0.01f, 0.03f), "black");
    const std::string group = id + "_group";
    int n = g.mesh_node(group, -1, pos, QID, m);
    MeshAcc lever;
    lever.box(vec3(0), vec3(0.03f, 0.02f, 0.04f), "blackPlastic");
    g.mesh_node(id + "_lever", n, vec3(0.16f, 0.16f, 0.0f), QID, lever);
    MeshAcc led;
    // The light starts out in the unlit material and is its own node, so it can be told apart from
    // the case.
    led.box(vec3(0), vec3(0.012f, 0.012f, 0.006f), "bulbOff");
    g.mesh_node(id + "_led", n, vec3(0.1f, 0.05f, 0.083f), QID, led);
    json toasts = json::array();
    for (int i = 0; i < 2; ++i) {
        MeshAcc t;
        t.box(vec3(0), vec3(0.11f, 0.1f, 0.015f), "toast");
        const std::string tn = id + "_toast" + std::to_string(i + 1);
        // The slices share the slots' z of -0.035 and 0.035. They span 0.17 to 0.27 in height, so
        // 7 cm show above the case's top at 0.2.
        g.mesh_node(tn, n, vec3(0, 0.22f, i == 0 ? -0.035f : 0.035f), QID, t);
        toasts.push_back(nref(tn));
    }
    g.hit(group, vec3(-0.17f, 0, -0.1f), vec3(0.19f, 0.28f, 0.1f), id);
    g.fixture(id, "Toaster",
              {{"pos", v3j(pos + vec3(0, 0.12f, 0))},
               {"group", nref(group)},
               {"lever", nref(id + "_lever")},
               {"led", nref(id + "_led")},
               {"toasts", toasts}});
}

// The point hob is the centre of the top surface, so the parts of the body lie at negative y.
void stove(Gen& g, const std::string& id, const vec3& hob) {
    MeshAcc body;  // hob at the top, oven door facing +z
    const float top = hob.y;
    // The terms with top cancel out, leaving the centre 0.45 below the hob whatever its height.
    // The body is therefore always 0.9 tall, and the hob must be 0.9 above the floor for it to
    // stand there.
    body.box(vec3(0, -top / 2 + 0.0f, 0) + vec3(0, top / 2 - 0.45f, 0), vec3(0.6f, 0.9f, 0.6f),
             "enamel");
    body.box(vec3(0, -0.02f, 0), vec3(0.6f, 0.02f, 0.6f), "black");
    body.box(vec3(0, -0.5f, 0.301f), vec3(0.48f, 0.4f, 0.01f), "darkGlass");
    body.box(vec3(0, -0.26f, 0.32f), vec3(0.4f, 0.02f, 0.03f), "chrome");
    // A cylinder grows along y; the quarter turn about x lays it along +z, so the knobs stick out
    // of the front.
    for (int k = 0; k < 4; ++k)
        body.cylinder(vec3(-0.2f + 0.13f * k, -0.1f, 0.305f), 0.02f, 0.02f, 0.02f, 8,
                      "blackPlastic", glm::angleAxis(engine::pi<float> / 2, vec3(1, 0, 0)));
    const std::string name = id + "_stove";
    int n = g.mesh_node(name, -1, vec3(hob.x, hob.y, hob.z), QID, body);
    json burners = json::array();
    // The first two spots are the back pair, away from the oven door, and get the larger radius of
    // 0.09. The burners in the record keep this order.
    const vec2 spots[4] = {{-0.14f, -0.13f}, {0.14f, -0.13f}, {-0.14f, 0.13f}, {0.14f, 0.13f}};
    for (int i = 0; i < 4; ++i) {
        MeshAcc b;
        b.cylinder(vec3(0), i < 2 ? 0.09f : 0.07f, i < 2 ? 0.09f : 0.07f, 0.012f, 16, "darkMetal");
        const std::string bn = id + "_burner" + std::to_string(i + 1);
        g.mesh_node(bn, n, vec3(spots[i].x, -0.01f, spots[i].y), QID, b);
        burners.push_back(nref(bn));
    }
    g.col_box(vec3(hob.x, (hob.y + hob.y - 0.9f) / 2, hob.z), vec3(0.3f, 0.45f, 0.3f));
    // The front edge is at 0.34 rather than 0.32 to take in the oven handle, which reaches 0.335.
    g.hit(name, vec3(-0.32f, -0.9f, -0.32f), vec3(0.32f, 0.05f, 0.34f), id);
    g.fixture(id, "Stove", {{"pos", v3j(hob)}, {"burners", burners}});
}

// The cabinet is a hollow shell with its front at z1 left open for the door. It always stands on
// the flat's floor level.
void fridge(Gen& g, const std::string& id, const std::string& door_id, float x0, float x1, float z0,
            float z1) {
    const float y0 = L::APT_Y, H = 1.8f, wall = 0.05f;
    MeshAcc m;
    const vec3 c((x0 + x1) / 2, y0, (z0 + z1) / 2);
    const float W = x1 - x0, D = z1 - z0;
    // Parts are given in world coordinates: the mesh subtracts c because its node sits there,
    // while the collider uses the position as it is. One collider per wall, instead of one for the
    // whole, keeps the inside open.
    auto part = [&](const vec3& pc, const vec3& size, const std::string& mat) {
        m.box(pc - c, size, mat);
        g.col_box(pc, size * 0.5f);
    };
    part(vec3(x0 + wall / 2, y0 + H / 2, c.z), vec3(wall, H, D), "enamel");
    part(vec3(x1 - wall / 2, y0 + H / 2, c.z), vec3(wall, H, D), "enamel");
    part(vec3(c.x, y0 + H / 2, z0 + wall / 2), vec3(W, H, wall), "enamel");
    part(vec3(c.x, y0 + H - wall / 2, c.z), vec3(W, wall, D), "enamel");
    part(vec3(c.x, y0 + 0.05f, c.z), vec3(W, 0.1f, D), "enamel");
    part(vec3(c.x, y0 + 1.25f, c.z), vec3(W - 2 * wall, 0.03f, D - wall),
         "whitePlastic");  // freezer floor
    m.box(vec3(c.x, y0 + 0.75f, c.z) - c, vec3(W - 2 * wall, 0.01f, D - wall), "glass");  // a shelf
    const std::string name = id + "_body";
    g.mesh_node(name, -1, c, QID, m);
    // The inner space runs from the top of the bottom panel to just under the freezer floor, whose
    // underside is at 1.235, so the freezer is left out.
    const Basin box{x0 + wall, x1 - wall, y0 + 0.1f, y0 + 1.22f, z0 + wall, z1};
    g.fixture(id, "Fridge",
              {{"pos", v3j(vec3(c.x, y0 + 0.9f, c.z))},
               {"box", box_json(box)},
               {"door", {{"ref", door_id}}}});
    // The door hinges on the west edge of the front and swings out toward +z.
    DoorSpec d;
    d.id = door_id;
    // With half a thickness of 0.025, an offset of 0.03 leaves 5 mm between the shut door and the
    // cabinet. The door starts 0.1 up and ends level with the top at 1.8.
    d.pivot = vec3(x0, y0 + 0.1f, z1 + 0.03f);
    d.yaw = 0.0f;
    d.dir = -1;
    d.max = 1.9f;
    d.w = W;
    d.h = H - 0.1f;
    d.t = 0.05f;
    d.breakable = false;
    d.metal = true;
    d.leaf_mat = "enamel";
    door(g, d);
}

// The point is on the ceiling; the case fills the 4 cm below it and the light sits on its
// underside.
void smoke_detector(Gen& g, const std::string& id, const vec3& pos) {
    MeshAcc m;
    m.cylinder(vec3(0, -0.04f, 0), 0.06f, 0.055f, 0.04f, 16, "whitePlastic");
    const std::string name = id + "_body";
    int n = g.mesh_node(name, -1, pos, QID, m);
    MeshAcc led;
    led.box(vec3(0), vec3(0.01f, 0.006f, 0.01f), "ledGreen");
    g.mesh_node(id + "_led", n, vec3(0.03f, -0.043f, 0), QID, led);
    g.fixture(id, "SmokeDetector",
              {{"pos", v3j(pos + vec3(0, -0.03f, 0))}, {"led", nref(id + "_led")}});
}

void wall_panel(Gen& g, const std::string& id, const Basin& b) {
    MeshAcc m;
    const vec3 c((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, (b.z0 + b.z1) / 2);
    const vec3 size(b.x1 - b.x0, b.y1 - b.y0, b.z1 - b.z0);
    // The faces go in the order -x, +x, -y, +y, -z, +z, so the tiles face west and the wardrobe's
    // paper east, matching the wall around the hole that the panel fills.
    m.box6(vec3(0), size,
           {"tileWall", "wpWardrobe", "wallPlaster", "wallPlaster", "wallPlaster", "wallPlaster"});
    const std::string name = id + "_panel";
    g.mesh_node(name, -1, c, QID, m);
    std::string col = g.col_box(c, size * 0.5f, QID, id);
    // The area is widened along x alone, since the panel is reached from its two x faces and its
    // other sides are enclosed by the wall.
    g.hit(name, -size * 0.5f - vec3(0.03f, 0, 0.0f), size * 0.5f + vec3(0.03f, 0, 0.0f), id);
    g.fixture(id, "WallPanel",
              {{"box", box_json(b)},
               {"hp", 6.0},
               {"maxHp", 6.0},
               {"mesh", nref(name)},
               {"collider", bref(col)}});
}

}  // namespace worldgen::fx
