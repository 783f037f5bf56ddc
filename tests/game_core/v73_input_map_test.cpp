// V73Platform's input map: the default bindings, whether Space is added to jump, and the movement vector.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL_keycode.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "game/core/v73_platform.h"
#include "tests/support/input_events.h"

using engine::ActionEvent;
using engine::Input;
using testing_env::key;

namespace {

// Each test gets its own tree, which already holds the Input service. The platform is left out, so
// a test can decide when the default bindings are made.
class InputMap : public ::testing::Test {
protected:
    // Declared before input, whose initialiser calls add_autoload on this tree.
    engine::SceneTree tree;
    Input* input = tree.add_autoload(std::make_unique<Input>());

    // Adding the service is enough to set up the bindings: the tests below read them without
    // calling ensure_input_map themselves.
    V73Platform* add_platform() {
        return tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "linux"}));
    }
};

} // namespace

// The expected names come from walking ACTIONS, so the final comparison checks that the map lists
// the same actions in the table's order, with none extra.
TEST_F(InputMap, DefaultMapHasEveryActionInOrderWithItsKey) {
    add_platform();
    std::vector<std::string> expected;
    for (const auto& action : V73Platform::ACTIONS) {
        expected.emplace_back(action.name);
        const auto& events = input->action_get_events(std::string(action.name));
        // An action without a default key must still be registered, only with an empty event list.
        if (action.key == engine::KEY_NONE) {
            EXPECT_TRUE(events.empty()) << action.name;
        } else {
            // An assertion, because the next line indexes the first event and would read past an
            // empty list.
            ASSERT_EQ(events.size(), 1u) << action.name;
            EXPECT_EQ(events[0], ActionEvent::key(action.key)) << action.name;
        }
    }
    EXPECT_EQ(input->get_actions(), expected);
    // These two are named outright. The loop follows the table, so it would still pass if they
    // were dropped from it or given a key.
    EXPECT_TRUE(input->has_action("attack"));
    EXPECT_TRUE(input->has_action("spell"));
    EXPECT_TRUE(input->action_get_events("attack").empty());
    EXPECT_TRUE(input->action_get_events("spell").empty());
}

TEST_F(InputMap, ExistingJumpBindingsDecideWhetherSpaceIsAdded) {
    // Space counts as already bound if jump has it either as a physical key or as the layout's key
    // code. Any other binding is kept and Space is appended.
    struct Case {
        const char* name;
        ActionEvent existing;
        bool space_added;
    };
    const std::vector<Case> cases = {
        {"another physical key", ActionEvent::key(engine::KEY_J), true},
        {"a mouse button", ActionEvent::mouse_button(engine::MOUSE_RIGHT), true},
        {"Space by position", ActionEvent::key(engine::KEY_SPACE), false},
        {"Space by the layout's key", ActionEvent::key(0, SDLK_SPACE), false},
    };
    for (const auto& c : cases) {
        // The jump action has to exist before the platform enters the tree, so each case builds
        // its own tree and does not use the fixture's.
        engine::SceneTree t;
        auto* map = t.add_autoload(std::make_unique<Input>());
        map->add_action("jump");
        map->action_add_event("jump", c.existing);
        t.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "linux"}));
        // The comparison covers order too: the existing event stays first and Space, if added,
        // comes second.
        std::vector<ActionEvent> expected{c.existing};
        if (c.space_added) {
            expected.push_back(ActionEvent::key(engine::KEY_SPACE));
        }
        EXPECT_EQ(map->action_get_events("jump"), expected) << c.name;
    }
}

// Entering the tree has already made the bindings once, so this explicit call is the second run. A
// repeated Space would make the jump count 2.
TEST_F(InputMap, RunningTheDefaultsAgainAddsNothing) {
    V73Platform* platform = add_platform();
    platform->ensure_input_map();
    EXPECT_EQ(input->get_actions().size(), V73Platform::ACTIONS.size());
    EXPECT_EQ(input->action_get_events("jump").size(), 1u);
}

TEST_F(InputMap, MoveVectorFromKeysIsAtMostOneLong) {
    struct Case {
        std::vector<int32_t> keys;
        float x;
        float y;
    };
    // Two perpendicular keys give (-1, -1) or (1, 1), which is 1.414 long. Scaled to length 1,
    // each part is the square root of 0.5, about 0.7071. Up is negative y, and opposite keys
    // cancel to zero.
    const float d = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {{engine::KEY_W}, 0.0f, -1.0f},
        {{engine::KEY_A, engine::KEY_W}, -d, -d},
        {{engine::KEY_S, engine::KEY_D}, d, d},
        {{engine::KEY_A, engine::KEY_D}, 0.0f, 0.0f},
        {{}, 0.0f, 0.0f},
    };
    V73Platform* platform = add_platform();
    for (const auto& c : cases) {
        for (int32_t k : c.keys) {
            tree.push_input(key(k, true));
        }
        // The pressed keys are read only after a step of the tree.
        tree.step(1.0 / 60.0);
        const glm::vec2 v = platform->move_vector();
        EXPECT_NEAR(v.x, c.x, 1e-5f) << c.keys.size() << " keys";
        EXPECT_NEAR(v.y, c.y, 1e-5f) << c.keys.size() << " keys";
        // One platform serves all cases, so keys left down would add to the next case's vector.
        for (int32_t k : c.keys) {
            tree.push_input(key(k, false));
        }
        tree.step(1.0 / 60.0);
    }
}
