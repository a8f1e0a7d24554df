#pragma once
#include <memory>

#include <glm/glm.hpp>

namespace engine::render {

// A minimal lit drawing (a box on a floor under a sky colour) used while no scene renderer
// is attached: proves the context, the shaders and the screenshot path.
class DemoDraw {
public:
    DemoDraw();
    ~DemoDraw();
    bool ok() const { return _program != 0; }
    void draw(glm::ivec2 viewport, double time);

private:
    unsigned _program = 0;
    unsigned _vao = 0;
    unsigned _vbo = 0;
    int _vertex_count = 0;
};

}  // namespace engine::render
