// SPDX-License-Identifier: MIT
#pragma once
// The parallel ports "LPT1" to "LPT4" as character devices: /dev/lp0 to
// /dev/lp3. A port is opened for writing and never created, so a missing
// port is an I/O error and not a new file. Every write goes to the device
// in its own system call; nothing is gathered in a buffer.
//
// Which device stands behind a port name can be changed (tests point the
// ports at a FIFO or a file in a temporary folder).
#include <QString>
#include <cstddef>
#include <string>

namespace platform {

// Which device stands behind each port name.
class PortDevices {
public:
    virtual ~PortDevices() = default;
    // Device path for a port name; empty when the name is not a port. The
    // standard map: "LPT1".."LPT4" (any case) to /dev/lp0../dev/lp3.
    virtual std::string device(const QString& portName) const;
};

// The map in use; the standard one unless a test installed its own.
const PortDevices& portDevices();
// Installs a map (nullptr goes back to the standard one). The caller keeps
// ownership and must outlive its use.
void setPortDevices(const PortDevices* d);

// One open port. Results are DOS codes (0 for success).
class PortWriter {
public:
    PortWriter() = default;
    ~PortWriter();
    PortWriter(const PortWriter&) = delete;
    PortWriter& operator=(const PortWriter&) = delete;

    // Opens the device of `portName` for writing (truncating a regular
    // file, never creating one).
    int open(const QString& portName);
    // Writes `size` bytes with one write call (more only when the device
    // takes part of them).
    int write(const char* data, std::size_t size);
    // Closes the port; closing a port that is not open gives 103.
    int close();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& device() const { return device_; }

private:
    int fd_ = -1;
    std::string device_;
};

// "I/O-feil <code>: <port> (<device>)": the text of the platform's I/O
// error message for a port.
QString portErrorText(int code, const QString& portName, const std::string& device);

}  // namespace platform
