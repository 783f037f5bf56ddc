// V46Loading — the loading screen: an opaque layer above the interface while an era loads or play connects.
// It shows the game icon, the title, a turning green ring and the current step's caption. It covers era loads
// (with 3D rendering off) and the wait for an online connection afterwards, which gives up after 20 seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/box_container.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_shader.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

class V46Loading : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 200;
    static constexpr int PRIORITY = -100;
    static constexpr int64_t CONNECTION_TIMEOUT_MS = 20000;
    static constexpr int64_t DRAW_INTERVAL_MS = 100;
    // Radians of ring phase per millisecond shown.
    static constexpr double PHASE_PER_MS = 0.0045;
    static constexpr const char* ICON = "assets/icon_v11.png";
    static constexpr const char* TIMED_OUT = "Connection timed out. Please try again.";

    V46Loading();
    ~V46Loading() override;
    BEHAVIOUR_IDENTITY(V46Loading)

    bool active = false;
    bool loading_era = false;
    int64_t started_ms = 0;
    int64_t last_draw = 0;
    bool previous_3d_disabled = false;
    bool owns_viewport = false;
    std::string last_authentication_error;

    engine::NodeRef<engine::ColorRect> root;
    engine::NodeRef<engine::TextureRect> icon;
    engine::NodeRef<engine::Label> caption;
    engine::NodeRef<engine::Control> ring;
    engine::NodeRef<engine::VBoxContainer> column;

    void begin(const std::string& message = "Loading era\u2026", bool era = false);
    void set_progress(const std::string& message);
    void pulse(bool force = false);
    void restore_3d();
    void finish();
    void finish_era();
    void authentication_failed(const std::string& message);

    // The ring's current phase in radians (0 before the first pulse).
    float ring_phase() const;

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void build();
    void layout();
    int64_t now_ms() const;
    bool built() const { return root.get() != nullptr; }
    bool waiting_for_connection() const;
    bool rift_transfer_running() const;

    std::shared_ptr<engine::CanvasShaderMaterial> ring_material_;
};
