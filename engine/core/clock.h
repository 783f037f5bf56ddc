// The injectable clock: monotonic time for frames and deadlines, wall time for dates.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t ticks_usec() const = 0;
    virtual int64_t unix_time_ms() const = 0;
    virtual void sleep_usec(int64_t usec) = 0;

    int64_t ticks_msec() const { return ticks_usec() / 1000; }
    double unix_time() const { return static_cast<double>(unix_time_ms()) / 1000.0; }
};

class SystemClock final : public Clock {
public:
    int64_t ticks_usec() const override;
    int64_t unix_time_ms() const override;
    void sleep_usec(int64_t usec) override;
};

// Tests set and advance it by hand; sleeping advances it instead of waiting.
class ManualClock final : public Clock {
public:
    int64_t ticks_usec() const override { return ticks_usec_; }
    int64_t unix_time_ms() const override { return unix_ms_; }
    void sleep_usec(int64_t usec) override { advance_usec(usec); }

    void advance_usec(int64_t usec) {
        ticks_usec_ += usec;
        unix_ms_ += usec / 1000;
    }
    void advance_seconds(double s) { advance_usec(static_cast<int64_t>(s * 1e6)); }
    void set_unix_time_ms(int64_t ms) { unix_ms_ = ms; }

private:
    int64_t ticks_usec_ = 0;
    int64_t unix_ms_ = 1'767'225'600'000; // 2026-01-01T00:00:00Z
};

} // namespace engine
