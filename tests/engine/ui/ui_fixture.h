/*
 * Gives UI tests a ready interface and short calls that stand in for a player's input. Controls
 * made through add hang under one layer in the scene tree, and each input helper fills an
 * InputEvent and passes it straight to ui.handle_input. The helpers return whether the interface
 * used the event. They do not run a layout, so a test calls ui.layout() itself before aiming at a
 * position.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/input/input_event.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_system.h"

// One interface at 1280x720 (scale 1) with a layer in a scene tree, and input helpers.
struct UiFixture : ::testing::Test {
    engine::SceneTree tree;
    engine::ui::UiSystem ui;
    // Borrowed: the tree owns the layer, so the pointer is good only while the layer stays in the
    // tree.
    engine::ui::UiLayer* layer = nullptr;

    UiFixture() {
        // The viewport is sized before the layer is added, so the layer starts out in an interface
        // of known size.
        ui.set_viewport_size({1280, 720});
        layer = tree.root()->add_child(std::make_unique<engine::ui::UiLayer>(ui, 0));
    }
    template <class T, class... A>
    T* add(A&&... args) {
        return layer->make_child<T>(std::forward<A>(args)...);
    }
    bool mouse_move(glm::vec2 p) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::mouse_motion;
        e.position = p;
        return ui.handle_input(e);
    }
    bool mouse_button(glm::vec2 p, bool down, int button = 1) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::mouse_button;
        e.position = p;
        e.down = down;
        e.button = button;
        return ui.handle_input(e);
    }
    // Moves the pointer to the spot first, as a real mouse would. Press and release are both sent
    // even if the press is not used, and the click counts only if both were.
    bool click(glm::vec2 p) {
        mouse_move(p);
        bool a = mouse_button(p, true);
        bool b = mouse_button(p, false);
        return a && b;
    }
    // A finger down, moved while it stays down, or lifted.
    bool touch(int finger, glm::vec2 p, bool down) {
        using Phase = engine::InputEvent::TouchPhase;
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::touch;
        e.finger = finger;
        e.position = p;
        e.down = down;
        // The phase must be worked out before the set changes below. For one finger, touch(0, p,
        // true) gives down, the same call again gives move, and touch(0, p, false) gives up.
        e.phase = !down ? Phase::up : fingers.count(finger) ? Phase::move : Phase::down;
        if (down)
            fingers.insert(finger);
        else
            fingers.erase(finger);
        return ui.handle_input(e);
    }
    std::set<int> fingers;  // down now
    bool key(const std::string& code, bool down = true) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::key;
        e.code = code;
        e.down = down;
        return ui.handle_input(e);
    }
    // Reports only whether the press was used. The release is still sent so that the key is not
    // left down.
    bool press_key(const std::string& code) {
        bool used = key(code, true);
        key(code, false);
        return used;
    }
    bool type_text(const std::string& t) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::text;
        e.text = t;
        return ui.handle_input(e);
    }
    bool wheel(glm::vec2 p, float steps) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::wheel;
        e.position = p;
        // The steps go into the vertical part of the motion; a negative count scrolls towards the
        // end of the content.
        e.motion = {0, steps};
        return ui.handle_input(e);
    }
};
