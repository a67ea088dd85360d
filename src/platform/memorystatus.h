// SPDX-License-Identifier: MIT
#pragma once
// The platform's memory status: total physical memory and the memory load
// in percent, from /proc/meminfo (sysinfo() when it cannot be read).
// Tests install their own figures.
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

struct MemoryStatus {
    std::uint64_t totalPhysicalBytes = 0;
    std::uint64_t availablePhysicalBytes = 0;
    // 0..100: the part of physical memory in use.
    int memoryLoad() const;
};

MemoryStatus memoryStatus();
// Figures for tests; an empty function goes back to the system's.
void setMemoryStatusSource(std::function<MemoryStatus()> source);

// Parses the text of /proc/meminfo; nothing when MemTotal is missing.
std::optional<MemoryStatus> parseMeminfo(const char* text);

}  // namespace platform
