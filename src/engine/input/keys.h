#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Physical key code names (web KeyboardEvent.code) to SDL scancodes and back.
// Unknown names give 0 / an empty string.
int scancode_from_code(std::string_view code);
std::string code_from_scancode(int scancode);
// The logical key (SDL keycode) a physical key gives on a US layout; 0 when unknown.
int32_t default_keycode_for_code(std::string_view code);
// Mouse button names of the input script: "left", "middle", "right" -> 1, 2, 3; else 0.
int mouse_button_from_name(std::string_view name);

}  // namespace engine
