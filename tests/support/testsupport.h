// SPDX-License-Identifier: MIT
#pragma once
// Shared helpers for the tests: a fixed clock, a record of the message
// boxes the program showed, the fake main window host (fakehost.h) and a
// place for scratch folders.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/enginestate.h"
#include "platform/clock.h"
#include "support/fakehost.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }

namespace testsupport {

// A clock whose wall time and steady time the test sets; each read of the
// steady clock can advance it by a fixed step. The reads that split a span
// into parts see a clock of their own, `split`, which only the test moves.
// Several threads may read it at once (the fields are set while none runs).
class FakeClock : public platform::Clock {
public:
    platform::DateTime wall = 45000.5L;  // 15 Mar 2023, noon
    mutable double steady = 1000.0;
    double stepPerRead = 0.0;
    double split = 0.0;
    double splitSeconds() const override { return split; }
    platform::DateTime now() const override { return wall; }
    double steadySeconds() const override
    {
        const std::lock_guard lock(mutex_);
        const double v = steady;
        steady += stepPerRead;
        return v;
    }

private:
    mutable std::mutex mutex_;
};

// Installs `c` for the scope of the object.
class ClockScope {
public:
    explicit ClockScope(const platform::Clock& c) { platform::setClock(&c); }
    ~ClockScope() { platform::setClock(nullptr); }
};

// Template for a QTemporaryDir of the tests' target folders: on tmpfs when
// there is one, so runs stay quick; otherwise the default temporary folder.
inline QString scratchBase()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lynXXXXXX") : QString();
}

// The bytes of a file, empty when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Makes `bytes` the whole content of the file at `path`.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Message boxes shown since the last clear: (caption, text).
std::vector<std::pair<QString, QString>>& messages();
void installMessageRecorder();

}  // namespace testsupport
