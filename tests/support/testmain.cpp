// SPDX-License-Identifier: MIT
// Test entry: one QApplication for all tests, offscreen, with a private
// APPDATA, TEMP and current folder for each test so that nothing touches
// the user's own files, another test process's or another test's, and the
// platform message boxes recorded instead of shown.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <utility>
#include <gtest/gtest.h>

#include "platform/ui/guiservices.h"
#include "platform/messages.h"
#include "support/testsupport.h"
#include "support/fakefiles_impl.h"

namespace testsupport {
std::vector<std::pair<QString, QString>>& messages()
{
    static std::vector<std::pair<QString, QString>> m;
    return m;
}
namespace {
class MessageRecorder : public platform::MessageSink {
public:
    void show(const QString& caption, const QString& text, platform::MessageParent) const override
    {
        messages().emplace_back(caption, text);
    }
};
const MessageRecorder kRecorder;
}  // namespace
void installMessageRecorder() { platform::setMessageSink(&kRecorder); }

namespace {
// Before each test: APPDATA, TEMP and the current folder point into a new
// folder of that test's own below `base`, so a test finds no settings,
// history or log that an earlier one of the same process left. The
// folders stay until the process ends: work an earlier test left running
// in the background (a history load) may still read its own.
class FolderPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit FolderPerTest(QString base) : base_(std::move(base)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        const QDir test(base_ + QStringLiteral("/test") + QString::number(++count_));
        qputenv("APPDATA", test.filePath(QStringLiteral("appdata")).toLocal8Bit());
        qputenv("TEMP", test.filePath(QStringLiteral("temp")).toLocal8Bit());
        // A window made without the program's start-up keeps its settings
        // in files named relative to the current folder.
        QDir().mkpath(test.filePath(QStringLiteral("cwd")));
        QDir::setCurrent(test.filePath(QStringLiteral("cwd")));
    }

private:
    QString base_;
    int count_ = 0;
};
}  // namespace
}  // namespace testsupport

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("APPDATA", home.filePath("appdata").toLocal8Bit());
    qputenv("TEMP", home.filePath("temp").toLocal8Bit());
    // Until the first test: a current folder of this process's own, not
    // the build tree the others share.
    QDir().mkpath(home.filePath("cwd"));
    QDir::setCurrent(home.filePath("cwd"));
    QApplication app(argc, argv);
    // What the window's start-up installs: the wait cursor, and the message
    // box, which the recorder below stands in for.
    platform::installGuiServices();
    platform::setApplicationTitle(QStringLiteral("Test av overføringshastighet"));
    testsupport::installMessageRecorder();
    ::testing::InitGoogleTest(&argc, argv);
    // gtest owns the listener from here on.
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::FolderPerTest(home.path()));
    const int failed = RUN_ALL_TESTS();
    // Out of the folders before they are removed.
    QDir::setCurrent(QDir::rootPath());
    return failed;
}
