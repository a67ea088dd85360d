// SPDX-License-Identifier: MIT
#include "platform/parport.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/dosresult.h"

namespace platform {

// The name is trimmed and upper-cased first, so " lpt3" maps too: the digit minus '1' gives the
// device number, here /dev/lp2, and any other length, prefix or digit gives an empty path.
std::string PortDevices::device(const QString& portName) const
{
    const QString n = portName.trimmed().toUpper();
    if (n.size() == 4 && n.startsWith(QLatin1String("LPT")) && n.at(3) >= QLatin1Char('1') && n.at(3) <= QLatin1Char('4'))
        return "/dev/lp" + std::to_string(n.at(3).unicode() - u'1');
    return {};
}

namespace {
// The standard map lives for the whole program, so gDevices always has something to point at and
// setPortDevices only swaps the pointer.
const PortDevices kStandardDevices;
const PortDevices* gDevices = &kStandardDevices;
}  // namespace

const PortDevices& portDevices() { return *gDevices; }
void setPortDevices(const PortDevices* d) { gDevices = d ? d : &kStandardDevices; }

PortWriter::~PortWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int PortWriter::open(const QString& portName)
{
    // A second open closes the first descriptor, so one writer never holds two.
    if (fd_ >= 0)
        close();
    device_ = portDevices().device(portName);
    if (device_.empty())
        return 2;  // not a port: nothing to open, and no file is made for it
    // Retried only when a signal interrupts the call; without O_CREAT a missing device fails here
    // instead of becoming a new file.
    int fd;
    do {
        fd = ::open(device_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return dosCodeFromErrno(errno, device_, IoDirection::Write);
    fd_ = fd;
    return 0;
}

int PortWriter::write(const char* data, std::size_t size)
{
    if (fd_ < 0)
        return kFileNotOpen;
    // A partial write moves data on and shrinks size until all is out; a write of zero bytes is
    // reported as EIO so the loop cannot spin.
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return dosCodeFromErrno(errno, device_, IoDirection::Write);
        }
        if (n == 0)
            return dosCodeFromErrno(EIO, device_, IoDirection::Write);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int PortWriter::close()
{
    if (fd_ < 0)
        return kFileNotOpen;
    // fd_ is cleared before the call, so the writer counts as closed even when close reports an
    // error.
    const int fd = fd_;
    fd_ = -1;
    // The descriptor is gone after close() even when it reports EINTR.
    if (::close(fd) != 0 && errno != EINTR)
        return dosCodeFromErrno(errno, device_, IoDirection::Write);
    return 0;
}

// Code 5 on "LPT1" with "/dev/lp0" gives "I/O-feil 5: LPT1 (/dev/lp0)"; the bracket is left out
// when no device is known.
QString portErrorText(int code, const QString& portName, const std::string& device)
{
    QString text = QStringLiteral("I/O-feil %1: %2").arg(code).arg(portName);
    if (!device.empty())
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(device.c_str()));
    return text;
}

}  // namespace platform
