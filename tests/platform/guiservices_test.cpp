// SPDX-License-Identifier: MIT
// What the core shows without the window (a message as a line on standard
// error, no busy cursor), and what the window's start-up puts in their
// place (the message box, the wait cursor).
#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/ui/guiservices.h"
#include "platform/messages.h"
#include "platform/waitcursor.h"
#include "support/testsupport.h"

namespace {

// Each test starts from the core's own services and leaves the test
// entry's: the window's services, and the recorder in place of the box.
class CoreServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setMessageSink(nullptr);
        platform::setSystemMessageSink(nullptr);
        platform::setBusyIndicator(nullptr);
        testsupport::messages().clear();
    }
    void TearDown() override
    {
        platform::installGuiServices();
        testsupport::installMessageRecorder();
        testsupport::messages().clear();
    }
};

TEST_F(CoreServices, AMessageIsALineOnStandardError)
{
    struct Case {
        QString caption;
        std::string line;
    };
    const Case cases[] = {
        {QStringLiteral("Lynmaler"), "Lynmaler: Feil under oppretting av ny fil: /x/y.log\n"},
        // No application title (lynmaler-run sets none): the text alone.
        {QString(), "Feil under oppretting av ny fil: /x/y.log\n"},
    };
    const QString title = platform::applicationTitle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        platform::setApplicationTitle(c.caption);
        ::testing::internal::CaptureStderr();
        platform::showMessage(QStringLiteral("Feil under oppretting av ny fil: /x/y.log"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    }
    platform::setApplicationTitle(title);
}

TEST_F(CoreServices, ATestsSinkGoesBeforeTheSystemsAndNullGivesTheSystemsBack)
{
    struct Sink : platform::MessageSink {
        void show(const QString& caption, const QString& text, platform::MessageParent) const override
        {
            seen << caption + QStringLiteral(" | ") + text;
        }
        mutable QStringList seen;
    } system, test;
    platform::setSystemMessageSink(&system);
    platform::showMessage(QStringLiteral("en"), QStringLiteral("A"));
    platform::setMessageSink(&test);
    platform::showMessage(QStringLiteral("to"), QStringLiteral("B"));
    platform::setMessageSink(nullptr);
    platform::showMessage(QStringLiteral("tre"), QStringLiteral("C"));
    EXPECT_EQ(system.seen, (QStringList{"A | en", "C | tre"}));
    EXPECT_EQ(test.seen, (QStringList{"B | to"}));
    // Null for the system's: standard error again.
    platform::setSystemMessageSink(nullptr);
    ::testing::internal::CaptureStderr();
    platform::showMessage(QStringLiteral("fire"), QStringLiteral("D"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "D: fire\n");
    EXPECT_EQ(system.seen.size(), 2);
}

Qt::CursorShape overrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST_F(CoreServices, TheWaitCursorShowsOnlyOnceTheWindowsServicesAreIn)
{
    {
        platform::WaitCursor busy;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    platform::installGuiServices();
    {
        platform::WaitCursor busy;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        busy.restore();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // restored once, not twice
    {
        platform::WaitCursor outer;
        {
            platform::WaitCursor inner;
        }
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CoreServices, TheWindowsServicesShowTheMessageBox)
{
    platform::installGuiServices();
    EXPECT_NE(dynamic_cast<const platform::MessageBoxSink*>(&platform::messageSink()), nullptr);
    EXPECT_NE(dynamic_cast<const platform::WaitCursorIndicator*>(&platform::busyIndicator()), nullptr);
}

}  // namespace
