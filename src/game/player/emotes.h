#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/io/json.h"

namespace engine::assets {
class ModelNode;
}

namespace game {

// The emotes a player can show: the wheel's list with icons and labels, the texts of the
// two-person ones, their length and the face each makes. `Mod` poses a body for an emote on
// top of its animation.
class Emotes {
public:
    struct Entry {
        const char* id;
        const char* icon;
        const char* label;
    };
    static const std::array<Entry, 12> LIST;                 // in wheel order
    static const std::map<std::string, std::string> PAIRED;  // id -> the partner's text
    static constexpr double DUR = 2.4;                       // seconds of every emote
    static const std::array<const char*, 10> MORPH;          // face shapes, by blend index
    // The face of an emote: shape name -> weight (shapes not named go to 0).
    static const std::map<std::string, float>& face(const std::string& id);

    static bool has(const std::string& id);
    static std::string icon(const std::string& id);   // "" for an unknown id
    static std::string label(const std::string& id);  // the id itself when unknown

    // A skeleton modifier put under a body's skeleton: moves one or both arms toward hand
    // targets round the head, sways the upper spine for dancing and laughing, and blends the
    // head mesh's face shapes. Bones are looked up (with the prefix "mixamorig") when it enters
    // the tree; a missing head bone leaves the arms alone, a missing head mesh the face.
    class Mod : public engine::anim::SkeletonModifier {
    public:
        static constexpr const char* BONES[13] = {
            "Hips",         "Spine1",        "Spine2",   "Neck",        "Head",
            "LeftShoulder", "RightShoulder", "LeftArm",  "LeftForeArm", "LeftHand",
            "RightArm",     "RightForeArm",  "RightHand"};

        Mod() : SkeletonModifier("EmoteMod") {}

        void enter_tree() override;
        void frame_update(double dt) override;  // age and face
        void process_modification(engine::anim::Skeleton& skeleton, double dt) override;

        // Starts an emote at once, replacing a running one. An unknown id shows nothing.
        void play(const std::string& emote_id);
        void set_head(engine::assets::ModelNode* head);
        // The arms' weight at an age (in over 0.18 s, out from 1.4 s to 2.4 s).
        static float weight_at(double age);

        std::string id;
        double age = 99.0;
        std::map<std::string, float> face_w;  // `face`: current weight of each shape
        std::array<int, 13> bones;

    private:
        void _face(double dt);
        engine::WeakRef<engine::assets::ModelNode> _head;
    };
};

}  // namespace game
