// SPDX-License-Identifier: MIT
// lynmaler-run is built from the core libraries only: the executable asks
// the dynamic loader for Qt Core and for none of Qt's user-interface
// libraries, and runs on a machine without a display.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>
#include <optional>

#include "lynversion.h"
#include "support/testsupport.h"

namespace {

const QString kRunner = QStringLiteral(LYN_RUNNER_PATH);

template <typename T>
std::optional<T> readAt(const QByteArray& file, quint64 offset)
{
    if (offset > quint64(file.size()) || quint64(file.size()) - offset < sizeof(T))
        return std::nullopt;
    T value;
    std::memcpy(&value, file.constData() + offset, sizeof(T));
    return value;
}

// The DT_NEEDED entries of a 64-bit ELF file: the libraries the dynamic
// loader loads for it, as `readelf -d` lists them. Empty with `error` set
// when the file is no such ELF file.
QStringList neededLibraries(const QString& path, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open ") + path;
        return {};
    }
    const QByteArray file = f.readAll();
    const auto eh = readAt<Elf64_Ehdr>(file, 0);
    if (!eh || std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) {
        error = QStringLiteral("not a 64-bit ELF file");
        return {};
    }
    const auto section = [&](quint64 index) { return readAt<Elf64_Shdr>(file, eh->e_shoff + index * eh->e_shentsize); };
    QStringList needed;
    bool dynamicSeen = false;
    for (quint64 i = 0; i < eh->e_shnum; ++i) {
        const auto dyn = section(i);
        if (!dyn) {
            error = QStringLiteral("section header out of the file");
            return {};
        }
        if (dyn->sh_type != SHT_DYNAMIC)
            continue;
        dynamicSeen = true;
        const auto strings = section(dyn->sh_link);
        if (!strings || strings->sh_type != SHT_STRTAB) {
            error = QStringLiteral("the dynamic section has no string table");
            return {};
        }
        for (quint64 at = dyn->sh_offset; at + sizeof(Elf64_Dyn) <= dyn->sh_offset + dyn->sh_size;
             at += sizeof(Elf64_Dyn)) {
            const auto entry = readAt<Elf64_Dyn>(file, at);
            if (!entry || entry->d_tag == DT_NULL)
                break;
            if (entry->d_tag != DT_NEEDED)
                continue;
            const quint64 name = strings->sh_offset + entry->d_un.d_val;
            if (entry->d_un.d_val >= strings->sh_size || name >= quint64(file.size())) {
                error = QStringLiteral("a library name out of the string table");
                return {};
            }
            needed << QString::fromLatin1(file.constData() + name);
        }
    }
    if (!dynamicSeen)
        error = QStringLiteral("no dynamic section");
    return needed;
}

TEST(RunnerCore, NeedsQtCoreAndNoUserInterfaceLibrary)
{
    QString error;
    const QStringList needed = neededLibraries(kRunner, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::string all = needed.join(u' ').toStdString();
    // The list is read right: the C library and Qt Core are on it.
    EXPECT_TRUE(needed.contains(QStringLiteral("libc.so.6"))) << all;
    EXPECT_TRUE(needed.contains(QStringLiteral("libQt6Core.so.6"))) << all;
    const QRegularExpression ui(QStringLiteral("^libQt6(Gui|Widgets|PrintSupport|OpenGL|OpenGLWidgets)\\."));
    for (const QString& lib : needed)
        EXPECT_FALSE(ui.match(lib).hasMatch()) << lib.toStdString() << " in " << all;
}

// A server without a desktop: no display, no platform plugin chosen.
TEST(RunnerCore, RunsWithoutADisplay)
{
    struct Case {
        const char* name;
        QStringList args;
        QString firstLine;  // the first line of standard output, a pattern
    };
    const Case cases[] = {
        // 2 files × 2 blocks × 256 bytes, written and read back: 2 KB.
        {"run", {"--files", "2", "--blocks", "2", "--block-size", "256", "--rounds", "1"},
         QStringLiteral("^2 KB overført, +\\d+ KB sec$")},
        {"sweep", {"--sweep"}, QStringLiteral("^Blokkstørrelse 16, \\d+ blokker$")},
    };
    QTemporaryDir home(testsupport::scratchBase());
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(v));
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "APPDATA", "TMPDIR"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(v));
        env.insert(QString::fromLatin1(v), home.filePath(QString::fromLatin1(v)));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir target(testsupport::scratchBase());
        ASSERT_TRUE(target.isValid());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kRunner, c.args + QStringList{target.path()});
        ASSERT_TRUE(p.waitForStarted(10000));
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            FAIL() << "lynmaler-run did not end in time";
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        // Nothing on standard error but the run's own warnings (a read-back
        // that fits in memory): no word from Qt about a display.
        for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(QStringLiteral("Advarsel: "))) << line.toStdString();
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(QRegularExpression(c.firstLine).match(lines.first()).hasMatch()) << out.toStdString();
        EXPECT_TRUE(QDir(target.path()).entryList({QStringLiteral("FIL*")}, QDir::Files).isEmpty());
    }
}

}  // namespace

namespace {

// The window program answers --version and --help on a machine without a
// display too, and ends there.
TEST(ProgramCommandLine, VersionAndHelpNeedNoDisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(v));
    const struct {
        const char* arg;
        QString firstLine;
    } cases[] = {
        {"--version", QStringLiteral("Lynmaler " LYN_VERSION)},
        {"--help", QStringLiteral("Bruk: Lynmaler [--debug] [-install] [-ip ADRESSE] [--user NAVN]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LYN_PROGRAM_PATH), {QString::fromLatin1(c.arg)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0), c.firstLine);
        EXPECT_TRUE(p.readAllStandardError().isEmpty());
    }
}

}  // namespace
