// Fails every test in which the game, drawn with a display, showed a text that its catalogue could not give in
// the language it was shown in: the failure names the language and the text. A test folder turns it on once with
// `const bool missing_texts_fail = testing_env::fail_on_missing_texts();` in a file of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/core/localization.h"

namespace testing_env {

class MissingTextsListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { Localization::clear_missing_texts(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        std::string listed;
        for (const std::string& text : Localization::missing_texts()) {
            listed += "\n  " + text;
        }
        if (!listed.empty()) {
            ADD_FAILURE() << info.test_suite_name() << "." << info.name()
                          << " showed texts without a catalogue row for their language:" << listed;
        }
        Localization::clear_missing_texts();
    }
};

inline bool fail_on_missing_texts() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new MissingTextsListener);
    return true;
}

} // namespace testing_env
