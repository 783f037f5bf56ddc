// Test helper: whether a record of texts (step labels, captions) holds the expected ones in their order.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace testing_env {

// Every expected text appears in the record, in this order (others may stand between them).
inline bool in_order(const std::vector<std::string>& record, const std::vector<std::string>& expected) {
    auto at = record.begin();
    for (const std::string& label : expected) {
        at = std::find(at, record.end(), label);
        if (at == record.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace testing_env
