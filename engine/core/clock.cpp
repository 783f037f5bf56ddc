// The system clock.
#include "engine/core/clock.h"

#include <chrono>
#include <thread>

namespace engine {

int64_t SystemClock::ticks_usec() const {
    using namespace std::chrono;
    // Set on the first call and shared by all instances, so ticks count from about 0 at that call.
    static const auto start = steady_clock::now();
    return duration_cast<microseconds>(steady_clock::now() - start).count();
}

int64_t SystemClock::unix_time_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Zero or negative durations return at once, so callers may pass an overdue wait.
void SystemClock::sleep_usec(int64_t usec) {
    if (usec > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(usec));
    }
}

} // namespace engine
