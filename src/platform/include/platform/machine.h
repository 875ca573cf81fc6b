// What the machine offers a render: the processors this process may use
// and the physical memory. Plain C++.
#pragma once

#include <cstdint>
#include <optional>

namespace kresmar {

// The threads that this process may run at once: the processors its
// affinity allows where the system tells, else the machine's count; at
// least 1.
unsigned UsableCores();

// The machine's physical memory in bytes, when the system tells it.
std::optional<std::uint64_t> PhysicalMemory();

}  // namespace kresmar
