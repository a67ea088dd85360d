// SPDX-License-Identifier: MIT
#pragma once
// A fresh world for each test of the application services: its own
// APPDATA, TEMP and current folder, empty stores, a fixed clock and an
// empty registry.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/hs_reg.h"
#include "common/textfil.h"
#include "platform/registry.h"
#include "support/testsupport.h"

// Each test gets a fresh QTemporaryDir, and SetUp points APPDATA, TEMP and the current folder into
// it. TearDown writes back the saved values, so files, settings and log state a test leaves behind
// are dropped before the next one.
class CommonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // These are saved before anything changes because TearDown writes them back
        // unconditionally. A variable that was unset comes back set but empty.
        savedAppData = qgetenv("APPDATA");
        savedTemp = qgetenv("TEMP");
        savedUser = qgetenv("USERNAME");
        savedCwd = QDir::currentPath();
        savedLocale = QLocale();  // the start-up sets the default
        appdata = tmp.filePath(QStringLiteral("appdata"));
        qputenv("APPDATA", appdata.toLocal8Bit());
        qputenv("TEMP", tmp.filePath(QStringLiteral("temp")).toLocal8Bit());
        qputenv("USERNAME", "ola");
        QDir().mkpath(tmp.filePath(QStringLiteral("cwd")));
        QDir::setCurrent(tmp.filePath(QStringLiteral("cwd")));
        resetSettingsForTests();
        resetProgramLogForTests();
        resetSystemQueriesForTests();
        // The registry is a member of the fixture, so TearDown must detach it with nullptr before
        // the fixture is destroyed.
        platform::setRegistry(&reg);
        testsupport::messages().clear();
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCwd);
        QLocale::setDefault(savedLocale);
        qputenv("APPDATA", savedAppData);
        qputenv("TEMP", savedTemp);
        qputenv("USERNAME", savedUser);
        platform::setRegistry(nullptr);
        resetSettingsForTests();
        resetProgramLogForTests();
        resetSystemQueriesForTests();
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file reads as an empty array, so tests can compare contents
        // without checking that the file opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A fatal assertion in a void helper returns only from this helper. The calling test goes
        // on after a failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    static void makeReadOnly(const QString& path)
    {
        ::chmod(QFile::encodeName(path).constData(), 0444);
    }
    // Log lines without their time stamp.
    static QStringList logTexts()
    {
        QStringList out;
        for (const QString& l : programLog().lines)
            out << l.section(QLatin1Char(' '), 2);
        return out;
    }
    QString settingsPath() const { return appdata + QStringLiteral("/Norvalde/etc/norvalde.ini"); }

    QTemporaryDir tmp;
    QString appdata;
    platform::MapRegistry reg;
    testsupport::FakeClock fakeClock;
    // Declared after fakeClock so it is built after, and destroyed before, the clock it refers to.
    testsupport::ClockScope clockScope{fakeClock};

private:
    QByteArray savedAppData, savedTemp, savedUser;
    QString savedCwd;
    QLocale savedLocale;
};
