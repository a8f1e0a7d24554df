// The recipes of the prop models, one per item id, built centred on the body's origin and
// within the item's size. An item without a recipe is built from its colliders.
#include "items.h"

#include <cmath>
#include <map>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/math.h"
#include "engine/render/image.h"
#include "model.h"

namespace propgen {

namespace {

// Wraps a drawn picture in the shared handle that Model::mat takes. The image is taken by value
// and moved in, so a temporary or a std::move'd argument hands over its pixels without copying
// them.
engine::render::CpuTextureRef texture(engine::render::Image img) {
    auto t = std::make_shared<engine::render::CpuTexture>();
    t->image = std::move(img);
    return t;
}

// Shapes of the colliders, for items without a recipe of their own.
void from_colliders(const game::ItemDef& d, Model& m, const std::string& mat) {
    auto& b = m.part("body");
    for (const game::ItemCollider& c : d.colliders) {
        // A collider without its own rotation gets the identity quaternion; glm's constructor
        // takes w first, hence 1, 0, 0, 0.
        Place at{c.o, c.rot ? game::MeshBuild::euler(c.rot->x, c.rot->y, c.rot->z)
                            : glm::quat(1, 0, 0, 0)};
        // The order matters only in that box is the fallback: whatever is not a ball, cylinder or
        // capsule is drawn from its half extents.
        if (c.is_ball())
            b.sphere(c.r, at, mat);
        else if (c.is_cylinder())
            b.cylinder(c.r, c.r, c.hh * 2.0f, at, mat);
        else if (c.is_capsule()) {
            // hh is half the straight middle section and leaves out the round ends, so a capsule
            // with hh 0.2 and r 0.1 has a 0.4 cylinder and is 0.6 long overall.
            b.cylinder(c.r, c.r, c.hh * 2.0f, at, mat);
            // The cap offset is turned by the collider's rotation before it is added; a plain y
            // offset would leave the caps off the axis of a tilted capsule.
            b.sphere(c.r, {at.pos + at.rot * glm::vec3(0, c.hh, 0), at.rot}, mat);
            b.sphere(c.r, {at.pos - at.rot * glm::vec3(0, c.hh, 0), at.rot}, mat);
        } else {
            // Colliders hold half extents while the mesh builder takes full sizes, hence the
            // doubling here and in the cylinder heights.
            b.box(c.h * 2.0f, at, mat);
        }
    }
}

// Label text by item id. A box whose id is not listed still builds, with the default word chosen
// in cardboard_box.
const std::map<std::string, std::string> BOX_LABELS = {
    {"box_hall1", "ЗАЛ"},           {"box_hall2", "ЗАЛ\nКНИГИ"}, {"box_kitchen1", "КУХНЯ\nХРУПКОЕ"},
    {"box_kitchen2", "КУХНЯ"},      {"box_ward1", "ГАРДЕРОБ"},   {"box_ward2", "ГАРДЕРОБ"},
    {"box_bath", "ВАННАЯ\nХРУПКОЕ"}};

// Builds any item of kind "box" that has no recipe under its id. Everything below is derived from
// the size, so a new box needs only its definition and, if wanted, an entry in BOX_LABELS.
void cardboard_box(const game::ItemDef& d, Model& m) {
    glm::vec3 s = d.size_or(glm::vec3(0.5f));
    m.mat("cardboard", "#b08a5a", 0.95f);
    m.mat("cardboardDark", "#94704a", 0.95f);
    m.mat("tape", "#d8c58e", 0.45f);
    auto it = BOX_LABELS.find(d.id);
    std::string text = it != BOX_LABELS.end() ? it->second : "КОРОБКА";
    // The picture is 256 by 128, the same 2:1 shape as both label quads below, so the lettering is
    // not stretched. Change the two together.
    m.mat("label", "#ffffff", 0.9f, 0.0f,
          texture(label_image(text, 256, 128, {246, 242, 230, 255}, {30, 30, 34, 255}, 40)));
    auto& b = m.part("box");
    b.box(s, {}, "cardboard");
    // The seam of the top flaps and the tape over it, down the front and the back.
    const float t = 0.004f, tw = 0.06f;
    // The seam strip rests on the top face, from s.y / 2 up to s.y / 2 + t. The tape is centred at
    // the strip's upper surface, so it ends half a thickness above it and covers it. Together they
    // rise 0.006 above the nominal size.
    b.box({0.006f, t, s.z + 0.002f}, {{0, s.y / 2 + t / 2, 0}}, "cardboardDark");
    b.box({tw, t, s.z + 2 * t}, {{0, s.y / 2 + t, 0}}, "tape");
    // The tape's tails hang from the top edge over 35% of the height. They stand t out from the
    // front and back, which is exactly where the top strip of length s.z + 2t ends, so the tape
    // reads as one piece folded over the edge.
    for (float side : {-1.0f, 1.0f})
        b.box({tw, s.y * 0.35f, t}, {{0, s.y / 2 - s.y * 0.175f, side * (s.z / 2 + t / 2)}},
              "tape");
    // The label on the front and on one side.
    float lw = std::min(s.x * 0.62f, 0.34f), lh = lw * 0.5f;
    // The label floats 0.002 in front of the face, since coplanar surfaces would flicker. It sits
    // a little below the middle to clear the tape: on a 0.5 cube the label is 0.31 by 0.155 and
    // ends at y 0.0375, while the tape comes down to 0.075.
    float z = s.z / 2 + 0.002f, ly = -s.y * 0.08f;
    auto& l = m.part("label");
    l.quad({-lw / 2, ly - lh / 2, z}, {lw / 2, ly - lh / 2, z}, {lw / 2, ly + lh / 2, z},
           {-lw / 2, ly + lh / 2, z}, "label");
    float x = s.x / 2 + 0.002f, sw = std::min(s.z * 0.62f, 0.3f), sh = sw * 0.5f;
    // The corners go from +z to -z because that is left to right for someone looking at the +x
    // face. The order runs counterclockwise from outside, as on the front label; reversing it
    // would turn the quad to face into the box.
    l.quad({x, ly - sh / 2, sw / 2}, {x, ly - sh / 2, -sw / 2}, {x, ly + sh / 2, -sw / 2},
           {x, ly + sh / 2, sw / 2}, "label");
}

// Fixed dimensions: the item definition is not read, so a change of size there must be repeated
// here by hand. The front is +z.
void sofa(const game::ItemDef&, Model& m) {
    m.mat("fabric", "#6b4a3a", 1.0f);
    m.mat("fabricCushion", "#7d5846", 1.0f);
    m.mat("wood", "#4a3020", 0.7f);
    auto& b = m.part("frame");
    b.box({2.0f, 0.3f, 0.9f}, {{0, -0.27f, 0}}, "fabric");      // base
    b.box({1.7f, 0.5f, 0.2f}, {{0, 0.13f, -0.35f}}, "fabric");  // back
    for (float x : {-0.9f, 0.9f}) b.box({0.2f, 0.56f, 0.9f}, {{x, -0.14f, 0}}, "fabric");
    for (float x : {-0.9f, 0.9f})
        for (float z : {-0.38f, 0.38f})
            b.cylinder(0.03f, 0.025f, 0.08f, {{x, -0.42f + 0.04f, z}}, "wood");
    auto& c = m.part("cushions");
    for (float x : {-0.41f, 0.41f}) {
        // The seat cushions rest on the base, whose top is at -0.27 + 0.15 = -0.12, the same as
        // -0.04 - 0.08. At 0.8 wide and centred at 0.41 they leave a gap of 0.02 in the middle.
        c.box({0.8f, 0.16f, 0.66f}, {{x, -0.04f, 0.1f}}, "fabricCushion");
        // The negative turn about x tips the top of the cushion towards -z, so it leans on the
        // back.
        c.box({0.78f, 0.42f, 0.14f}, {{x, 0.16f, -0.2f}, rot_x(-0.12f)}, "fabricCushion");
    }
}

void legged_table(const game::ItemDef& d, Model& m, const char* top_hex) {
    m.mat("wood", top_hex, 0.65f);
    m.mat("woodDark", "#5a3a22", 0.7f);
    auto& b = m.part("table");
    for (const game::ItemCollider& c : d.colliders) {
        // Thin pieces are taken for the top and the others for legs or supports. The test is on
        // half the height, so the limit is 0.1 of full thickness: a board 0.04 thick has h.y 0.02
        // and gets the light wood, a leg 0.7 tall has 0.35 and gets the dark.
        bool top = c.h.y < 0.05f;
        b.box(c.h * 2.0f, {c.o}, top ? "wood" : "woodDark");
    }
    if (d.id == "chair") {
        m.mat("seat", "#8a3a2a", 0.9f);
        // The pad is 0.03 thick and centred at 0.015, so its underside lies at y 0, the middle of
        // the chair's height.
        b.box({0.42f, 0.03f, 0.42f}, {{0, 0.015f, 0.01f}}, "seat");
    }
}

void tv(const game::ItemDef&, Model& m) {
    m.mat("tvBody", "#1c1c1e", 0.4f);
    m.mat("screenOff", "#0b0d10", 0.15f, 0.2f);
    m.mat("tvLogo", "#c0c4c8", 0.3f, 0.6f);
    auto& b = m.part("body");
    // The front of this box is at -0.01 + 0.03 = 0.02. The screen below lies at 0.0205, just ahead
    // of it, so moving or thickening the box means moving the screen as well.
    b.box({1.16f, 0.7f, 0.06f}, {{0, 0, -0.01f}}, "tvBody");
    b.box({0.7f, 0.4f, 0.02f}, {{0, 0, -0.05f}}, "tvBody");
    b.box({0.06f, 0.012f, 0.004f}, {{0, -0.335f, 0.021f}}, "tvLogo");
    // The screen: its own flat mesh, 1.12 by 0.64, which the set recognises.
    float z = 0.0205f;
    m.part("screen").quad({-0.56f, -0.32f, z}, {0.56f, -0.32f, z}, {0.56f, 0.32f, z},
                          {-0.56f, 0.32f, z}, "screenOff");
}

void carpet(const game::ItemDef&, Model& m) {
    m.mat("fabricCarpet", "#8a3a2a", 1.0f);
    m.mat("fabricCarpetEdge", "#d9b36a", 1.0f);
    auto& b = m.part("roll");
    // Cylinders are built along y; the quarter turn about z lays the roll along x. With 1.96 for
    // the middle and 0.02 for each end band the roll is 2.0 long.
    b.cylinder(0.15f, 0.15f, 1.96f, {{}, rot_z(engine::pi<float> / 2)}, "fabricCarpet", 24);
    for (float x : {-0.99f, 0.99f}) {
        b.cylinder(0.15f, 0.15f, 0.02f, {{x, 0, 0}, rot_z(engine::pi<float> / 2)},
                   "fabricCarpetEdge", 24);
        // Three rings on each end face suggest the wound layers. They are centred on the outer
        // face at x = ±1.0, so half of each ring's thickness shows; the sign test pushes them
        // outwards on both ends.
        for (float r : {0.04f, 0.08f, 0.12f})
            b.torus(r, 0.006f, {{x + (x > 0 ? 0.01f : -0.01f), 0, 0}, rot_z(engine::pi<float> / 2)},
                    "fabricCarpet", 20, 6);
    }
}

void books(const game::ItemDef& d, Model& m) {
    glm::vec3 s = d.size_or(glm::vec3(0.32f, 0.26f, 0.24f));
    const char* covers[] = {"#7a2a2a", "#2a4a7a", "#3f5a3a", "#b5913e"};
    for (int i = 0; i < 4; ++i) m.mat("cover" + std::to_string(i), covers[i], 0.7f);
    m.mat("pages", "#efe8d6", 0.9f);
    m.mat("twine", "#c9b27a", 1.0f);
    auto& b = m.part("books");
    // Each book gets a quarter of the height and y is the centre of the current one. For a height
    // of 0.26, h is 0.065 and the centres run from -0.0975 to 0.0975.
    float h = s.y / 4, y = -s.y / 2 + h / 2;
    for (int i = 0; i < 4; ++i, y += h) {
        // Width and depth alternate in opposite phase, so the stack looks uneven: even books are
        // 0.92 wide and full depth, odd ones full width and 0.9 deep, as fractions of the size.
        float w = s.x * (0.92f + 0.08f * float(i % 2)),
              dz = s.z * (0.9f + 0.1f * float((i + 1) % 2));
        b.box({w, h * 0.96f, dz}, {{0, y, 0}, rot_y(0.04f * float(i - 2))},
              "cover" + std::to_string(i));
        // The paper block must share the cover's y and turn. It is 0.01 narrower but shifted by
        // 0.006, so it sticks out 0.001 at +x and stays 0.011 inside at -x, which leaves a closed
        // spine there. It also shows by 0.001 at both ends in z.
        b.box({w - 0.01f, h * 0.8f, dz + 0.002f}, {{0.006f, y, 0}, rot_y(0.04f * float(i - 2))},
              "pages");
    }
    // A thin slab through the whole stack. Only its rim, 0.005 beyond the size at top, bottom,
    // front and back, shows, and that looks like a loop of twine.
    b.box({0.012f, s.y + 0.01f, s.z + 0.01f}, {{0, 0, 0}}, "twine");
}

void vase(const game::ItemDef&, Model& m) {
    m.mat("ceramicBlue", "#3a66a8", 0.25f);
    m.mat("ceramicWhite", "#e6e1d4", 0.25f);
    auto& b = m.part("vase");
    // Profile radii from foot to mouth. Five sections need six radii, and neighbours share one, so
    // the wall has no steps.
    const float r[] = {0.07f, 0.1f, 0.095f, 0.06f, 0.04f, 0.055f};
    // y is the lower edge of the current section. Five steps of 0.092 cover -0.23 to 0.23. Only
    // the first section is capped, which closes the foot and leaves the mouth open.
    float y = -0.23f, step = 0.46f / 5;
    for (int i = 0; i < 5; ++i, y += step)
        b.cylinder(r[i], r[i + 1], step, {{0, y + step / 2, 0}},
                   i % 2 ? "ceramicWhite" : "ceramicBlue", 24, i == 0);
}

void flower(const game::ItemDef&, Model& m) {
    m.mat("pot", "#b8743a", 0.8f);
    m.mat("soil", "#4a3a2a", 1.0f);
    m.mat("leaf", "#4d7a32", 0.8f);
    m.mat("blossom", "#d9487a", 0.6f);
    auto& b = m.part("plant");
    b.cylinder(0.1f, 0.13f, 0.28f, {{0, -0.28f, 0}}, "pot");
    b.cylinder(0.12f, 0.12f, 0.01f, {{0, -0.145f, 0}}, "soil");
    b.cylinder(0.012f, 0.012f, 0.3f, {{0, 0.0f, 0}}, "leaf");
    // Six flattened balls 60 degrees apart make the foliage; alternate ones are raised by 0.05, to
    // 0.17, to break up the ring.
    for (int i = 0; i < 6; ++i) {
        float a = float(i) * engine::pi<float> / 3;
        b.sphere(0.1f, {{std::cos(a) * 0.11f, 0.12f + 0.05f * float(i % 2), std::sin(a) * 0.11f}},
                 "leaf", 6, 10, {1.0f, 0.55f, 1.0f});
    }
    for (int i = 0; i < 3; ++i) {
        // 2.1 radians is about 120 degrees, so the three blossoms are spread almost evenly.
        float a = float(i) * 2.1f;
        b.sphere(0.05f, {{std::cos(a) * 0.07f, 0.3f, std::sin(a) * 0.07f}}, "blossom", 6, 10);
    }
}

void lamp(const game::ItemDef&, Model& m) {
    m.mat("brass", "#b5913e", 0.35f, 0.8f);
    m.mat("lampShade", "#d9c79a", 0.9f, 0.0f, nullptr, 1.0f);
    m.mat("bulbOff", "#e8e4da", 0.2f);
    auto& b = m.part("stand");
    b.cylinder(0.16f, 0.15f, 0.04f, {{0, -0.74f, 0}}, "brass", 24);
    b.cylinder(0.015f, 0.015f, 1.2f, {{0, -0.12f, 0}}, "brass");
    // The shade is left uncapped, so the bulb inside it can be seen from below and above. Its
    // lower edge is at 0.62 - 0.14 = 0.48, where the pole ends.
    m.part("shade").cylinder(0.21f, 0.12f, 0.28f, {{0, 0.62f, 0}}, "lampShade", 24, false);
    m.part("bulb").sphere(0.045f, {{0, 0.55f, 0}}, "bulbOff", 8, 12);
}

void painting(const game::ItemDef& d, Model& m) {
    glm::vec3 s = d.size_or(glm::vec3(0.7f, 0.5f, 0.04f));
    // Both paintings share this recipe and the id picks the picture; any other id routed here
    // would get the herring.
    bool bears = d.id == "painting_bears";
    m.mat("frame", "#b5913e", 0.4f, 0.6f);
    // The canvas: a small picture drawn in code (bears in a pine forest, or a herring on
    // a plate).
    engine::render::Image img = engine::render::Image::filled(
        128, 96, bears ? glm::u8vec4(150, 180, 120, 255) : glm::u8vec4(70, 90, 130, 255));
    // Fills an ellipse by testing each pixel of its bounding rectangle. Both radii must be above
    // zero, as they are divisors. Later discs paint over earlier ones, so the order of the calls
    // is the order of the layers.
    auto disc = [&](int cx, int cy, int rx, int ry, glm::u8vec4 c) {
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                float u = float(x - cx) / float(rx), v = float(y - cy) / float(ry);
                if (u * u + v * v <= 1.0f) img.set_pixel(x, y, c);
            }
    };
    if (bears) {
        // A row of six pines, each made of three overlapping ellipses whose half widths grow
        // downwards: 6, 9 and 12. Image rows count from the top.
        for (int x = 8; x < 128; x += 22)
            for (int k = 0; k < 3; ++k) disc(x, 20 + k * 10, 6 + k * 3, 6, {40, 80, 40, 255});
        disc(40, 72, 16, 11, {100, 64, 30, 255});
        disc(30, 58, 7, 7, {100, 64, 30, 255});
        disc(88, 76, 13, 9, {110, 70, 34, 255});
        disc(98, 64, 6, 6, {110, 70, 34, 255});
    } else {
        // Plate, fish, tail, eye. The eye must come last, as it lies over the end of the body,
        // which spans x 28 to 96.
        disc(64, 60, 50, 24, {230, 230, 225, 255});
        disc(62, 58, 34, 9, {150, 160, 170, 255});
        disc(98, 58, 8, 8, {150, 160, 170, 255});
        disc(30, 58, 3, 3, {20, 20, 20, 255});
    }
    // The image is moved away here, so all drawing has to be finished before this line; the disc
    // lambda holds a reference to the emptied image afterwards.
    m.mat("canvas", "#ffffff", 0.9f, 0.0f, texture(std::move(img)));
    auto& b = m.part("frame");
    float fw = 0.05f;
    b.box({s.x, fw, s.z}, {{0, s.y / 2 - fw / 2, 0}}, "frame");
    b.box({s.x, fw, s.z}, {{0, -s.y / 2 + fw / 2, 0}}, "frame");
    b.box({fw, s.y, s.z}, {{s.x / 2 - fw / 2, 0, 0}}, "frame");
    b.box({fw, s.y, s.z}, {{-s.x / 2 + fw / 2, 0, 0}}, "frame");
    // The canvas reaches the inner edges of the bars: 0.7 by 0.5 with bars of 0.05 gives a picture
    // of 0.6 by 0.4. At z 0 it sits halfway into the frame's depth, so the bars stand out in
    // front.
    float x = s.x / 2 - fw, y = s.y / 2 - fw, z = 0.0f;
    m.part("canvas").quad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, "canvas");
    // The back panel starts from +x because it is seen from behind; this keeps it facing -z. It
    // belongs to the canvas part but uses the frame's material.
    m.part("canvas").quad({x, -y, -s.z / 2}, {-x, -y, -s.z / 2}, {-x, y, -s.z / 2},
                          {x, y, -s.z / 2}, "frame");
}

void radio(const game::ItemDef&, Model& m) {
    m.mat("radio", "#5a3a26", 0.6f);
    m.mat("grille", "#2a2420", 0.9f);
    m.mat("chrome", "#d8dde2", 0.2f, 0.9f);
    auto& b = m.part("radio");
    b.box({0.36f, 0.22f, 0.14f}, {}, "radio");
    // The turn about x points the flat end at +z. The disc is sunk 0.001 into the cabinet, whose
    // front is at 0.07, so no gap shows behind it.
    b.cylinder(0.07f, 0.07f, 0.004f, {{-0.08f, 0, 0.071f}, rot_x(engine::pi<float> / 2)}, "grille",
               24);
    b.box({0.12f, 0.05f, 0.004f}, {{0.09f, 0.04f, 0.071f}}, "chrome");
    for (float x : {0.06f, 0.12f})
        b.cylinder(0.015f, 0.015f, 0.02f, {{x, -0.05f, 0.075f}, rot_x(engine::pi<float> / 2)},
                   "chrome");
    b.cylinder(0.004f, 0.004f, 0.25f, {{0.06f, 0.125f, -0.04f}, rot_z(-1.35f)}, "chrome", 6);
    // The carrying handle is a full upright ring. Its part below the cabinet's top, at 0.11, is
    // hidden inside, and only the arch up to about 0.19 is seen.
    b.torus(0.06f, 0.008f, {{0, 0.12f, 0}, rot_x(engine::pi<float> / 2)}, "chrome", 16, 6);
}

// Serves both bucket_ok and bucket_wrong, which come out identical: nothing here depends on the
// id, and the lid and band stay white for the game to colour.
void paint_bucket(const game::ItemDef& d, Model& m) {
    m.mat("bucketWhite", "#e8e6e0", 0.5f);
    m.mat("lidPaint", "#ffffff", 0.5f);
    m.mat("bandPaint", "#ffffff", 0.6f);
    m.mat("handle", "#9aa0a6", 0.3f, 0.9f);
    (void)d;
    m.part("bucket").cylinder(0.15f, 0.16f, 0.34f, {{0, -0.01f, 0}}, "bucketWhite", 32);
    m.part("handle").torus(0.155f, 0.005f, {{0, 0.17f, 0.03f}, rot_x(0.3f)}, "handle", 24, 6);
    // The lid (0.324 wide, 0.02 high) and the band (0.13 high) are meshes of their own:
    // the game paints them in the bucket's colour.
    m.part("lid").cylinder(0.162f, 0.162f, 0.02f, {{0, 0.17f, 0}}, "lidPaint", 32);
    // The band follows the taper of the wall. It spans y -0.085 to 0.045, where the wall's radius
    // is about 0.153 to 0.157, so it stays nearly 0.003 outside. If the bucket's radii change,
    // these must too. It is uncapped so that no discs cut through the bucket.
    m.part("band").cylinder(0.1555f, 0.1595f, 0.13f, {{0, -0.02f, 0}}, "bandPaint", 32, false);
}

void water_bucket(const game::ItemDef&, Model& m) {
    m.mat("steel", "#9aa0a6", 0.35f, 0.85f);
    m.mat("water", "#5a8aa8", 0.05f, 0.0f, nullptr, 0.75f);
    auto& b = m.part("bucket");
    // The wall is an open tube so that one can look in; the thin disc on the next line is the
    // bottom.
    b.cylinder(0.12f, 0.15f, 0.32f, {}, "steel", 28, false);
    b.cylinder(0.12f, 0.12f, 0.004f, {{0, -0.158f, 0}}, "steel", 28);
    b.torus(0.15f, 0.006f, {{0, 0.16f, 0}}, "steel", 28, 6);
    b.torus(0.14f, 0.004f, {{0, 0.17f, 0.02f}, rot_x(0.25f)}, "steel", 24, 6);  // folded down
    // The wall's radius at this height is about 0.146, so a disc of 0.14 stays inside it.
    m.part("water").cylinder(0.14f, 0.14f, 0.004f, {{0, 0.12f, 0}}, "water", 28);
}

// A round rod of the given radius from a to b, turned by `lay` about the origin.
void rod(game::MeshBuild& b, const glm::quat& lay, const glm::vec3& a, const glm::vec3& c, float r,
         const std::string& mat) {
    glm::vec3 d = c - a;
    float len = glm::length(d);
    // A rod of almost no length has no direction, and the division by len below would fail. The
    // whole rod is skipped, its end ball included.
    if (len < 1e-5f) return;
    // The cylinder's +y is first turned onto the rod's direction and then laid down, so the points
    // are given in the standing pose.
    b.cylinder(r, r, len,
               {lay * ((a + c) * 0.5f), lay * glm::rotation(glm::vec3(0, 1, 0), d / len)}, mat, 8);
    b.sphere(r, {lay * c}, mat, 4, 8);  // a rounded bend into the next rod
}

// Drawn standing, the grip along +y below and the bent wire frame rising from it to carry
// the sleeve across the top, then laid down along +z (the sleeve's end) as it rests in the
// world and as its colliders lie; the hand stands it up again.
void roller(const game::ItemDef&, Model& m) {
    m.mat("sleeve", "#f0ede4", 1.0f);
    m.mat("wire", "#9aa0a6", 0.3f, 0.9f);
    m.mat("grip", "#c0201a", 0.5f);
    const glm::quat lay = rot_x(engine::pi<float> / 2);  // +y to +z
    // Converts a place in the standing pose to the laid one. The part's own turn r is applied
    // first, then lay; for example the head at (0, 0.19, 0) ends up at (0, 0, 0.19).
    auto at = [&](const glm::vec3& p, const glm::quat& r = glm::quat(1, 0, 0, 0)) {
        return Place{lay * p, lay * r};
    };
    const glm::vec3 head{0.0f, 0.19f, 0.0f};
    // The sleeve (0.21 wide, 0.076 high) is a mesh of its own, coloured by its paint.
    m.part("sleeve").cylinder(0.038f, 0.038f, 0.21f, at(head, rot_z(engine::pi<float> / 2)),
                              "sleeve", 20);
    // The hand model closes round the part named "handle": the grip alone.
    auto& g = m.part("handle");
    g.cylinder(0.016f, 0.014f, 0.19f, at({0, -0.125f, 0}), "grip", 14);
    // A flattened ball rounds off the grip, whose lower end is at -0.125 - 0.095 = -0.22.
    g.sphere(0.016f, at({0, -0.22f, 0}), "grip", 4, 14, {1, 0.5f, 1});
    auto& f = m.part("frame");
    f.cylinder(0.009f, 0.006f, 0.02f, at({0, -0.02f, 0}), "wire", 10);  // the ferrule
    // Corner points of the wire. The arm runs at x 0.118 to clear the end of the sleeve at 0.105.
    const glm::vec3 neck{0, 0.07f, 0}, elbow{0.118f, 0.1f, 0.0f}, arm{0.118f, head.y, head.z};
    // Each rod starts where the previous one ended, and the ball rod() puts at its end fills the
    // joint. A changed corner point therefore moves both of its neighbours together.
    rod(f, lay, {0, -0.03f, 0}, neck, 0.0045f, "wire");
    rod(f, lay, neck, elbow, 0.0045f, "wire");
    rod(f, lay, elbow, arm, 0.0045f, "wire");
    rod(f, lay, arm, head + glm::vec3(0.09f, 0, 0), 0.0045f, "wire");  // the axle into the sleeve
    // The cage's end plate at the open end of the sleeve.
    f.cylinder(0.026f, 0.026f, 0.004f,
               at(head + glm::vec3(0.107f, 0, 0), rot_z(engine::pi<float> / 2)), "wire", 14);
}

void extinguisher(const game::ItemDef&, Model& m) {
    m.mat("extRed", "#c0201a", 0.35f);
    m.mat("darkMetal", "#3a3d40", 0.4f, 0.8f);
    m.mat("labelWhite", "#ecebe6", 0.8f);
    auto& b = m.part("body");
    b.cylinder(0.085f, 0.085f, 0.48f, {{0, -0.04f, 0}}, "extRed", 24);
    // The dome is centred on the top of the cylinder, at -0.04 + 0.24 = 0.2, with the same radius,
    // so its lower half is hidden and the edge is continuous.
    b.sphere(0.085f, {{0, 0.2f, 0}}, "extRed", 8, 24, {1, 0.5f, 1});
    // An uncapped sleeve 0.0015 wider than the body makes the paper label.
    b.cylinder(0.0865f, 0.0865f, 0.14f, {{0, -0.04f, 0}}, "labelWhite", 24, false);
    b.cylinder(0.02f, 0.02f, 0.06f, {{0, 0.26f, 0}}, "darkMetal");
    b.box({0.1f, 0.012f, 0.02f}, {{0.03f, 0.29f, 0}, rot_z(0.2f)}, "darkMetal");
    b.cylinder(0.008f, 0.008f, 0.3f, {{0.09f, 0.08f, 0}, rot_z(0.12f)}, "darkMetal", 8);
}

void beer(const game::ItemDef&, Model& m) {
    m.mat("canGreen", "#2f6a3a", 0.35f, 0.6f);
    m.mat("canMetal", "#c8ccd0", 0.25f, 0.9f);
    m.mat("canGold", "#d9b04a", 0.3f, 0.8f);
    auto& b = m.part("can");
    b.cylinder(0.033f, 0.033f, 0.15f, {}, "canGreen", 20);
    b.cylinder(0.0335f, 0.0335f, 0.03f, {{0, 0.01f, 0}}, "canGold", 20, false);
    // The first radius is the lower end, so the top narrows from 0.033 to 0.026 and the bottom
    // piece takes the same radii the other way round. The three heights add up to 0.17.
    b.cylinder(0.033f, 0.026f, 0.012f, {{0, 0.081f, 0}}, "canMetal", 20);
    b.cylinder(0.026f, 0.033f, 0.008f, {{0, -0.079f, 0}}, "canMetal", 20);
}

void teddy(const game::ItemDef&, Model& m) {
    m.mat("teddy", "#8a5a32", 1.0f);
    m.mat("teddyLight", "#c89a6a", 1.0f);
    m.mat("eye", "#0a0a0a", 0.3f);
    auto& b = m.part("teddy");
    b.sphere(0.12f, {{0, -0.08f, 0}}, "teddy", 10, 16, {1, 1.1f, 0.9f});
    b.sphere(0.09f, {{0, 0.11f, 0}}, "teddy");
    b.sphere(0.035f, {{0, 0.09f, 0.08f}}, "teddyLight", 6, 10);
    // One offset places every mirrored pair by a factor: ears at 0.065, eyes at 0.0325, arms at
    // about 0.124 and legs at 0.078. Changing it moves all four.
    for (float x : {-0.065f, 0.065f}) {
        b.sphere(0.03f, {{x, 0.19f, 0}}, "teddy", 6, 10);
        b.sphere(0.012f, {{x * 0.5f, 0.13f, 0.08f}}, "eye", 4, 8);
        b.sphere(0.04f, {{x * 1.9f, -0.04f, 0.02f}}, "teddy", 6, 10, {1, 1.5f, 1});
        b.sphere(0.045f, {{x * 1.2f, -0.19f, 0.05f}}, "teddy", 6, 10, {1, 0.8f, 1.4f});
    }
}

void duck(const game::ItemDef&, Model& m) {
    m.mat("duck", "#f2c81e", 0.3f);
    m.mat("beak", "#e8762a", 0.3f);
    m.mat("eye", "#0a0a0a", 0.3f);
    auto& b = m.part("duck");
    b.sphere(0.05f, {{0, -0.015f, -0.005f}}, "duck", 8, 14, {1, 0.75f, 1.2f});
    b.sphere(0.028f, {{0, 0.03f, 0.03f}}, "duck", 8, 12);
    // The turn takes +y to +z, so the wide end sits in the head and the narrow end points forward.
    b.cylinder(0.012f, 0.004f, 0.025f, {{0, 0.025f, 0.065f}, rot_x(engine::pi<float> / 2)}, "beak",
               10);
    for (float x : {-0.015f, 0.015f}) b.sphere(0.005f, {{x, 0.04f, 0.052f}}, "eye", 4, 6);
}

void microwave(const game::ItemDef&, Model& m) {
    m.mat("whitePlastic", "#e4e1d8", 0.5f);
    m.mat("darkGlass", "#1a2128", 0.1f);
    m.mat("panel", "#2a2c2e", 0.5f);
    auto& b = m.part("body");
    b.box({0.48f, 0.28f, 0.36f}, {}, "whitePlastic");
    // The door and the panel lie side by side on the front at 0.18, the glass ending at x 0.1 and
    // the panel starting at 0.135.
    b.box({0.32f, 0.2f, 0.004f}, {{-0.06f, 0, 0.181f}}, "darkGlass");
    b.box({0.09f, 0.22f, 0.004f}, {{0.18f, 0, 0.181f}}, "panel");
    for (float y : {0.05f, -0.03f})
        b.cylinder(0.015f, 0.015f, 0.01f, {{0.18f, y, 0.186f}, rot_x(engine::pi<float> / 2)},
                   "whitePlastic");
}

void guitar(const game::ItemDef&, Model& m) {
    m.mat("guitar", "#a0622a", 0.4f);
    m.mat("woodDark", "#3b2a1e", 0.5f);
    m.mat("hole", "#0a0a0a", 0.9f);
    m.mat("string", "#d8dde2", 0.2f, 0.9f);
    auto& b = m.part("guitar");
    // Two overlapping discs facing +z form the waisted body, the larger one below.
    b.cylinder(0.19f, 0.19f, 0.1f, {{0, -0.34f, 0}, rot_x(engine::pi<float> / 2)}, "guitar", 28);
    b.cylinder(0.15f, 0.15f, 0.1f, {{0, -0.13f, 0}, rot_x(engine::pi<float> / 2)}, "guitar", 28);
    b.cylinder(0.045f, 0.045f, 0.004f, {{0, -0.2f, 0.051f}, rot_x(engine::pi<float> / 2)}, "hole",
               20);
    b.box({0.05f, 0.46f, 0.03f}, {{0, 0.22f, 0.01f}}, "woodDark");
    b.box({0.07f, 0.1f, 0.025f}, {{0, 0.48f, 0.005f}}, "woodDark");
    // The strings run from y -0.3 to 0.42, at a depth just in front of the sound hole's disc,
    // which ends at z 0.053.
    for (float x : {-0.012f, 0.0f, 0.012f})
        b.box({0.002f, 0.72f, 0.002f}, {{x, 0.06f, 0.054f}}, "string");
}

void mug(const game::ItemDef&, Model& m) {
    m.mat("mug", "#e6e1d4", 0.3f);
    m.mat("coffee", "#3b2a1e", 0.2f);
    auto& b = m.part("mug");
    b.cylinder(0.045f, 0.045f, 0.1f, {}, "mug", 20);
    // The mug is solid; this disc, 0.005 narrower than the mug, gives the look of a filled cup
    // with a rim.
    b.cylinder(0.04f, 0.04f, 0.002f, {{0, 0.05f, 0}}, "coffee", 20);
    // An upright ring whose inner half is buried in the mug, leaving a handle outside.
    b.torus(0.026f, 0.007f, {{0.052f, 0, 0}, rot_x(engine::pi<float> / 2)}, "mug", 14, 6);
}

void apple(const game::ItemDef&, Model& m) {
    m.mat("apple", "#b8322a", 0.35f);
    m.mat("stem", "#4a3a2a", 0.8f);
    m.mat("leaf", "#4d7a32", 0.8f);
    auto& b = m.part("apple");
    b.sphere(0.04f, {}, "apple", 10, 14, {1, 0.9f, 1});
    b.cylinder(0.003f, 0.002f, 0.02f, {{0, 0.042f, 0}}, "stem", 6);
    b.sphere(0.012f, {{0.012f, 0.045f, 0}, rot_z(-0.6f)}, "leaf", 4, 6, {1, 0.3f, 0.6f});
}

void fish(const game::ItemDef&, Model& m) {
    m.mat("fish", "#9a8a5a", 0.4f, 0.3f);
    m.mat("eye", "#0a0a0a", 0.3f);
    auto& b = m.part("fish");
    b.sphere(0.12f, {{0.02f, 0, 0}}, "fish", 8, 16, {1, 0.22f, 0.38f});
    // A cone lying along x: the quarter turn sends its upper, wide end to -x, so the point of zero
    // radius meets the body and the fin opens backwards.
    b.cylinder(0.0f, 0.045f, 0.07f, {{-0.13f, 0, 0}, rot_z(engine::pi<float> / 2)}, "fish", 8);
    b.sphere(0.006f, {{0.11f, 0.008f, 0.03f}}, "eye", 4, 6);
}

void bulb(const game::ItemDef&, Model& m) {
    m.mat("bulbOff", "#e8e4da", 0.2f, 0.0f, nullptr, 0.85f);
    m.mat("steel", "#9aa0a6", 0.35f, 0.85f);
    m.part("glass").sphere(0.03f, {{0, 0.025f, 0}}, "bulbOff", 8, 12);
    auto& b = m.part("base");
    b.cylinder(0.014f, 0.014f, 0.04f, {{0, -0.03f, 0}}, "steel", 12);
    for (int i = 0; i < 3; ++i)
        b.torus(0.014f, 0.002f, {{0, -0.04f + 0.01f * float(i), 0}}, "steel", 12, 4);
}

void boot(const game::ItemDef&, Model& m) {
    m.mat("leather", "#3b2a1e", 0.7f);
    m.mat("rubber", "#222222", 0.9f);
    auto& b = m.part("boot");
    b.box({0.12f, 0.025f, 0.3f}, {{0, -0.0675f, 0}}, "rubber");
    b.box({0.1f, 0.06f, 0.26f}, {{0, -0.03f, 0.01f}}, "leather");
    b.sphere(0.05f, {{0, -0.03f, 0.12f}}, "leather", 6, 10, {1, 0.6f, 0.8f});
    b.box({0.1f, 0.15f, 0.11f}, {{0, 0.0f, -0.08f}}, "leather");
}

void banana(const game::ItemDef&, Model& m) {
    m.mat("banana", "#e8cf3a", 0.5f);
    m.mat("stem", "#4a3a2a", 0.8f);
    auto& b = m.part("banana");
    for (int i = 0; i <= 8; ++i) {
        // t runs from -0.5 to 0.5 along the fruit, and y follows a parabola: -0.012 in the middle,
        // 0.008 at the ends.
        float t = float(i) / 8.0f - 0.5f, x = t * 0.16f, y = -0.012f + 0.04f * t * t * 2.0f;
        // The radius falls from 0.02 in the middle to 0.015 at the ends. The balls are 0.02 apart,
        // so they always overlap into one body.
        float r = 0.02f * (1.0f - 0.5f * std::abs(t) * std::abs(t) * 2.0f);
        b.sphere(r, {{x, y, 0}}, "banana", 6, 10);
    }
    b.cylinder(0.006f, 0.005f, 0.02f, {{0.088f, 0.012f, 0}, rot_z(-1.0f)}, "stem", 6);
}

void bottle(const game::ItemDef&, Model& m) {
    m.mat("greenGlass", "#1f4a2a", 0.1f, 0.0f, nullptr, 0.8f);
    m.mat("labelPaper", "#e8dcb0", 0.8f);
    auto& b = m.part("bottle");
    b.cylinder(0.035f, 0.035f, 0.2f, {{0, -0.05f, 0}}, "greenGlass", 16);
    // The shoulder joins the body at y 0.05 and the neck at 0.09 and repeats their radii, so all
    // three pieces must be changed together.
    b.cylinder(0.035f, 0.014f, 0.04f, {{0, 0.07f, 0}}, "greenGlass", 16, false);
    b.cylinder(0.014f, 0.014f, 0.06f, {{0, 0.12f, 0}}, "greenGlass", 12);
    b.cylinder(0.0355f, 0.0355f, 0.07f, {{0, -0.06f, 0}}, "labelPaper", 16, false);
}

void newspaper(const game::ItemDef&, Model& m) {
    // The picture's background equals the material's colour, #d8d4c8 being 216, 212, 200.
    m.mat("paper", "#d8d4c8", 0.9f, 0.0f,
          texture(
              label_image("ВЕСТИ\nДВОРА", 128, 160, {216, 212, 200, 255}, {40, 40, 40, 255}, 22)));
    m.part("paper").box({0.3f, 0.02f, 0.4f}, {}, "paper");
}

void bread(const game::ItemDef&, Model& m) {
    m.mat("bread", "#c08a4a", 0.9f);
    auto& b = m.part("bread");
    b.box({0.22f, 0.05f, 0.11f}, {{0, -0.02f, 0}}, "bread");
    b.sphere(0.11f, {{0, 0.0f, 0}}, "bread", 8, 14, {1.0f, 0.45f, 0.52f});
}

void sock(const game::ItemDef&, Model& m) {
    m.mat("sock", "#5a5a62", 1.0f);
    m.mat("sockStripe", "#b8322a", 1.0f);
    auto& b = m.part("sock");
    b.box({0.08f, 0.025f, 0.16f}, {{0, -0.002f, 0.04f}}, "sock");
    b.box({0.09f, 0.028f, 0.08f}, {{0, 0, -0.08f}}, "sock");
    // The stripe is 0.002 larger than the cuff in width and thickness, so it shows 0.001 on each
    // side instead of vanishing inside.
    b.box({0.092f, 0.03f, 0.02f}, {{0, 0, -0.11f}}, "sockStripe");
}

void toast(const game::ItemDef&, Model& m) {
    m.mat("toast", "#d9a05a", 0.9f);
    m.mat("crust", "#8a5a2a", 0.9f);
    auto& b = m.part("toast");
    b.box({0.1f, 0.02f, 0.11f}, {{0, 0, -0.005f}}, "toast");
    // The crust is 0.001 thicker than the slice, which keeps its faces from coinciding with the
    // bread's.
    b.box({0.11f, 0.021f, 0.01f}, {{0, 0, -0.06f}}, "crust");
    b.box({0.11f, 0.021f, 0.01f}, {{0, 0, 0.05f}}, "crust");
    b.cylinder(0.03f, 0.03f, 0.021f, {{0.03f, 0, 0.055f}}, "toast", 10);
    b.cylinder(0.03f, 0.03f, 0.021f, {{-0.03f, 0, 0.055f}}, "toast", 10);
}

void nailbox(const game::ItemDef&, Model& m) {
    m.mat("cardboard", "#b08a5a", 0.95f);
    m.mat("steel", "#9aa0a6", 0.35f, 0.85f);
    auto& b = m.part("box");
    b.box({0.2f, 0.1f, 0.12f}, {}, "cardboard");
    // Five nails 0.03 apart, leaning from -0.4 to 0.4 radians so that their tops tilt towards the
    // middle. The upright one starts at y 0.035, inside the box, and comes out through the top at
    // 0.05.
    for (int i = 0; i < 5; ++i)
        b.cylinder(0.003f, 0.003f, 0.05f,
                   {{-0.06f + 0.03f * float(i), 0.06f, 0.02f}, rot_z(0.2f * float(i - 2))}, "steel",
                   6);
}

void ticket(const game::ItemDef&, Model& m) {
    // 64 by 40 pixels has the same 8:5 shape as the ticket's 0.08 by 0.05 face.
    m.mat("ticket", "#e8c0c8", 0.9f, 0.0f,
          texture(label_image("БИЛЕТ", 64, 40, {232, 192, 200, 255}, {90, 30, 40, 255}, 12)));
    m.part("ticket").box({0.08f, 0.006f, 0.05f}, {}, "ticket");
}

void wardrobe(const game::ItemDef&, Model& m) {
    m.mat("wood", "#8a6a4a", 0.7f);
    m.mat("woodDark", "#5a3a22", 0.7f);
    m.mat("brass", "#b5913e", 0.35f, 0.8f);
    auto& b = m.part("wardrobe");
    b.box({1.0f, 1.9f, 0.55f}, {}, "wood");
    // The wardrobe is one solid box; this thin strip down the front stands for the gap between two
    // doors.
    b.box({0.01f, 1.7f, 0.01f}, {{0, 0.05f, 0.28f}}, "woodDark");
    b.box({1.02f, 0.06f, 0.57f}, {{0, 0.93f, 0}}, "woodDark");
    b.box({1.0f, 0.1f, 0.02f}, {{0, -0.9f, 0.27f}}, "woodDark");
    for (float x : {-0.06f, 0.06f})
        b.cylinder(0.012f, 0.012f, 0.12f, {{x, 0.1f, 0.29f}}, "brass", 8);
}

void stool(const game::ItemDef&, Model& m) {
    m.mat("wood", "#b08a5a", 0.7f);
    m.mat("woodDark", "#7a5230", 0.7f);
    auto& b = m.part("stool");
    b.box({0.34f, 0.04f, 0.34f}, {{0, 0.205f, 0}}, "wood");
    // The legs span y -0.225 to 0.185 and so end exactly under the seat.
    for (float x : {-0.13f, 0.13f})
        for (float z : {-0.13f, 0.13f})
            b.box({0.035f, 0.41f, 0.035f}, {{x, -0.02f, z}}, "woodDark");
    b.box({0.26f, 0.02f, 0.02f}, {{0, -0.1f, 0.13f}}, "woodDark");
    b.box({0.26f, 0.02f, 0.02f}, {{0, -0.1f, -0.13f}}, "woodDark");
}

}  // namespace

// Entry point: picks how an item is built and fills the given model. The id's recipe comes first,
// then the carton for kind "box", then the colliders, so a box with an entry of its own in the
// table does not become a carton.
void build_item(const game::ItemDef& d, Model& m) {
    using Fn = void (*)(const game::ItemDef&, Model&);
    // Built once, on the first call. The lambdas capture nothing, which lets them convert to plain
    // function pointers; they exist to pass the colour of the top. A new recipe takes effect only
    // once its id is listed here.
    static const std::map<std::string, Fn> RECIPES = {
        {"sofa", sofa},
        {"table", [](const game::ItemDef& d, Model& m) { legged_table(d, m, "#7a5230"); }},
        {"ktable", [](const game::ItemDef& d, Model& m) { legged_table(d, m, "#c8a878"); }},
        {"chair", [](const game::ItemDef& d, Model& m) { legged_table(d, m, "#8a6a4a"); }},
        {"stool", stool},
        {"shkaf", wardrobe},
        {"tv", tv},
        {"carpet", carpet},
        {"books", books},
        {"vase", vase},
        {"flower", flower},
        {"lamp", lamp},
        {"painting_bears", painting},
        {"painting_herring", painting},
        {"radio", radio},
        {"bucket_ok", paint_bucket},
        {"bucket_wrong", paint_bucket},
        {"bucket", water_bucket},
        {"roller", roller},
        {"extinguisher", extinguisher},
        {"beer", beer},
        {"teddy", teddy},
        {"duck", duck},
        {"microwave", microwave},
        {"guitar", guitar},
        {"mug", mug},
        {"apple", apple},
        {"fish", fish},
        {"bulb", bulb},
        {"boot", boot},
        {"banana", banana},
        {"bottle", bottle},
        {"newspaper", newspaper},
        {"bread", bread},
        {"sock", sock},
        {"toast", toast},
        {"nailbox", nailbox},
        {"ticket", ticket},
    };
    auto it = RECIPES.find(d.id);
    if (it != RECIPES.end())
        it->second(d, m);
    else if (d.kind == "box")
        cardboard_box(d, m);
    else {
        // Items that reach this point get one neutral material; if they have no colliders either,
        // the body part stays empty.
        m.mat("plain", "#a8a49a", 0.8f);
        from_colliders(d, m, "plain");
    }
}

}  // namespace propgen
