// SPDX-License-Identifier: MIT
#pragma once
// The platform's memory status: total physical memory and the memory load
// in percent, from /proc/meminfo (sysinfo() when it cannot be read).
// Tests install a meter of their own.
#include <cstdint>
#include <optional>

namespace platform {

struct MemoryStatus {
    std::uint64_t totalPhysicalBytes = 0;
    std::uint64_t availablePhysicalBytes = 0;
    // 0..100: the part of physical memory in use.
    int memoryLoad() const;
};

class MemoryMeter {
public:
    virtual ~MemoryMeter() = default;
    // The figures of this machine now.
    virtual MemoryStatus status() const;
};

// The meter in use; the system's unless a test installed its own.
const MemoryMeter& memoryMeter();
// Installs a meter (nullptr goes back to the system's). The caller keeps
// ownership and must outlive its use.
void setMemoryMeter(const MemoryMeter* m);

// Parses the text of /proc/meminfo; nothing when MemTotal is missing.
std::optional<MemoryStatus> parseMeminfo(const char* text);

}  // namespace platform
