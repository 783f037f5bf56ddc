// What the machine the program runs on offers: its physical memory and its processor cores.
#pragma once

#include <cstdint>

namespace engine {

// Bytes of physical memory, 0 when the system does not say.
uint64_t physical_memory();
// Processor cores the system reports, at least 1.
int processor_cores();

} // namespace engine
