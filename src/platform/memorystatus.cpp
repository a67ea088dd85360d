// SPDX-License-Identifier: MIT
#include "platform/memorystatus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/sysinfo.h>

namespace platform {

namespace {
// The number in kB after "Name:" on its line, when the line is there.
std::optional<std::uint64_t> field(const char* text, const char* name)
{
    const std::size_t len = std::strlen(name);
    for (const char* line = text; line && *line;) {
        // The name must start a line and be followed directly by ':', so a search for Cached skips
        // the SwapCached line.
        if (std::strncmp(line, name, len) == 0 && line[len] == ':') {
            char* end = nullptr;
            const unsigned long long kb = std::strtoull(line + len + 1, &end, 10);
            // No digits after the colon (strtoull skips the blanks before them) makes the field
            // count as missing.
            if (end == line + len + 1)
                return std::nullopt;
            // A kB count whose byte value would not fit in 64 bits counts as missing rather than
            // wrapping.
            if (kb > UINT64_MAX / 1024)
                return std::nullopt;
            return static_cast<std::uint64_t>(kb) * 1024;
        }
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return std::nullopt;
}

MemoryStatus systemStatus()
{
    if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
        char buf[8192];
        // One byte is held back for the terminator written below; text past the buffer is cut off,
        // and fields beyond the cut read as missing.
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = '\0';
        if (const auto m = parseMeminfo(buf))
            return *m;
    }
    MemoryStatus m;
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // A mem_unit of 0 is taken as 1 byte; when sysinfo fails, both figures stay 0.
        const std::uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        m.totalPhysicalBytes = static_cast<std::uint64_t>(si.totalram) * unit;
        // Free plus buffer memory stands in for available memory here; the page cache is not
        // counted.
        m.availablePhysicalBytes = (static_cast<std::uint64_t>(si.freeram) + si.bufferram) * unit;
    }
    return m;
}
}  // namespace

int MemoryStatus::memoryLoad() const
{
    // Zero total, as when no figures could be read, gives load 0 and avoids dividing by zero.
    if (totalPhysicalBytes == 0)
        return 0;
    // Available memory above the total is clamped, so used memory never wraps below zero.
    const std::uint64_t avail = std::min(availablePhysicalBytes, totalPhysicalBytes);
    const std::uint64_t used = totalPhysicalBytes - avail;
    // used * 100 could overflow only beyond 160 EB; divide first when large.
    const std::uint64_t pct = used > UINT64_MAX / 100 ? used / (totalPhysicalBytes / 100) : used * 100 / totalPhysicalBytes;
    // E.g. 16 GiB total and 4 GiB available: used is 12 GiB, and 12 * 100 / 16 gives 75. The cap
    // at 100 catches the divide-first path, where the truncated total/100 can push the quotient
    // past 100.
    return static_cast<int>(std::min<std::uint64_t>(pct, 100));
}

std::optional<MemoryStatus> parseMeminfo(const char* text)
{
    const auto total = field(text, "MemTotal");
    if (!total)
        return std::nullopt;
    MemoryStatus m;
    m.totalPhysicalBytes = *total;
    // MemAvailable when the kernel reports it; otherwise free, buffers and page cache added, each
    // missing field counted as 0.
    if (const auto avail = field(text, "MemAvailable"))
        m.availablePhysicalBytes = *avail;
    else
        m.availablePhysicalBytes = field(text, "MemFree").value_or(0) + field(text, "Buffers").value_or(0) +
                                   field(text, "Cached").value_or(0);
    return m;
}

MemoryStatus MemoryMeter::status() const { return systemStatus(); }

namespace {
const MemoryMeter kSystemMeter;
// Never null: setMemoryMeter() falls back to the built-in meter when given null.
const MemoryMeter* gMeter = &kSystemMeter;
}  // namespace

const MemoryMeter& memoryMeter() { return *gMeter; }
void setMemoryMeter(const MemoryMeter* m) { gMeter = m ? m : &kSystemMeter; }

}  // namespace platform
