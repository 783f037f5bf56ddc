// QNItemPreview — the image control that shows any item, outfit or pet: a prepared icon when one exists, else
// the item's 3D model drawn in a small off-screen view, frozen into a picture kept for the whole process; live
// character portraits breathe, and large previews turn and zoom under the player's finger, mouse or wheel.
// make_object builds an item's model under any node, shown or not (the drop display uses it on a throw-away
// preview).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/input_event.h"
#include "engine/core/variant.h"
#include "engine/image/texture.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/offscreen_view.h"
#include "engine/ui/texture_rect.h"

// Built by the character kit, which sits above the interface.
struct AvatarModel;
class Game;
class QNUI;

class QNItemPreview : public engine::TextureRect {
    BEHAVIOUR_CLASS(QNItemPreview, engine::TextureRect)

public:
    ~QNItemPreview() override;

    // The previews the interface offers menu events to.
    static constexpr const char* GROUP = "v21_previews";
    static constexpr float ZOOM_MIN = 0.38f;
    static constexpr float ZOOM_MAX = 1.65f;
    // A pinch zooms only once its fingers are further apart than this (pixels).
    static constexpr float PINCH_DEAD_PX = 4.0f;
    static constexpr float TURN_PER_PX = 0.012f;
    static constexpr const char* HINT = "Trage pentru rotire • două degete / rotiță pentru zoom";
    static constexpr const char* DETAIL = "DETALIU PIESĂ";

    enum class Mode { None, Icon, Cached, Still, Interactive };

    std::string asset_id;
    bool live = false;
    bool show_weapon = true;
    bool isolated = false;
    bool interactive = false;
    std::string cache_key;
    Mode mode = Mode::None;
    // A saved look to build from instead of the running game's state (a save slot's portrait); null for none.
    engine::Variant saved_state;

    engine::NodeRef<engine::OffscreenView> viewport;
    engine::NodeRef<engine::Node3D> orbit_holder;
    engine::NodeRef<engine::Camera3D> preview_camera;
    glm::vec3 camera_center{0.0f};
    float camera_base_size = 2.6f;
    float yaw_offset = 0.0f;
    float zoom_factor = 1.0f;
    double clock = 0.0;
    // The character when one was built, else null.
    std::shared_ptr<AvatarModel> model;

    // Fingers on the preview (index to last position) and whether the mouse drags it.
    std::map<int32_t, glm::vec2> fingers;
    bool dragging = false;

    // Configures the preview (see the modes in item_preview.cpp); owners set the metas "v67_upgrade" and
    // "v47_auto_rotate" first.
    void setup(const std::string& id, float size_px = 100.0f, bool animate = false, bool display_weapon = true,
               bool force_3d = false, bool isolated_piece = false);
    // Builds the model of id under node, from the game's state (or saved_state); works on a preview never shown.
    void make_object(engine::Node* node, const std::string& id);
    // Hides every mesh below node outside a gear anchor ("V15Gear").
    static void hide_body(engine::Node* node, bool in_gear = false);
    // Reduces each body mesh of the model to the surfaces of the slot's garment, in the gear's material.
    void isolate_native_garment(const std::string& slot);
    // A surface's arrays without the vertices its indices leave unused.
    static engine::MeshArrays compact_surface(const engine::MeshArrays& arrays);
    // The view buttons and the hint below a preview.
    void controls(QNUI& ui, engine::Node* parent, bool detail = false);
    // True when the preview takes the event (turn, zoom, fingers); offered by the shell while a modal is open.
    bool handle_preview_event(const engine::InputEvent& event);
    void turn(float angle);
    void zoom(float factor);
    void reset_view();
    void focus_piece();
    // The box in node's space bounding every visible mesh below it.
    static engine::AABB get_bounds(const engine::Node& node, const engine::Transform3D& transform = {});

    // The key a preview of id caches its frozen picture under, from the upgrade override (-1 without) and, for
    // an isolated piece, the gender and the piece's owned level in state.
    static std::string key_for(const std::string& id, int64_t upgrade, bool isolated_piece,
                               const engine::Variant& state);
    // The process-wide frozen pictures by cache key; never emptied while the program runs.
    static std::map<std::string, std::shared_ptr<engine::Texture2D>>& frozen_images();
    // Whether id is a plain name (letters, digits, "_" and "-"), the only ids a file path is built from.
    static bool plain_id(const std::string& id);
    // The icon file shown for id in icon mode, or "" when none exists (or the id is no plain name).
    static std::string icon_file(const std::string& id);

protected:
    void _process(double delta) override;

private:
    Game* game() const;
    const engine::Variant& state() const;
    int64_t upgrade_override() const;
    void build_view(glm::ivec2 size);
    void frame(bool animate, bool force_3d);
    void pose_character(double delta);
    void try_freeze();
    bool press_clipped(glm::vec2 point);
    bool gear_object(engine::Node* node, const std::string& id);
    bool outfit_object(engine::Node* node, const std::string& id);
    bool weapon_object(engine::Node* node, const std::string& id);
    bool structure_object(engine::Node* node, const std::string& id);
    // Frames waited before a still picture is copied out.
    int freeze_wait = -1;
};
