/*
 * Fills the rect with a flat colour when no shader is named, otherwise runs that shader.
 */
#include "engine/ui/draw_area.h"

#include "engine/ui/canvas.h"

namespace engine::ui {

void ShaderRect::draw(Canvas& cv) {
    if (shader.empty())
        cv.draw_rect(local_rect(), color);
    else
        cv.draw_shader_rect(local_rect(), shader, params, color);
}

}  // namespace engine::ui
