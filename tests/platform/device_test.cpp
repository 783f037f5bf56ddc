// The machine's memory and cores as the platform layer reads them, checked against the system's own reports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/device.h"

namespace {

// MemTotal of /proc/meminfo in bytes, 0 when the file says nothing.
uint64_t meminfo_total() {
    std::ifstream file("/proc/meminfo");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream row(line);
        std::string key;
        uint64_t kib = 0;
        if (row >> key >> kib && key == "MemTotal:") {
            return kib * 1024;
        }
    }
    return 0;
}

} // namespace

TEST(Device, PhysicalMemoryIsTheWholeOfWhatTheSystemReports) {
    const uint64_t reported = meminfo_total();
    if (reported == 0) {
        GTEST_SKIP() << "no /proc/meminfo here";
    }
    // The kernel counts in pages and rounds to whole kibibytes in the text.
    const uint64_t memory = engine::physical_memory();
    EXPECT_GE(memory + 4096, reported);
    EXPECT_LE(memory, reported + 4096);
}

TEST(Device, AtLeastOneCoreIsReported) {
    EXPECT_GE(engine::processor_cores(), 1);
}
