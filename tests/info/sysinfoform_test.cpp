// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "common/safefile.h"
#include "info/ui/sysinfoform.h"
#include "info/ui/updater.h"
#include "infofixture.h"
#include "log/ui/printform.h"
#include "log/ui/utskrift.h"
#include "platform/environment.h"
#include "platform/memorystatus.h"
#include "platform/regional.h"
#include "platform/shellwindows.h"

namespace {

// Points at the logo in the source tree through LYN_SOURCE_DIR, so the tests load the real image
// file rather than the ":/logo.jpg" resource that TearDown puts back.
QString sourceLogo()
{
    return QStringLiteral(LYN_SOURCE_DIR "/resources/logo.jpg");
}

// Adds to InfoTest's private environment and recording launcher. It sets the dialog's static
// settings and a memory meter with fixed figures, and TearDown restores them so one test's
// settings do not carry into the next.
class SysInfoTest : public InfoTest {
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        TSysInfoForm::SetProductName(QStringLiteral("Lynmaler"));
        TSysInfoForm::SetProgramParameters(QStringList{});
        TSysInfoForm::SetLogoPath(sourceLogo());
        // From here on, the dialog's memory labels read `meter`, which reports whatever `mem`
        // holds at that moment.
        platform::setMemoryMeter(&meter);
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the launcher and environment it used are still in
        // place.
        form.reset();
        TSysInfoForm::SetProgramParameters(std::nullopt);
        TSysInfoForm::SetLogoPath(QStringLiteral(":/logo.jpg"));
        platform::setMemoryMeter(nullptr);
        // The special-panel test can leave this flag set through its system-key box, so it is
        // cleared here.
        platform::setScreenSaverRunning(false);
        InfoTest::TearDown();
    }
    // Each call destroys the previous dialog. A reference returned by an earlier call is then left
    // dangling and must not be used.
    TSysInfoForm& open()
    {
        form = std::make_unique<TSysInfoForm>();
        form->show();
        return *form;
    }
    // The point (2, 2) lies just inside the widget's top-left corner, so the click lands on it
    // whatever its size.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }

    // Total 8 GiB, second figure 5 GiB. MemoryFiguresAreReadAtEachOpening expects these to give
    // "8388608 KB" and "37 %".
    platform::MemoryStatus mem{8ull * 1024 * 1024 * 1024, 5ull * 1024 * 1024 * 1024};
    // Reports `mem` as it stands.
    struct FixedMeter : platform::MemoryMeter {
        explicit FixedMeter(const platform::MemoryStatus& m) : figures(m) {}
        platform::MemoryStatus status() const override { return figures; }
        // A reference, not a copy, so assigning to `mem` changes what status() returns. `mem` is
        // declared before `meter` so it exists when the reference binds.
        const platform::MemoryStatus& figures;
    } meter{mem};
    std::unique_ptr<TSysInfoForm> form;
};

TEST_F(SysInfoTest, OpensWithItsCaptionSizeAndTabs)
{
    TSysInfoForm& f = open();
    EXPECT_EQ(f.windowTitle(), "Norvalde systeminformasjon");
    // The fixed size is also what the Screenshots test expects for every tab.
    EXPECT_EQ(f.size(), QSize(527, 375));
    EXPECT_EQ(f.BitBtn1->text(), "Lukk");
    EXPECT_TRUE(f.BitBtn1->isDefault());
    QStringList shown;
    for (int i = 0; i < f.PageControl1->count(); ++i)
        if (f.PageControl1->isTabVisible(i))
            shown << f.PageControl1->tabText(i);
    // Six tabs are visible; the seventh, at index 6, exists but stays hidden.
    EXPECT_EQ(shown, (QStringList{"Program", "Filer og mapper", "Windows", "Gridvarp", "Bruksverket", "Rapport"}));
    EXPECT_EQ(f.PageControl1->tabText(6), "Spesial");
    EXPECT_FALSE(f.PageControl1->isTabVisible(6));
    EXPECT_EQ(f.Label13->text(), "Lynmaler");
    EXPECT_FALSE(f.Image1->pixmap().isNull());
    // The logo is scaled to a width of 73 pixels.
    EXPECT_EQ(f.Image1->pixmap().width(), 73);
}

TEST_F(SysInfoTest, LabelsShowTheirSources)
{
    TSysInfoForm& f = open();
    EXPECT_EQ(f.cProgramnavn->text(), ProgramFilePath());
    EXPECT_EQ(f.v_init->text(), "5.36");
    EXPECT_EQ(f.v_build->text(), "519");
    EXPECT_EQ(f.n_build->text(), "30.10.2011");
    EXPECT_TRUE(QRegularExpression("^[A-Z]{3}$").match(f.v_id->text()).hasMatch());
    EXPECT_EQ(f.xmlv->text(), "Norvalde XMLAPI 1.30");
    EXPECT_EQ(f.n_fil->text(), SettingsFilePath());
    EXPECT_EQ(f.eLogfil->text(), ProgramLogPath());
    // `appdata` is the private application-data folder set up by the fixture, so these paths point
    // inside the test's own folder.
    EXPECT_EQ(f.cData->text(), appdata + "/Norvalde/data/");
    EXPECT_EQ(f.v_platform->text(), WindowsVersionText());
    EXPECT_EQ(f.n_system->text(), windir);
    EXPECT_EQ(f.ProgramdataLabel->text(), appdata);
    EXPECT_EQ(f.Innstillinger->text(), platform::envTemp());
    EXPECT_EQ(f.lHosts->text(), HostsFolder() + "/hosts");
    EXPECT_EQ(f.lLMHosts->text(), HostsFolder() + "/lmhosts");
    EXPECT_EQ(f.GridvarpLabel->text(), "Norvalde Gridvarp");
    EXPECT_EQ(f.GridvarpLabel->toolTip(), "Start Gridvarp Database Desktop");
    EXPECT_EQ(f.Versjon->text(), "Versjon 1.8.1");
    EXPECT_EQ(f.Dato->text(), "Oppdatert 04.07.2011");
    EXPECT_EQ(f.Bruker->text(), "Enbruker");
    EXPECT_EQ(f.Peker->text(), "Pekerstørrelse (datapointer) 256 bytes");
    EXPECT_EQ(f.GridvarpCache->text(), "Skrivebuffer AV");
    EXPECT_EQ(f.v_firma->text(), "Bruksverket SQL 6.00");
    EXPECT_EQ(f.v_firma->toolTip(), "Gå til Bruksverkets hjemmeside på internett, " + TSysInfoForm::BruksverketAddress());
    EXPECT_EQ(f.Label2->text(), "Databaseversjon ");
    EXPECT_EQ(f.Label2->toolTip(), "Gå til Devarts hjemmeside");
    EXPECT_EQ(f.v_Flash->text(), "MySQL 5, Devart DAC 6.10.0.7");
    EXPECT_EQ(f.ArkpresseLabel->text(), "APV: 1.13  11.10.2011");
    EXPECT_EQ(f.Label14->text() + " " + f.Label15->text() + " " + f.Label19->text(), "Utskrift og forhåndsvisning");
}

TEST_F(SysInfoTest, UserSettingsFileIsNamedEvenWhenItDoesNotExist)
{
    const QString expected = SettingsFolder() + "OLA.INI";
    // The file is confirmed missing first, so the label text cannot have come from an existing
    // file.
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(open().nb_fil->text(), expected);
}

TEST_F(SysInfoTest, MemoryFiguresAreReadAtEachOpening)
{
    // 8 GiB is 8388608 KB, formatted with the user's locale so the digit grouping matches the
    // label.
    EXPECT_EQ(open().PhysMem->text(), platform::userLocale().toString(8388608) + " KB");
    EXPECT_EQ(form->FreeRes->text(), "37 %");

    // Changed after the first opening. The second opening showing 2048 KB and 100 % proves the
    // figures are read when the dialog opens, not cached.
    mem = {2048ull * 1024, 0};
    EXPECT_EQ(open().PhysMem->text(), platform::userLocale().toString(2048) + " KB");
    EXPECT_EQ(form->FreeRes->text(), "100 %");
}

TEST_F(SysInfoTest, ParametersAreListedOneALineOnce)
{
    TSysInfoForm& none = open();
    EXPECT_EQ(none.lParameter->text(), "Ingen parametere til programmet");
    EXPECT_FALSE(none.ParamMemo->isVisible());
    // The whole text shows, within the dialog.
    EXPECT_GE(none.lParameter->width(), none.lParameter->sizeHint().width());
    EXPECT_LE(none.lParameter->geometry().right(), none.lParameter->parentWidget()->width());

    // A static setting that is read by dialogs opened after it is set.
    TSysInfoForm::SetProgramParameters(QStringList{"--debug", "-ip 10.0.0.1"});
    TSysInfoForm& two = open();
    EXPECT_EQ(two.lParameter->text(), "Parameter:");
    EXPECT_TRUE(two.ParamMemo->isVisible());
    EXPECT_EQ(two.ParamMemo->toPlainText().split('\n'), (QStringList{"--debug", "-ip 10.0.0.1"}));

    // Shown again, the same dialog still lists each parameter once.
    two.hide();
    // Showing the same dialog again must not append the parameters a second time; two blocks means
    // one line for each parameter.
    two.show();
    EXPECT_EQ(two.ParamMemo->document()->blockCount(), 2);
}

TEST_F(SysInfoTest, EachLinkOpensItsTarget)
{
    // TEMP must exist as a folder, because FolderLabelsOpenOnlyFolders shows that a folder label
    // launches nothing when its path is not a folder.
    QDir().mkpath(platform::envTemp());
    TSysInfoForm& f = open();
    const QString data = norvaldepath("data");
    const QString bin = norvaldepath("bin");
    // Explorer is looked up in the private WINDIR, so the expected path lies in the test's own
    // folder.
    const QString explorer = windir + "/explorer.exe";
    struct Link {
        ClickLabel* label;
        // The expected shell request for each label. Folder labels either hand the folder to
        // explorer as both parameter and working folder, or name the folder itself as the file.
        QString file, params, folder;
    } links[] = {
        {f.n_fil, "notepad.exe", SettingsFilePath(), ""},
        {f.nb_fil, "notepad.exe", UserSettingsFilePath(), ""},
        {f.cData, explorer, data, data},
        {f.n_system, explorer, windir, windir},
        {f.ProgramdataLabel, appdata, "", ""},
        {f.Innstillinger, platform::envTemp(), "", ""},
        {f.lHosts, "notepad.exe", HostsFolder() + "/hosts", ""},
        {f.lLMHosts, "notepad.exe", HostsFolder() + "/lmhosts", ""},
        {f.GridvarpLabel, bin + "gridvarp.exe", "", ""},
        {f.v_firma, TSysInfoForm::BruksverketAddress(), "", ""},
        {f.Label2, TSysInfoForm::DevartAddress(), "", ""},
        {f.v_Kompilator, TSysInfoForm::CompilerAddress(), "", ""},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.label->objectName().toStdString());
        shell.clear();
        EXPECT_EQ(l.label->cursor().shape(), Qt::PointingHandCursor);
        click(l.label);
        // Each click must give exactly one request. `shell` is cleared first so earlier labels do
        // not count.
        ASSERT_EQ(shell.size(), 1u);
        EXPECT_EQ(shell[0].request.file, l.file);
        EXPECT_EQ(shell[0].request.parameters, l.params);
        EXPECT_EQ(shell[0].request.folder, l.folder);
    }
    // The web links go to the browser.
    for (ClickLabel* web : {f.v_firma, f.Label2, f.v_Kompilator}) {
        shell.clear();
        click(web);
        ASSERT_EQ(shell.size(), 1u);
        EXPECT_EQ(int(shell[0].action.kind), int(platform::ShellAction::Kind::OpenUrl));
        EXPECT_EQ(shell[0].action.url.scheme(), "https");
    }
}

TEST_F(SysInfoTest, FolderLabelsOpenOnlyFolders)
{
    // No Notes data folder here; a TEMP that names a program is not started.
    const QString program = tmp.filePath("tool");
    writeFile(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // TEMP now names an executable file instead of a folder, so the label that shows TEMP has no
    // folder to open.
    qputenv("TEMP", program.toLocal8Bit());
    TSysInfoForm& f = open();
    EXPECT_EQ(f.NotesLabel->text(), "");
    click(f.NotesLabel);
    click(f.Innstillinger);
    // Neither click may reach the launcher: the empty Notes label opens nothing, and a program in
    // place of a folder is not started.
    EXPECT_TRUE(shell.empty());
}

TEST_F(SysInfoTest, WebAddressesComeFromTheSettings)
{
    {
        // The scope sets the STANDARD section for the writes inside the braces, before the dialog
        // reads them.
        const SectionScope standard("STANDARD");
        WriteString("BRUKSVERKET_URL", "https://bruksverket.example/");
        WriteString("DEVART_URL", tmp.filePath("tool"));
        WriteString("KOMPILATOR_URL", "file:///etc/passwd");
    }
    TSysInfoForm& f = open();
    click(f.v_firma);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].request.file, "https://bruksverket.example/");
    EXPECT_TRUE(f.v_firma->toolTip().endsWith("https://bruksverket.example/"));
    // What is no web address gives the built-in one.
    EXPECT_TRUE(TSysInfoForm::DevartAddress().startsWith("https://"));
    EXPECT_TRUE(TSysInfoForm::CompilerAddress().startsWith("https://"));
}

TEST_F(SysInfoTest, LogLinkWritesTheLogBeforeOpeningIt)
{
    LogLine("Linje fra denne kjøringen");
    QByteArray atOpen;
    // The file is read at the moment of the launch, so the check sees what was on disk when the
    // log was opened, not later.
    onShell = [&](const platform::ShellRequest& r) { atOpen = readFile(r.file); };
    TSysInfoForm& f = open();
    click(f.eLogfil);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].request.file, ProgramLogPath());
    EXPECT_EQ(shell[0].request.parameters, "");
    EXPECT_EQ(shell[0].request.folder, "");
    EXPECT_TRUE(atOpen.contains("Linje fra denne kj\xF8ringen\r\n"));
    // One CRLF for each line held in memory shows the whole in-memory log was written out, with
    // none lost or repeated.
    EXPECT_EQ(atOpen.count("\r\n"), programLog().lines.size());
}

TEST_F(SysInfoTest, LogThatCannotBeWrittenIsReportedAndNotOpened)
{
    TSysInfoForm& f = open();
    // The path is changed after the dialog opened, so the click must use the path as it stands
    // now. Its folder does not exist, so writing fails.
    programLog().ProgramLogPath = tmp.filePath("missing/folder/Lynmaler.log");
    click(f.eLogfil);
    EXPECT_TRUE(shell.empty());
    ASSERT_EQ(testsupport::messages().size(), 1u);
    // The one message must name the path that could not be written.
    EXPECT_TRUE(testsupport::messages()[0].second.contains(programLog().ProgramLogPath));
}

// A log file the program could not read when it started is not replaced by
// this run's lines when the user asks to see the log.
TEST_F(SysInfoTest, LogHeldBackAtStartIsNeitherWrittenNorOpened)
{
    const QString other = tmp.filePath("annen.log");
    writeFile(other, "annen fil\r\n");
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"larger than is read whole",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // One byte over the whole-file limit, so LoadLog does not read this file.
             ASSERT_TRUE(f.resize(common::kMaxWholeFileBytes + 1));
         }},
        {"a link", [&](const QString& p) { ASSERT_TRUE(QFile::link(other, p)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.filePath(QStringLiteral("log/%1.log").arg(QLatin1String(c.name)));
        QDir().mkpath(QFileInfo(path).absolutePath());
        c.make(path);
        const QFileInfo before(path);
        programLog().ProgramLogPath = path;
        // LoadLog runs as at program start. Both cases must leave writeBack off, which the rest of
        // the case relies on.
        LoadLog();
        ASSERT_FALSE(programLog().writeBack);
        LogLine("Linje fra denne kjøringen");
        // Clearing the records and messages keeps the previous case's results out of this one.
        shell.clear();
        testsupport::messages().clear();

        TSysInfoForm& f = open();
        click(f.eLogfil);
        EXPECT_TRUE(shell.empty());
        ASSERT_EQ(testsupport::messages().size(), 1u);
        EXPECT_TRUE(testsupport::messages()[0].second.contains(path));
        const QFileInfo after(path);
        // The log is left as it was: a link stays a link of the same size, and the file it points
        // to keeps its contents.
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(readFile(other), "annen fil\r\n");
        f.close();
    }
}

TEST_F(SysInfoTest, ReportLinksPrintAndPreviewTheTestPage)
{
    TSysInfoForm& f = open();
    int setupDialogs = 0;
    TPrintForm* preview = utskrift::PrintForm();
    // Stands in for the printer setup dialog, counts its calls and returns false as if the user
    // cancelled.
    preview->PrinterSetupDialog1 = [&](QPrinter&) {
        ++setupDialogs;
        return false;  // the user cancels
    };
    // Cleared so the assertion below can only pass if the click set the page routine.
    utskrift::state().PageRoutine = nullptr;
    click(f.Label14);
    EXPECT_EQ(setupDialogs, 1);
    // The page routine is set even though printing was cancelled in the setup dialog.
    ASSERT_TRUE(utskrift::state().PageRoutine);

    // These two labels show the preview instead of going through the setup dialog.
    for (ClickLabel* l : {f.Label19, f.ArkpresseLabel}) {
        preview->hide();
        utskrift::state().PageRoutine = nullptr;
        click(l);
        EXPECT_TRUE(utskrift::state().PageRoutine);
        EXPECT_TRUE(preview->isVisible());
    }
    preview->hide();
    preview->PrinterSetupDialog1 = nullptr;
    // The print form and its state are shared across tests, so they are reset here.
    utskrift::resetForTests();
}

TEST_F(SysInfoTest, DoubleClickOnTheLogoPutsTheShortcutOnTheDesktop)
{
    // The desktop folder is created under the private USERPROFILE, so the shortcut is made inside
    // the test's folder.
    QDir().mkpath(home + "/Skrivebord");
    TSysInfoForm& f = open();
    QTest::mouseDClick(f.Image1, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(QFileInfo::exists(DesktopShortcutPath()));
    // Success must come without any message box.
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(SysInfoTest, MissingLogoLeavesThePictureEmpty)
{
    TSysInfoForm::SetLogoPath(tmp.filePath("ingen.jpg"));
    EXPECT_TRUE(open().Image1->pixmap().isNull());
    QFile bad(tmp.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Only the first 500 bytes of a valid JPEG are copied. That image cannot be decoded, so it too
    // must leave the picture empty.
    bad.write(readFile(sourceLogo()).left(500));
    bad.close();
    TSysInfoForm::SetLogoPath(bad.fileName());
    EXPECT_TRUE(open().Image1->pixmap().isNull());
}

TEST_F(SysInfoTest, SpecialPanelIsEnabledByDoubleClickOnTheProductName)
{
    TSysInfoForm& f = open();
    EXPECT_FALSE(f.Panel2->isEnabled());
    for (QCheckBox* c : {f.cWinTast, f.cWinDisTask, f.cWinStartKnapp, f.cWinTray, f.cWinShowTask, f.cWinDesktop})
        EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(f.cWinTast->text(), "Ikke tillat systemtaster");
    EXPECT_EQ(f.cWinDesktop->text(), "Skjul skrivebord");

    // A double-click on the product name enables the panel, but tab 6 stays hidden.
    QTest::mouseDClick(f.Label13, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(f.Panel2->isEnabled());
    EXPECT_FALSE(f.PageControl1->isTabVisible(6));

    // No shell windows here: the boxes change nothing but the system key flag,
    // which unchecking puts back.
    for (QCheckBox* c : {f.cWinDisTask, f.cWinStartKnapp, f.cWinTray, f.cWinShowTask, f.cWinDesktop}) {
        c->setChecked(true);
        c->setChecked(false);
    }
    f.cWinTast->setChecked(true);
    // The system-key box is the one that sets this flag, and unchecking it clears the flag again.
    EXPECT_TRUE(platform::screenSaverRunning());
    f.cWinTast->setChecked(false);
    EXPECT_FALSE(platform::screenSaverRunning());
}

TEST_F(SysInfoTest, CloseButtonAndTheModalEntryPoint)
{
    TSysInfoForm& f = open();
    // Either the close button has focus, or no widget has it because the application window is not
    // active.
    EXPECT_TRUE(f.BitBtn1->hasFocus() || !QApplication::focusWidget());
    click(f.BitBtn1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // The entry point makes a dialog, runs it and deletes it.
    QPointer<TSysInfoForm> seen;
    // A zero timer fires once ShowSystemInformation's modal loop is running. It finds the new
    // visible dialog, other than `f`, and closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TSysInfoForm*>(w); d && d->isVisible() && d != &f) {
                seen = d;
                d->BitBtn1->click();
            }
    });
    ShowSystemInformation(nullptr);
    // The QPointer is null once the entry point has deleted its dialog after closing it.
    EXPECT_TRUE(seen.isNull());
}

TEST_F(SysInfoTest, Screenshots)
{
    TSysInfoForm::SetProgramParameters(QStringList{"--debug", "--user", "kari"});
    TSysInfoForm& f = open();
    // Pictures are saved only when LYN_SCREENSHOTS names a folder; the size check runs either way.
    const QString dir = qEnvironmentVariable("LYN_SCREENSHOTS");
    for (int i = 0; i < f.PageControl1->count(); ++i) {
        f.PageControl1->setTabVisible(i, true);  // the hidden one too, for the picture
        f.PageControl1->setCurrentIndex(i);
        const QImage shot = f.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(527, 375));
        if (!dir.isEmpty())
            shot.save(QStringLiteral("%1/sysinfo-%2.png").arg(dir).arg(i));
    }
}

TEST_F(SysInfoTest, LinksAreLinksToAScreenReaderAndCanBeFollowed)
{
    TSysInfoForm& f = open();
    // A sample of the labels that open files, folders, web pages and printing.
    for (ClickLabel* l : {f.n_fil, f.eLogfil, f.cData, f.lHosts, f.GridvarpLabel, f.v_firma, f.Label14, f.Label19}) {
        SCOPED_TRACE(l->objectName().toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(l);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Link);
        EXPECT_EQ(iface->text(QAccessible::Name), l->text());
        EXPECT_FALSE(l->text().isEmpty());
        EXPECT_TRUE(iface->state().focusable);
        ASSERT_NE(iface->actionInterface(), nullptr);
        EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // The group's caption tells what the path is.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.n_fil)->text(QAccessible::Description), QStringLiteral("Inifil"));
    // Following a link is a click on it.
    shell.clear();
    // The accessible press action must reach the launcher in the same way a mouse click does.
    QAccessible::queryAccessibleInterface(f.lHosts)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].request.file, QStringLiteral("notepad.exe"));
    EXPECT_EQ(shell[0].request.parameters, HostsFolder() + "/hosts");
    // The product name and the logo act on a double-click only: no links.
    EXPECT_NE(QAccessible::queryAccessibleInterface(f.Label13)->role(), QAccessible::Link);
    EXPECT_NE(QAccessible::queryAccessibleInterface(f.Image1)->role(), QAccessible::Link);
}

}  // namespace
