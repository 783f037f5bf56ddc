// Stand-ins for the game-core services that later work builds: the translator and the save slots.
// Each is the smallest form that lets start-up, new games and saving run; the real classes replace them.
#pragma once

#include <string>

#include "engine/core/node.h"

// Stand-in: shows every text as its source text until the translation tables arrive.
class Localization : public engine::Node {
public:
    Localization() : Node("Localization") {}
    std::string_view class_name() const override { return "Localization"; }
    bool is_behaviour() const override { return true; }
    std::string translate(const std::string& text) const { return text; }
    // The current language code.
    std::string locale = "ro";
};

// Stand-in: a single implicit slot that always accepts a new adventure and online play; the active save
// file is always the slot's.
class QNV78Saves : public engine::Node {
public:
    QNV78Saves() : Node("QNV78Saves") {}
    std::string_view class_name() const override { return "QNV78Saves"; }
    bool is_behaviour() const override { return true; }
    bool reserve_new() { return true; }
    bool online_allowed() const { return true; }
    bool prepare_active() { return true; }
    int current() const { return 1; }
    int captures = 0;
    bool capture() {
        ++captures;
        return true;
    }
};
