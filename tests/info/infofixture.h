// SPDX-License-Identifier: MIT
#pragma once
// A started program in a private world (APPDATA, TEMP, USERPROFILE, WINDIR
// and SystemRoot of its own), logging on, with every ShellOpen recorded
// instead of carried out.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <vector>

#include "common/commonfixture.h"
#include "platform/ui/shellopen.h"

struct ShellRecord {
    platform::ShellRequest request;
    platform::ShellAction action;
    int logLinesAtCall = 0;
};

class InfoTest : public CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        saved_ = {qgetenv("USERPROFILE"), qgetenv("WINDIR"), qgetenv("SystemRoot")};
        home = tmp.filePath(QStringLiteral("home"));
        windir = tmp.filePath(QStringLiteral("windows"));
        QDir().mkpath(home);
        QDir().mkpath(windir);
        qputenv("USERPROFILE", home.toLocal8Bit());
        qputenv("WINDIR", windir.toLocal8Bit());
        qputenv("SystemRoot", windir.toLocal8Bit());
        ApplicationStartup(QStringList{});
        programLog().LogEnabled = true;
        platform::setShellLauncher(&launcher_);
    }
    void TearDown() override
    {
        platform::setShellLauncher(nullptr);
        qputenv("USERPROFILE", saved_[0]);
        qputenv("WINDIR", saved_[1]);
        qputenv("SystemRoot", saved_[2]);
        CommonTest::TearDown();
    }

    QString home, windir;
    std::vector<ShellRecord> shell;
    std::function<void(const platform::ShellRequest&)> onShell;

private:
    // Records each request in `shell` with the log's length at the time.
    class RecordingLauncher : public platform::ShellLauncher {
    public:
        explicit RecordingLauncher(InfoTest& test) : test_(test) {}
        void launch(const platform::ShellRequest& r, const platform::ShellAction& a) const override
        {
            test_.shell.push_back({r, a, int(programLog().lines.size())});
            if (test_.onShell)
                test_.onShell(r);
        }

    private:
        InfoTest& test_;
    };
    RecordingLauncher launcher_{*this};
    std::vector<QByteArray> saved_;
};
