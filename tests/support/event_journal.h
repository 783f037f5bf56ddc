// Test helper: the lines a client process wrote to its event journal, read back from the per-user data folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/variant.h"

namespace testing_env {

struct LoggedEvent {
    std::string event;
    engine::Variant data; // the context as written
    std::string scene;
    engine::Variant line; // the whole line
};

inline std::vector<LoggedEvent>
logged_events(const std::filesystem::path& file = engine::user_path("v45_events.jsonl")) {
    std::vector<LoggedEvent> events;
    std::ifstream in(file);
    std::string text;
    while (std::getline(in, text)) {
        engine::Variant line = engine::parse_json_or(text, engine::Variant());
        events.push_back({engine::text_field(line, "event"), engine::field(line, "context"),
                          engine::text_field(line, "scene"), line});
    }
    return events;
}

// Forgets what was logged so far.
inline void clear_logged_events(const std::filesystem::path& file = engine::user_path("v45_events.jsonl")) {
    std::error_code error;
    std::filesystem::remove(file, error);
}

} // namespace testing_env
