// QNV39HUD — the client's screens of the Nexus divisions: the shared map modal with its minimap, the division
// menu, the contract and quartermaster modals, the players of a division and the objective line of the Nexus map.
// QNV39Map — the minimap drawn inside the shared map modal, redrawn twice a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/image/color.h"
#include "engine/ui/control.h"

class QNUI;

namespace QNV39HUD {

// The player stands this close to a division's centre to use its menu.
inline constexpr double NEAR = 30.0;
inline constexpr size_t MOST_PLAYERS = 12;
inline constexpr double PROFILE_REACH = 35.0;

// The short names of the activity rows, in order.
struct Activity {
    const char* mode;
    const char* label;
};
inline constexpr Activity ACTIVITIES[] = {
    {"Co-op Mission", "CO-OP"}, {"World Boss", "BOSS"}, {"Arena", "ARENA"}, {"Era", "EPOCĂ"}};

void map_menu();
void menu(int64_t era, const std::string& mode = "");
void enter(int64_t era, const std::string& mode, bool solo);
void quest(int64_t era);
void shop(int64_t era);
void players(int64_t era);
std::string objective();
// The minimap's least size for a root of width w.
glm::vec2 map_size(float width);

} // namespace QNV39HUD

class QNV39Map : public engine::Control {
    BEHAVIOUR_CLASS(QNV39Map, engine::Control)

    static constexpr double PERIOD = 0.5;
    double clock = PERIOD;

    // One thing drawn, in order: a disc, an outline, a line or a text.
    struct Mark {
        enum class Kind { Disc, Outline, Line, Text } kind;
        glm::vec2 at{0.0f};
        float size = 0.0f;
        engine::Color color = engine::Color::white();
        glm::vec2 to{0.0f};
        std::string text{};
        int font_size = 12;
    };
    std::vector<Mark> marks;

    // Pixels per metre, and the map point of a world point (x, z), for the control's current size.
    float scale();
    glm::vec2 point(float x, float z);
    // The marks of the Nexus as it stands.
    void collect();

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(engine::Canvas& canvas) override;
};
