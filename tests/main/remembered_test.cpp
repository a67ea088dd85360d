// SPDX-License-Identifier: MIT
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/hs_reg.h"
#include "info/ui/updater.h"
#include "platform/environment.h"
#include "platform/ui/shellopen.h"
#include "log/ui/resultswindow.h"
#include "main/ui/detailtab.h"
#include "main/ui/filform.h"
#include "support/testsupport.h"

namespace {

// Each test gets a new main window over a settings file in a temporary folder. The folder lives as
// long as the fixture, so `reopen` acts as a restart that reads back what the last window wrote.
class RememberedTest : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }
    // The window is destroyed before the settings are closed, so anything it does on the way out
    // still finds them open.
    void TearDown() override
    {
        form.reset();
        CloseSettings();
        resetSettingsForTests();
    }
    // Order matters: the old window goes first, then its settings. The screen size is fixed before
    // the file is opened, and the new window is made last so it starts from that file.
    void reopen()
    {
        form.reset();
        CloseSettings();
        resetSettingsForTests();
        // Every start sees a 1920x1080 screen, so sizes that depend on the screen come out the
        // same on any machine.
        settingsStore().screenSizeOverride = QSize(1920, 1080);
        OpenSettings(dir.filePath(QStringLiteral("norvalde.ini")));
        form = std::make_unique<TFilForm>();
    }
    // `close()` runs the window's own close handling before it is destroyed; `reopen` alone only
    // resets it.
    void closeForm()
    {
        form->close();
        form.reset();
    }
    // These are only the drop-down entries, in order. The edit text is not in the list unless it
    // is also an entry.
    QStringList listed() const
    {
        QStringList items;
        for (int i = 0; i < form->eBane->count(); ++i)
            items << form->eBane->itemText(i);
        return items;
    }
    QTemporaryDir dir;
    std::unique_ptr<TFilForm> form;
};

TEST_F(RememberedTest, FirstStartIsEmptyAndSized)
{
    // Nothing remembered: the path box on the user's home folder, which
    // goes into the list only once it is used.
    form->show();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(form->eBane->currentText(), platform::envUserProfile());
    EXPECT_EQ(form->Kildevalg->currentText(), QStringLiteral("UNC bane"));
    // This is the window's first-start size under the fixed 1920x1080 screen.
    EXPECT_EQ(form->frameGeometry().size(), QSize(587, 394));
}

TEST_F(RememberedTest, UsedPathsPathBoxAndSourceChoiceSurviveARestart)
{
    form->show();
    // The path box is in front from the first start: choosing "UNC bane"
    // again changes nothing.
    form->Kildevalg->setCurrentIndex(0);
    // "/mnt/p" is used twice. During the run each use adds a line, so there are three, but after
    // the restart the duplicate is gone and two remain.
    for (const char* p : {"/mnt/p", "/mnt/q", "/mnt/p"}) {
        form->eBane->setEditText(QLatin1String(p));
        form->eBaneChange();
    }
    EXPECT_EQ(listed().size(), 3);  // one more line for every use during the run
    // This text is typed but never passed through `eBaneChange`, so it comes back as the box's
    // text and not as a list entry.
    form->eBane->setEditText(QStringLiteral("/skrevet/men/ikke/brukt"));
    closeForm();
    reopen();
    // A drive to offer (the system's list may have none).
    form->setMounts({platform::MountEntry{dir.path(), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), {}, -1}});
    form->show();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("/mnt/p"), QStringLiteral("/mnt/q")}));
    EXPECT_EQ(form->eBane->currentText(), QStringLiteral("/skrevet/men/ikke/brukt"));
    EXPECT_EQ(form->Kildevalg->currentText(), QStringLiteral("Stasjonsnavn"));
    // The settings are closed before the file is read, so the test sees what the closed settings
    // leave in it.
    CloseSettings();
    QFile ini(dir.filePath(QStringLiteral("norvalde.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("LynMaler_Kildevalg=0")) << text.constData();
    EXPECT_TRUE(text.contains("SISTEFIL1=/mnt/p")) << text.constData();
}

// The maximized state goes to the user settings file, not to norvalde.ini.
TEST_F(RememberedTest, MaximizedWindowOpensMaximized)
{
    form->showMaximized();
    ASSERT_TRUE(form->isMaximized());
    closeForm();
    {
        QFile user(UserSettingsFilePath());
        ASSERT_TRUE(user.open(QIODevice::ReadOnly));
        const QByteArray t = user.readAll();
        EXPECT_TRUE(t.contains("Maximized=1")) << t.constData() << UserSettingsFilePath().toStdString();
    }
    reopen();
    form->show();
    // A plain `show()` is enough: the window restores the maximized state itself.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
}

// "Resultater" opens at the size it had when it was last closed, also when
// it was still open as the program ended.
TEST_F(RememberedTest, ResultsWindowKeepsItsSizeAcrossARestart)
{
    form->show();
    // The menu action is found by its object name.
    auto* menuEntry = form->findChild<QAction*>(QStringLiteral("Resultater1"));
    ASSERT_NE(menuEntry, nullptr);
    menuEntry->trigger();
    ASSERT_NE(form->resultsWindow(), nullptr);
    form->resultsWindow()->resize(640, 420);
    closeForm();
    reopen();
    form->show();
    // After the restart the window is opened through the Detaljer tab's button, not the menu.
    form->detailTab->resultsButton->click();
    ASSERT_NE(form->resultsWindow(), nullptr);
    EXPECT_EQ(form->resultsWindow()->size(), QSize(640, 420));
    form->resultsWindow()->resize(700, 480);
    // Resizing to 700x480 and then closing must replace the 640x420 that was kept from the earlier
    // run.
    form->resultsWindow()->close();  // closed before the program ends
    closeForm();
    CloseSettings();
    QFile ini(dir.filePath(QStringLiteral("norvalde.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[Resultater]")) << text.constData();
    EXPECT_TRUE(text.contains("Bredde=700")) << text.constData();
    EXPECT_TRUE(text.contains("Hoyde=480")) << text.constData();
}

TEST_F(RememberedTest, UpdateHandOverEndsWithoutTheWindowsOwnSaving)
{
    // An updater installed in the "bin" folder: started, and the program
    // ends without the window's saving.
    class Recorder : public platform::ShellLauncher {
    public:
        mutable int launches = 0;
        // This counts launches in place of starting anything.
        void launch(const platform::ShellRequest&, const platform::ShellAction&) const override { ++launches; }
    } recorder;
    platform::setShellLauncher(&recorder);
    const QString bin = dir.filePath(QStringLiteral("bin")) + u'/';
    QDir().mkpath(bin);
    // An empty file with the updater's name in the "bin" folder is all this test provides as the
    // installed updater.
    SetFolder(QStringLiteral("bin"), bin);
    {
        QFile updater(bin + QString::fromLatin1(kUpdaterFileName));
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    }
    form->show();
    form->eBane->setEditText(QStringLiteral("/ikke/lagret"));
    form->Direkteoppdateringfrainternett1Click();
    // The launcher is cleared straight after the click, before the local recorder goes out of
    // scope.
    platform::setShellLauncher(nullptr);
    EXPECT_EQ(recorder.launches, 1);
    EXPECT_FALSE(form->isVisible());
    const SectionScope section(QStringLiteral("Lynmaler"));
    // The typed path is not saved, because the window's own saving never ran.
    EXPECT_TRUE(ReadString(QStringLiteral("LynMaler_Folder")).isEmpty());
}

TEST_F(RememberedTest, WithoutAnUpdaterTheWindowSaysSoAndStaysOpen)
{
    // Earlier messages are cleared, so exactly one is expected from this click.
    testsupport::messages().clear();
    form->show();
    form->eBane->setEditText(QStringLiteral("/lagres/ved/lukking"));
    form->Direkteoppdateringfrainternett1Click();
    // Queued events are run so that any deferred message or close has happened before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].second, updatesThroughPackagesText());
    closeForm();
    const SectionScope section(QStringLiteral("Lynmaler"));
    // With the window left open, `closeForm` saves the typed folder.
    EXPECT_EQ(ReadString(QStringLiteral("LynMaler_Folder")), QStringLiteral("/lagres/ved/lukking"));
}

}  // namespace
