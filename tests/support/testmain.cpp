// SPDX-License-Identifier: MIT
// Test entry: one QApplication for all tests, offscreen, with a private
// APPDATA, TEMP and current folder so that nothing touches the user's own
// files or another test process's, and the platform message boxes recorded
// instead of shown.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/guiservices.h"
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
}  // namespace testsupport

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("APPDATA", home.filePath("appdata").toLocal8Bit());
    qputenv("TEMP", home.filePath("temp").toLocal8Bit());
    // A window made without the program's start-up keeps its settings in
    // files named relative to the current folder; each test process has a
    // current folder of its own, not the build tree the others share.
    QDir().mkpath(home.filePath("cwd"));
    QDir::setCurrent(home.filePath("cwd"));
    QApplication app(argc, argv);
    // What the window's start-up installs: the wait cursor, and the message
    // box, which the recorder below stands in for.
    platform::installGuiServices();
    platform::setApplicationTitle(QStringLiteral("Test av overføringshastighet"));
    testsupport::installMessageRecorder();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
