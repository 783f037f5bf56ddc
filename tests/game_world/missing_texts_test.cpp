// The tests here that draw the game fail on any text it showed without a translation in the current language.
#include "tests/support/missing_texts.h"

namespace {

const bool missing_texts_fail = testing_env::fail_on_missing_texts();

} // namespace
