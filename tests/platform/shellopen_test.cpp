// SPDX-License-Identifier: MIT
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/ui/shellopen.h"
#include "support/testsupport.h"

using platform::ShellAction;
using Kind = platform::ShellAction::Kind;

namespace {

// The folder holds a subfolder, a plain document, and two owner-executable files; "-rf" and
// "-doc.txt" let cases check names that look like command-line options.
class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        QDir().mkpath(root + "/folder");
        touch(root + "/notes.txt", false);
        touch(root + "/tool", true);
        touch(root + "/-rf", true);
        touch(root + "/-doc.txt", false);
    }
    // An ASSERT in this helper returns only from touch, so SetUp goes on after a failed file and
    // the case using it fails later.
    static void touch(const QString& path, bool executable)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    QTemporaryDir tmp;
    QString root;
};

// Fields after kind default to empty so None cases can leave them out; url is checked only for
// OpenUrl, and program, args and workdir only for StartProgram.
struct Case {
    const char* what;
    QString file, params, folder;
    Kind kind;
    QString url = {};      // OpenUrl: the expected URL
    QString program = {};  // StartProgram
    QStringList args = {};
    QString workdir = {};
};

// notepad.exe, in any letter case, opens an existing document as a file URL; explorer.exe is
// matched by file name whatever folder it is given in and opens an existing folder. Only http and
// https addresses with a host are opened. Any other name is resolved against the folder: an
// executable is started with the whole parameter text as one argument, not split on spaces, a
// document or folder goes to the default opener, and a folder's trailing slash is dropped from its
// URL.
TEST_F(ShellOpenTest, EachKindOfRequestBecomesItsAction)
{
    const QString r = root;
    const Case cases[] = {
        {"notepad opens the document", "notepad.exe", r + "/notes.txt", "", Kind::OpenUrl, "file://" + r + "/notes.txt"},
        {"notepad, any case", "NOTEPAD.EXE", r + "/notes.txt", "", Kind::OpenUrl, "file://" + r + "/notes.txt"},
        {"notepad with a missing file", "notepad.exe", r + "/none.txt", "", Kind::None},
        {"notepad without a file", "notepad.exe", "", "", Kind::None},
        {"notepad is no folder opener", "notepad.exe", r + "/folder", "", Kind::None},
        {"explorer opens the folder", r + "/explorer.exe", r + "/folder", r + "/folder", Kind::OpenUrl,
         "file://" + r + "/folder"},
        {"explorer with a missing folder", "/etc/explorer.exe", r + "/gone", r + "/gone", Kind::None},
        {"explorer without a folder", "/etc/explorer.exe", "", "", Kind::None},
        {"web address", "https://www.example.org/side?a=1", "", "", Kind::OpenUrl, "https://www.example.org/side?a=1"},
        {"plain web address", "http://example.org/", "", "", Kind::OpenUrl, "http://example.org/"},
        {"other schemes open nothing", "javascript:alert(1)", "", "", Kind::None},
        {"no file URLs either", "file:///etc/passwd", "", "", Kind::None},
        {"address without a host", "https:///x", "", "", Kind::None},
        {"program with its parameter text as one argument", r + "/tool", "/a b/c --x", r, Kind::StartProgram, {},
         r + "/tool", {"/a b/c --x"}, r},
        {"program without parameters", r + "/tool", "", "", Kind::StartProgram, {}, r + "/tool", {}, ""},
        {"relative program in its folder", "tool", "", r, Kind::StartProgram, {}, r + "/tool", {}, r},
        {"a name beginning with - stays a path", "-rf", "", r, Kind::StartProgram, {}, r + "/-rf", {}, r},
        {"a document beginning with -", "notepad.exe", "-doc.txt", r, Kind::OpenUrl, "file://" + r + "/-doc.txt"},
        {"document to the default opener", r + "/notes.txt", "", "", Kind::OpenUrl, "file://" + r + "/notes.txt"},
        {"folder to the default opener", r + "/folder/", "", "", Kind::OpenUrl, "file://" + r + "/folder"},
        {"missing file opens nothing", r + "/gridvarp.exe", "", "", Kind::None},
        {"empty text opens nothing", "", "", "", Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // resolveShellOpen only decides the action; nothing is launched here.
        const ShellAction a = platform::resolveShellOpen(c.file, c.params, c.folder);
        // The kinds are compared as ints so gtest can print them on a mismatch.
        ASSERT_EQ(int(a.kind), int(c.kind));
        if (c.kind == Kind::OpenUrl) {
            EXPECT_EQ(a.url.toString(), c.url);
        }
        if (c.kind == Kind::StartProgram) {
            EXPECT_EQ(a.program, c.program);
            EXPECT_EQ(a.arguments, c.args);
            EXPECT_EQ(a.workingFolder, c.workdir);
        }
    }
}

// The recorder replaces the launcher so nothing runs, and keeps each request with the cursor shape
// in force during launch; ShellOpen must show the wait cursor around the launch and leave no
// override cursor afterwards.
TEST_F(ShellOpenTest, HandsTheRequestOverUnderTheHourglass)
{
    struct Recorder : platform::ShellLauncher {
        void launch(const platform::ShellRequest& r, const ShellAction& a) const override
        {
            seen.push_back(r);
            EXPECT_EQ(int(a.kind), int(Kind::StartProgram));
            if (const QCursor* c = QGuiApplication::overrideCursor())
                during = c->shape();
        }
        // mutable because launch is a const method.
        mutable std::vector<platform::ShellRequest> seen;
        mutable Qt::CursorShape during = Qt::ArrowCursor;
    } recorder;
    platform::setShellLauncher(&recorder);
    platform::ShellOpen(root + "/tool", "p", root);
    // Uninstalled at once, before any assert can end the test, so the launcher is never left
    // pointing at this local object.
    platform::setShellLauncher(nullptr);
    const auto& seen = recorder.seen;
    const Qt::CursorShape during = recorder.during;

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].file, root + "/tool");
    EXPECT_EQ(seen[0].parameters, "p");
    EXPECT_EQ(seen[0].folder, root);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
