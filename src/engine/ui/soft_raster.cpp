/*
 * Walks the draw commands in order, so later ones blend over earlier ones in the target image. For
 * each one it intersects the clip with the image, then tests the pixel centres in every valid
 * triangle's bounding box. Covered pixels get interpolated vertex colour, combined with a texture
 * sample where there is one, and go to blend(). The clipped bounds keep blend()'s coordinates
 * inside the image, which it does not check itself.
 */
#include "engine/ui/soft_raster.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

glm::vec4 sample(const render::CpuTexture& tex, glm::vec2 uv) {
    const render::Image& img = tex.image;
    // White leaves the vertex colour unchanged when it is multiplied in.
    if (img.empty()) return glm::vec4(1);
    // Texel centres lie at half positions, hence the shift: at width 4, u = 0.5 gives 1.5, an
    // equal mix of texels 1 and 2.
    float fx = uv.x * img.width - 0.5f, fy = uv.y * img.height - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto texel = [&](int x, int y) {
        if (tex.repeat) {
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again: at width 4, -1 becomes 3.
            x = ((x % img.width) + img.width) % img.width;
            y = ((y % img.height) + img.height) % img.height;
        } else {
            x = std::clamp(x, 0, img.width - 1);
            y = std::clamp(y, 0, img.height - 1);
        }
        const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
    };
    if (!tex.filter_linear)
        return texel(int(std::floor(uv.x * img.width)), int(std::floor(uv.y * img.height)));
    // Blend premultiplied so transparent texels (of any colour) do not bleed into edges.
    auto pm = [](glm::vec4 c) { return glm::vec4(glm::vec3(c) * c.a, c.a); };
    glm::vec4 a = pm(texel(x0, y0)), b = pm(texel(x0 + 1, y0)), c = pm(texel(x0, y0 + 1)),
              d = pm(texel(x0 + 1, y0 + 1));
    glm::vec4 r = glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), ty);
    // Back to straight alpha, which blend() expects. Halfway between opaque red and a transparent
    // texel, the mix is (0.5, 0, 0, 0.5), and dividing gives full red at alpha 0.5. Near zero
    // alpha the division is avoided.
    if (r.a > 1e-6f) return glm::vec4(glm::vec3(r) / r.a, r.a);
    return glm::vec4(0);
}

void blend(render::Image& img, int x, int y, glm::vec4 src) {
    if (src.a <= 0.f) return;
    uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    glm::vec4 dst(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
    float a = std::min(1.f, src.a);
    // Source over destination, both with straight alpha: 0.5 over 0.5 gives 0.75. The colour is
    // weighted by the two contributions and divided by that total.
    float out_a = a + dst.a * (1 - a);
    glm::vec3 rgb =
        out_a > 0 ? (glm::vec3(src) * a + glm::vec3(dst) * dst.a * (1 - a)) / out_a : glm::vec3(0);
    rgb = glm::clamp(rgb, 0.f, 1.f);
    // Adding 0.5 before the cast rounds to the nearest byte instead of down.
    p[0] = uint8_t(rgb.r * 255.f + 0.5f);
    p[1] = uint8_t(rgb.g * 255.f + 0.5f);
    p[2] = uint8_t(rgb.b * 255.f + 0.5f);
    p[3] = uint8_t(std::min(1.f, out_a) * 255.f + 0.5f);
}

}  // namespace

void rasterize(const render::DrawList2D& list, render::Image& img) {
    if (img.empty()) return;
    const auto& V = list.vertices;
    const auto& I = list.indices;
    for (const render::DrawCmd2D& cmd : list.commands) {
        int cx0 = 0, cy0 = 0, cx1 = img.width, cy1 = img.height;
        // A negative clip width means no clipping; a width of zero leaves an empty range and skips
        // the command.
        if (cmd.clip.z >= 0) {
            cx0 = std::max(cx0, cmd.clip.x);
            cy0 = std::max(cy0, cmd.clip.y);
            cx1 = std::min(cx1, cmd.clip.x + cmd.clip.z);
            cy1 = std::min(cy1, cmd.clip.y + cmd.clip.w);
        }
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        const render::CpuTexture* tex = cmd.shader.empty() ? cmd.texture.get() : nullptr;
        for (uint32_t k = 0; k + 2 < cmd.index_count; k += 3) {
            // Later triples lie further along, so the whole command ends here; a bad vertex index
            // below drops just its own triangle.
            if (size_t(cmd.first_index) + k + 2 >= I.size()) break;
            uint32_t i0 = I[cmd.first_index + k], i1 = I[cmd.first_index + k + 1],
                     i2 = I[cmd.first_index + k + 2];
            if (i0 >= V.size() || i1 >= V.size() || i2 >= V.size()) continue;
            const render::Vertex2D* a = &V[i0];
            const render::Vertex2D* b = &V[i1];
            const render::Vertex2D* c = &V[i2];
            // Twice the signed area; its sign tells the winding. Near zero the triangle is
            // skipped, which also keeps the reciprocal finite.
            float area = (b->pos.x - a->pos.x) * (c->pos.y - a->pos.y) -
                         (b->pos.y - a->pos.y) * (c->pos.x - a->pos.x);
            if (std::abs(area) < 1e-8f) continue;
            // Swapping two corners gives both windings a positive area, so that inside means no
            // negative edge value for either.
            if (area < 0) std::swap(b, c), area = -area;
            int x0 = std::max(cx0, int(std::floor(std::min({a->pos.x, b->pos.x, c->pos.x}))));
            // The upper bounds are inclusive while the clip end is exclusive, hence the - 1.
            int x1 = std::min(cx1 - 1, int(std::ceil(std::max({a->pos.x, b->pos.x, c->pos.x}))));
            int y0 = std::max(cy0, int(std::floor(std::min({a->pos.y, b->pos.y, c->pos.y}))));
            int y1 = std::min(cy1 - 1, int(std::ceil(std::max({a->pos.y, b->pos.y, c->pos.y}))));
            const float inv = 1.f / area;
            // Edge functions; a pixel centre exactly on an edge belongs to one triangle only,
            // so the shared diagonal of a translucent quad is not blended twice.
            auto edge = [](glm::vec2 p, glm::vec2 q, glm::vec2 x) {
                return (q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x);
            };
            // Neighbours with the same winding walk their shared edge in opposite directions, so
            // exactly one of them owns it: (0,0) to (4,4) has dy = 4 and owns, the reverse has dy
            // = -4 and does not.
            auto owns = [](glm::vec2 p, glm::vec2 q) {
                float dy = q.y - p.y, dx = q.x - p.x;
                return dy > 0 || (dy == 0 && dx < 0);
            };
            const bool o0 = owns(b->pos, c->pos), o1 = owns(c->pos, a->pos),
                       o2 = owns(a->pos, b->pos);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    glm::vec2 p(x + 0.5f, y + 0.5f);
                    float e0 = edge(b->pos, c->pos, p), e1 = edge(c->pos, a->pos, p),
                          e2 = edge(a->pos, b->pos, p);
                    if (e0 < 0 || e1 < 0 || e2 < 0) continue;
                    if ((e0 == 0 && !o0) || (e1 == 0 && !o1) || (e2 == 0 && !o2)) continue;
                    // An edge value over the area is the weight of the opposite corner; taking the
                    // last as the remainder makes the three sum to 1.
                    float w0 = e0 * inv, w1 = e1 * inv, w2 = 1.f - w0 - w1;
                    glm::vec4 col = a->color * w0 + b->color * w1 + c->color * w2;
                    if (tex) {
                        glm::vec2 uv = a->uv * w0 + b->uv * w1 + c->uv * w2;
                        glm::vec4 t = sample(*tex, uv);
                        // Text uses just the texture's alpha as coverage: colour alpha 0.8 with
                        // coverage 0.5 gives 0.4, and the colour itself stays.
                        if (cmd.text)
                            col.a *= t.a;
                        else
                            col *= t;
                    }
                    blend(img, x, y, col);
                }
        }
    }
}

}  // namespace engine::ui
