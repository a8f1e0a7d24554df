#pragma once
// The texture generator's pictures: tileable fields of floats drawn from seeded hash noise,
// so a run gives the same bytes on every machine.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace texgen {

// A w x h picture that wraps at its edges: reads and writes outside are taken modulo.
template <typename T>
struct Grid {
    int w = 0, h = 0;
    std::vector<T> v;
    Grid(int w_, int h_, T fill) : w(w_), h(h_), v(size_t(w_) * size_t(h_), fill) {}
    T& at(int x, int y) { return v[_i(x, y)]; }
    const T& at(int x, int y) const { return v[_i(x, y)]; }

private:
    size_t _i(int x, int y) const {
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
        return size_t(y) * size_t(w) + size_t(x);
    }
};
using Field = Grid<float>;
using Color = Grid<glm::vec3>;

// One texture set as drawn: albedo factors (the material's colour times these), a height field
// for the normal map, and roughness factors.
struct Drawn {
    Color albedo;
    Field height;
    Field rough;
    float bump = 1.0f;  // height to slope: larger is deeper
    explicit Drawn(int n) : albedo(n, n, glm::vec3(1.0f)), height(n, n, 0.0f), rough(n, n, 1.0f) {}
};

uint32_t hash(uint32_t a, uint32_t b, uint32_t seed);
float rand01(uint32_t a, uint32_t b, uint32_t seed);  // [0, 1)

// Value noise with `period` cells across the picture, so it wraps; u, v in [0, 1).
float noise(float u, float v, int period, uint32_t seed);
// Octaves of noise from `period` cells up, each half as strong; about [0, 1].
float fbm(float u, float v, int period, int octaves, uint32_t seed);

// The sets of the texture table, by name; an unknown name gives a flat set.
Drawn draw_set(const std::string& name, int size);
int set_size(const std::string& name);  // pixels a side

// Plates with lettering: full colour, drawn whole.
Color draw_plate(const std::string& name, int& w, int& h);

// PNG files, RGB: albedo in sRGB, normals from the height, and (occlusion, roughness, 1).
bool write_rgb(const std::string& path, const Color& c);
Color normals_from(const Field& height, float bump);

}  // namespace texgen
