// V27Audio — the music: chooses the track for what the player is doing and puts it on Game's music player.
// The context is the title menu, an era, a course or an arena.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/node.h"

class V27Audio : public engine::Node {
public:
    struct Track {
        std::string_view context;
        std::string_view path;
    };

    static constexpr std::array<Track, 11> TRACKS{{
        {"menu", "assets/audio/music.mp3"},
        {"era_0", "assets/audio/v27/era_jurassic.mp3"},
        {"era_1", "assets/audio/v27/era_medieval.mp3"},
        {"era_2", "assets/audio/v27/era_future.mp3"},
        {"era_3", "assets/audio/v27/era_ancient.mp3"},
        {"era_4", "assets/audio/v27/era_present.mp3"},
        {"era_5", "assets/audio/v27/era_industrial.mp3"},
        {"sky", "assets/audio/v27/obby_sky.mp3"},
        {"lava", "assets/audio/v27/arena_storm_lava.mp3"},
        {"storm", "assets/audio/v27/arena_storm_lava.mp3"},
        {"arena", "assets/audio/v27/arena_battle.mp3"},
    }};
    static constexpr double TRACK_VOLUME_DB = -18.0;

    BEHAVIOUR_CLASS(V27Audio, engine::Node)

    // The context whose track the music player holds; "" until the first refresh.
    std::string current;

    std::string context() const;
    void refresh();

    // The track of a context; the menu's for a context without one.
    static std::string_view track_for(std::string_view context);
};
