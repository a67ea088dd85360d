// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "common/hs_reg.h"
#include "engine/folderlock.h"
#include "main/ui/detailtab.h"
#include "main/ui/filform.h"
#include "main/presets.h"
#include "main/ui/rowtabbar.h"
#include "cli/runoptions.h"
#include "platform/ui/shape.h"
#include "kinds/sweep/sweep.h"
#include "kinds/transfer/transferrun.h"
#include "platform/mounts.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"
#include "windowfixture.h"

using testsupport::FileLayerScope;
using testsupport::fileCalls;

namespace {

using FilFormTest = WindowTest;

// The drive box's mount as the log names it (without the free space the
// list shows beside it); empty when no mount is listed.
QString driveText(const TFilForm& form)
{
    const int i = form.eStasjon->currentIndex();
    return i >= 0 && i < form.mounts().size() ? form.mounts()[i].displayText() : QString();
}

TEST_F(FilFormTest, StartsAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lynmaler 3.11"));
    const QStringList tabs{"Logg", "Blokktest", "Søketid", "System", "Printer", "Monitor", "Intervalltest", "Manuell", "Detaljer",
                            "Tilfeldig tilgang"};
    ASSERT_EQ(form->PageControl->count(), tabs.size());
    ASSERT_EQ(form->PageTabs->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(form->PageTabs->tabText(i), tabs[i]);
    EXPECT_EQ(form->PageControl->currentWidget(), form->StatusSide);
    EXPECT_EQ(form->PageTabs->currentIndex(), form->PageControl->currentIndex());
    // Before the window is shown (which chooses the first target) the
    // drive box is in front, where there is a drive to offer.
    EXPECT_EQ(form->Kildevalg->currentText(),
              form->mounts().isEmpty() ? QStringLiteral("UNC bane") : QStringLiteral("Stasjonsnavn"));
    EXPECT_EQ(form->eAntFiler->text(), QStringLiteral("32"));
    EXPECT_EQ(form->eAntBlokk->text(), QStringLiteral("512"));
    EXPECT_EQ(form->eBlokk->text(), QStringLiteral("1024"));
    EXPECT_EQ(form->eRepeat->text(), QStringLiteral("16"));
    EXPECT_TRUE(form->eSum->text().isEmpty());
    EXPECT_EQ(form->FeilCombo->count(), 217);
    EXPECT_EQ(form->BlockSize->currentIndex(), -1);
    EXPECT_EQ(form->BlockSize->placeholderText(), QStringLiteral(" 4 MB"));
    EXPECT_EQ(form->state().LastTestId, kTestSweep);
    // The caption label names its edit, as a screen reader reads it.
    auto* label = form->findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Antall filer"));
    EXPECT_EQ(label->buddy(), form->eAntFiler);
}

TEST_F(FilFormTest, AmountListTakesNoTextAndFocusAloneSelectsNothing)
{
    QComboBox* amounts = form->BlockSize;
    EXPECT_FALSE(amounts->isEditable());
    EXPECT_EQ(amounts->completer(), nullptr);

    // " 4 MB" with nothing chosen looks exactly like the item " 4 MB" chosen.
    form->show();
    QCoreApplication::processEvents();
    const QImage shown = amounts->grab().toImage();
    amounts->setCurrentIndex(3);
    const QImage chosen = amounts->grab().toImage();
    amounts->setCurrentIndex(-1);
    EXPECT_EQ(shown, chosen);

    // Into the box and out again by Tab, then a sweep: 1 MB each way, not
    // the 2 MB of the item whose text the box shows. After a sweep the
    // manual fields hold the amount as blocks times block size.
    useFolder(dir.path());
    form->activateWindow();
    QWidget* face = amounts->lineEdit() ? static_cast<QWidget*>(amounts->lineEdit()) : amounts;
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(8, face->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    if (QApplication::activePopupWidget() != nullptr) {
        // The list opened by the click: a second Tab leaves it.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(amounts->hasFocus());
    EXPECT_EQ(amounts->currentIndex(), -1);
    auto moved = [this] { return form->eAntBlokk->text().toLongLong() * form->eBlokk->text().toLongLong(); };
    form->OptimalKnappClick();
    EXPECT_EQ(moved(), 1048576);

    // A chosen item counts: " 1 MB" is half a megabyte each way.
    amounts->setCurrentIndex(0);
    form->OptimalKnappClick();
    EXPECT_EQ(moved(), 524288);

    // What the sweep hands back is what the window shows: the best size in
    // "Blokk", the closing text in the status bar.
    SweepResult r;
    ASSERT_TRUE(form->runExclusive([&] { r = form->sweeps().sweepBlockSizes(); }));
    ASSERT_TRUE(r.complete());
    ASSERT_GT(r.bestBlockBytes, 0);
    EXPECT_EQ(form->eBlokk->text(), QString::number(r.bestBlockBytes));
    EXPECT_EQ(form->eAntBlokk->text(), QString::number(524288 / r.bestBlockBytes));
    EXPECT_EQ(form->StatusPanels[3]->text(), r.statusText);
}

TEST_F(FilFormTest, TargetBoxesAreLabelledAndTheBarsSayTheRate)
{
    // A screen reader names a combo box by the label related to it.
    struct Box {
        QComboBox* box;
        const char* caption;
    };
    for (const Box& b : {Box{form->Kildevalg, "Kilde"}, Box{form->eBane, "UNC bane"}, Box{form->eStasjon, "Stasjonsnavn"},
                         Box{form->BlockSize, "Overføringsmengde (les+skriv)"}}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b.box);
        ASSERT_NE(iface, nullptr);
        QStringList labels;
        for (const auto& rel : iface->relations(QAccessible::Label))
            labels << rel.first->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{QString::fromUtf8(b.caption)}) << b.caption;
    }

    useFolder(dir.path());
    form->StorKnappClick();
    setFields("2", "4", "1024", "1");
    clock.stepPerRead = 0.001;
    form->SpeedButton10Click();
    ASSERT_GT(form->state().LastRate, 0);
    const QString rate = QString::number(form->state().LastRate);
    EXPECT_EQ(form->RateLabel->text(), rate + QStringLiteral(" KB/s"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Panel12)->text(QAccessible::Description),
              QStringLiteral("dette: ") + rate + QStringLiteral(" KB/s, laveste ") + rate +
                  QStringLiteral(" KB/s, høyeste ") + rate + QStringLiteral(" KB/s"));
}

TEST_F(FilFormTest, TextsFitBesideTheirNeighbours)
{
    form->show();
    QCoreApplication::processEvents();
    auto fits = [](QWidget* w) { return w->width() >= w->sizeHint().width(); };

    // "Stasjonsnavn" whole in the source box; the path and drive boxes
    // beside it, ending before "TEST".
    form->Kildevalg->setCurrentIndex(1);
    EXPECT_TRUE(fits(form->Kildevalg)) << form->Kildevalg->width() << " < " << form->Kildevalg->sizeHint().width();
    EXPECT_GE(form->Kildevalg->width(), 97);
    for (QComboBox* box : {form->eBane, form->eStasjon}) {
        EXPECT_GT(box->x(), form->Kildevalg->geometry().right());
        EXPECT_LT(box->geometry().right(), form->SpeedButton10->x());
        EXPECT_EQ(box->geometry(), form->eBane->geometry());
    }

    // "100 mbs" ends before its bar; "Logg testresultat" before the other box.
    auto* l7 = form->findChild<QLabel*>(QStringLiteral("Label7"));
    ASSERT_NE(l7, nullptr);
    EXPECT_TRUE(fits(l7));
    EXPECT_LT(l7->geometry().right(), form->Bar100->x() - 1);
    EXPECT_GE(l7->x(), 2);
    EXPECT_TRUE(fits(form->Logg));
    EXPECT_LT(form->Logg->geometry().right() + 4, form->OkLes->x());
    EXPECT_EQ(form->OkLes->y(), form->Logg->y());
}

TEST_F(FilFormTest, PathBoxTargetLosesOneTrailingSeparatorAndIsListedEachTime)
{
    useFolder(dir.path() + QStringLiteral("//"));
    form->eBaneChange();
    EXPECT_EQ(form->state().TestTarget, dir.path() + QStringLiteral("/"));
    useFolder(dir.path() + QStringLiteral("/"));
    const int before = form->eBane->count();
    form->eBaneChange();
    EXPECT_EQ(form->state().TestTarget, dir.path());
    EXPECT_EQ(form->eBane->count(), before + 1);
    EXPECT_EQ(form->eBane->itemText(before), dir.path() + QStringLiteral("/"));
    EXPECT_EQ(GetRecentEntry(QStringLiteral("LYNMALER_URL"), 1), dir.path() + QStringLiteral("/"));
}

TEST_F(FilFormTest, DriveModeTargetsTheMountPoint)
{
    form->setMounts({platform::MountEntry{QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/vda"), {}, -1},
                     platform::MountEntry{dir.path(), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), {}, -1}});
    form->Kildevalg->setCurrentIndex(1);  // already so, unless this system had no drive to offer
    form->eStasjon->setCurrentIndex(1);
    EXPECT_EQ(form->state().TestTarget, dir.path());
    form->eStasjon->setCurrentIndex(0);
    EXPECT_EQ(form->state().TestTarget, QString());  // the root gives /FIL1 …
    EXPECT_FALSE(form->eBane->isEnabled());
}

TEST_F(FilFormTest, FinishedRunShowsResultOnTheWindow)
{
    useFolder(dir.path());
    form->StorKnappClick();
    setFields("2", "4", "1024", "1");
    form->VisBytes->setChecked(true);
    form->SpeedButton10Click();
    EXPECT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("FERDIG."));
    EXPECT_EQ(form->StatusPanels[1]->text(), QStringLiteral("8192"));
    EXPECT_EQ(form->StatusPanels[2]->text(), QStringLiteral("8192"));
    EXPECT_TRUE(form->StatusPanels[3]->text().startsWith(QStringLiteral("16 KB overført, ")));
    EXPECT_EQ(form->FeilCombo->currentText(), QStringLiteral("Ok."));
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Status:"));
    EXPECT_EQ(form->Bar->width(), 0);  // 16 KB in 20 s
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Test av store blokker på ") + dir.path());
    // The folder tested, not the drive box's mount: the path box's folder.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  2  1  1024  4 ") + dir.path())) << lines[1].toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A folder whose file system cannot lock: the window says so once in the
// log, naming the folder and the reason, and the runs go on as always.
TEST_F(FilFormTest, AFolderThatCannotBeLockedIsToldOnceInTheLog)
{
    setFolderLockHook([](const QString&) { return ENOLCK; });
    useFolder(dir.path());
    form->StorKnappClick();
    setFields("1", "1", "1024", "1");
    form->SpeedButton10Click();
    form->SpeedButton10Click();
    setFolderLockHook({});
    EXPECT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    const QStringList lines = logLines();
    const QString told = QStringLiteral(" Mappen «%1» kan ikke låses (filsystemet har ingen låser). Testen kjører "
                                        "likevel, men en annen test i samme mappe blir ikke stoppet.")
                             .arg(dir.path());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(told)) << lines[1].toStdString();
    EXPECT_FALSE(lines[2].contains(QStringLiteral("låses")));
    EXPECT_FALSE(lines[3].contains(QStringLiteral("låses")));
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(FilFormTest, MissingFolderBringsTheErrorToTheFront)
{
    useFolder(dir.filePath(QStringLiteral("mangler")));
    form->PageControl->setCurrentWidget(form->Monitorside);
    form->state().LastTestId = kTestSingleRun;
    form->SpeedButton10Click();
    EXPECT_EQ(form->state().IoStatus, 3);
    EXPECT_EQ(form->FeilCombo->currentText(), QStringLiteral("FINNER IKKE MAPPEN"));
    EXPECT_EQ(form->PageControl->currentWidget(), form->StatusSide);
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Status: (siste feil nr.3)"));
    EXPECT_EQ(form->StatusPanels[3]->text(), QStringLiteral("Oppretter fil 1 av 32"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" FEIL på ") + driveText(*form)));
    EXPECT_EQ(lines[1], QStringLiteral("Feil nr.3, FINNER IKKE MAPPEN"));
    // Beside the code and its text, the folder by name.
    EXPECT_EQ(lines[2], QStringLiteral("Mappen «%1» finnes ikke").arg(dir.filePath(QStringLiteral("mangler"))));
    // The Detaljer tab says the same.
    EXPECT_EQ(form->detailTab->rateValue->text(),
              QStringLiteral("Feil nr.3, FINNER IKKE MAPPEN\nMappen «%1» finnes ikke")
                  .arg(dir.filePath(QStringLiteral("mangler"))));
}

// A read-only or a tiny file system mounted for the test, where we may mount.
class MountedFolder {
public:
    MountedFolder(const QString& path, const char* options) : path_(path)
    {
        mounted_ = ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", 0, options) == 0;
    }
    ~MountedFolder()
    {
        if (mounted_)
            ::umount(path_.toLocal8Bit().constData());
    }
    bool ok() const { return mounted_; }

private:
    QString path_;
    bool mounted_ = false;
};

TEST_F(FilFormTest, FullDiskAndReadOnlyFolderShowTheirCodes)
{
    struct Case { const char* options; const char* files; const char* blocks; int code; const char* text;
                  const char* detail; };
    const Case cases[] = {
        // 128 KB onto 64 KB
        {"size=64k", "2", "64", 112, "112", "Skriving til «%1/FIL2» mislyktes: disken er full"},
        // read-only file system: refused before a file is tried
        {"ro", "1", "1", 19, "DISKETTEN ER SKRIVEBESKYTTET",
         "Mappen «%1» ligger på et skrivebeskyttet filsystem. Velg en mappe du kan skrive i"},
    };
    for (const Case& c : cases) {
        QTemporaryDir mountPoint;
        MountedFolder fs(mountPoint.path(), c.options);
        if (!fs.ok())
            GTEST_SKIP() << "no permission to mount a tmpfs here";
        form->LoggMemo->clear();
        useFolder(mountPoint.path());
        setFields(c.files, c.blocks, "1024", "1");
        form->state().LastTestId = kTestSingleRun;
        form->state().LastRate = 4242;
        form->SpeedButton10Click();
        EXPECT_EQ(form->state().IoStatus, c.code) << c.options;
        EXPECT_EQ(form->FeilCombo->currentText(), QString::fromUtf8(c.text));
        EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Status: (siste feil nr.%1)").arg(c.code));
        // Blocks that never reached the disk give no rate: none is shown, logged or kept.
        EXPECT_EQ(form->state().LastRate, 4242) << c.options;
        EXPECT_FALSE(form->StatusPanels[3]->text().contains(QStringLiteral("KB sec"))) << c.options;
        // A read-only file system is refused before a file is tried, with a
        // line that names the folder and what to do; a full disk fails in
        // its writes.
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 3) << c.options;
        EXPECT_TRUE(lines[0].contains(QStringLiteral(" FEIL på ")));
        EXPECT_EQ(lines[1], QStringLiteral("Feil nr.%1, %2").arg(c.code).arg(QString::fromUtf8(c.text)));
        const QString detail = QString::fromUtf8(c.detail).arg(mountPoint.path());
        EXPECT_TRUE(lines[2].startsWith(detail)) << lines[2].toStdString();
        EXPECT_TRUE(form->detailTab->rateValue->text().startsWith(
            QStringLiteral("Feil nr.%1, %2\n").arg(c.code).arg(QString::fromUtf8(c.text)) + detail));
    }
}

TEST_F(FilFormTest, FolderWithoutWriteAccess)
{
    // Root passes every permission check, so the refusal comes from the file layer.
    FileLayerScope layer;
    fileCalls().beforeOpen = [](const std::string&, bool) { return EACCES; };
    useFolder(dir.path());
    form->state().LastTestId = kTestSingleRun;
    form->SpeedButton10Click();
    EXPECT_EQ(form->FeilCombo->currentText(), QStringLiteral("IKKE TILGANG TIL"));
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral("IKKE TILGANG TIL")));
    EXPECT_EQ(lines.last(), QStringLiteral("Oppretting av «%1/FIL1» mislyktes: ingen tilgang").arg(dir.path()));
}

TEST_F(FilFormTest, TestRepeatsTheLastKindOfTest)
{
    FileLayerScope layer(true);
    useFolder(dir.path());
    form->SpeedButton10Click();  // right after start: the block-size sweep
    EXPECT_EQ(form->state().graph.SeriesLastIndex[0], 11);
    EXPECT_EQ(form->state().LastTestId, kTestSweep);
    EXPECT_EQ(form->eAntFiler->text(), QStringLiteral("1"));

    form->interval()->PulsKnappClick();
    EXPECT_EQ(form->state().LastTestId, kTestIntervalPreset);
    const int creates = fileCalls().creates;
    form->SpeedButton10Click();  // applies the preset again, runs nothing
    EXPECT_EQ(fileCalls().creates, creates);
    EXPECT_EQ(form->eBlokk->text(), QStringLiteral("4096"));

    form->StorKnappClick();
    form->eRepeat->setText(QStringLiteral("2"));
    form->SpeedButton10Click();
    EXPECT_EQ(fileCalls().creates, creates + 2);  // one file, the two rounds typed after the preset
}

// "TEST" after each sweep button runs that sweep again: the same number of
// sweeps with the same writes.
TEST_F(FilFormTest, TestRepeatsTheSweepOfEachButton)
{
    FileLayerScope layer(true);
    useFolder(dir.path());
    struct Case { void (TFilForm::*click)(); TestId id; int sweeps; };
    const Case cases[] = {
        {&TFilForm::OptimalKnappClick, kTestSweep, 1},
        {&TFilForm::FullBlokkKnappClick, kTestEightSweeps, 8},
        {&TFilForm::MegaKnappClick, kTestAdvanced, 8},
    };
    const QString sweepLine = QStringLiteral("Test av optimal blokkstørrelse på ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        form->LoggMemo->clear();
        const int before = fileCalls().writes;
        (form.get()->*c.click)();
        const int writes = fileCalls().writes - before;
        EXPECT_EQ(logLines().filter(sweepLine).size(), c.sweeps);
        EXPECT_EQ(form->state().LastTestId, c.id);

        form->LoggMemo->clear();
        form->SpeedButton10Click();
        EXPECT_EQ(logLines().filter(sweepLine).size(), c.sweeps);
        EXPECT_EQ(fileCalls().writes - before - writes, writes);
        EXPECT_EQ(form->state().LastTestId, c.id);
    }
}

// ---------------------------------------------------------------------------
// Presets and the product field

TEST_F(FilFormTest, PresetFillsTheFieldsAndLogsTheTarget)
{
    form->StorKnappClick();
    form->Kildevalg->setCurrentIndex(1);
    form->LoggMemo->clear();
    form->StorKnappClick();
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("Test av store blokker på ") + driveText(*form)});
    EXPECT_EQ(form->eAntFiler->text(), QStringLiteral("1"));
    EXPECT_EQ(form->eAntBlokk->text(), QStringLiteral("512"));
    EXPECT_EQ(form->eBlokk->text(), QStringLiteral("65536"));
    EXPECT_EQ(form->eSum->text(), QStringLiteral("536870912"));
    EXPECT_EQ(form->state().LastTestId, kTestSingleRun);
    // From there the small-block preset passes 16 × 1024 × 512 × 65536 on its way.
    form->SmaaKnappClick();
    EXPECT_EQ(form->eSum->text(), QStringLiteral("536870912"));
    EXPECT_EQ(form->eAntFiler->text(), QStringLiteral("1024"));
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(FilFormTest, PresetTableAndItsLogLines)
{
    useFolder(QStringLiteral("/mnt/nas/del\\"));
    struct Case { void (TFilForm::*click)(); const char* phrase; QStringList fields; const char* sum; };
    const Case cases[] = {
        {&TFilForm::ISDNKnappClick, "Tele/ISDN test på ", {"1", "256", "64", "16"}, "262144"},
        {&TFilForm::SmaaKnappClick, "Test av små blokker på ", {"1024", "256", "128", "16"}, "536870912"},
        {&TFilForm::MediumKnappClick, "Test av medium blokker på ", {"32", "256", "4096", "16"}, "536870912"},
        {&TFilForm::StardardTestKnappClick, nullptr, {"8", "1024", "4096", "16"}, "536870912"},
    };
    for (const Case& c : cases) {
        form->LoggMemo->clear();
        (form.get()->*c.click)();
        const QStringList expected = c.phrase ? QStringList{QString::fromUtf8(c.phrase) + "/mnt/nas/del\\"} : QStringList{};
        EXPECT_EQ(logLines(), expected);
        EXPECT_EQ((QStringList{form->eAntFiler->text(), form->eAntBlokk->text(), form->eBlokk->text(), form->eRepeat->text()}),
                  c.fields);
        EXPECT_EQ(form->eSum->text(), QLatin1String(c.sum));
    }
    // The same preset twice: the line twice, no field changes.
    form->LoggMemo->clear();
    form->eSum->setText(QStringLiteral("urørt"));
    form->StardardTestKnappClick();
    EXPECT_EQ(form->eSum->text(), QStringLiteral("urørt"));
}

// What a preset's button on "Manuell" puts into the fields is what
// lynmaler-run takes for its name.
TEST_F(FilFormTest, PresetButtonsAndTheRunnersPresetsAgree)
{
    const QStringList captions{"Tele / &ISDN", "&Små blokker", "&Medium blokk", "Stor &blokk", "STANDARD"};
    const QList<QToolButton*> buttons{form->ISDNKnapp, form->SmaaKnapp, form->MediumKnapp, form->StorKnapp,
                                      form->StardardTestKnapp};
    ASSERT_EQ(presets().size(), static_cast<std::size_t>(buttons.size()));
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const Preset& p = presets()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(p.commandName);
        QToolButton* b = buttons[i];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QLatin1String(p.buttonName));
        EXPECT_EQ(b->text(), captions[i]);
        EXPECT_EQ(b->accessibleName(), QString(captions[i]).remove(u'&'));
        setFields("2", "3", "4", "5");
        form->state().LastTestId = kTestSweep;
        b->click();
        const RunnerParse run = parseRunnerOptions({QStringLiteral("--preset"), QString::fromUtf8(p.commandName), dir.path()});
        ASSERT_TRUE(run.ok()) << run.error.toStdString();
        EXPECT_EQ((QStringList{form->eAntFiler->text(), form->eAntBlokk->text(), form->eBlokk->text(), form->eRepeat->text()}),
                  (QStringList{QString::number(run.options.files), QString::number(run.options.blocks),
                               QString::number(run.options.blockSize), QString::number(run.options.rounds)}));
        EXPECT_EQ(form->state().LastTestId, kTestSingleRun);
    }
}

TEST_F(FilFormTest, ProductFieldAndANonNumber)
{
    form->eRepeat->setText(QStringLiteral("2"));
    EXPECT_EQ(form->eSum->text(), QStringLiteral("33554432"));
    form->eBlokk->setText(QString());
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].first, QStringLiteral("Test av overføringshastighet"));
    EXPECT_EQ(form->eSum->text(), QStringLiteral("33554432"));
    // The next run takes the default and writes it back.
    FileLayerScope layer(true);
    form->state().LastTestId = kTestSingleRun;
    form->SpeedButton10Click();
    EXPECT_EQ(form->eBlokk->text(), QStringLiteral("1024"));
}

// ---------------------------------------------------------------------------
// The first target, the drive box, "Bla gjennom…" and a refused folder

// HOME (and no USERPROFILE) set to a folder of the test's for its life.
class HomeScope {
public:
    explicit HomeScope(const QString& home)
        : savedHome_(qgetenv("HOME")), savedProfile_(qgetenv("USERPROFILE")),
          hadProfile_(qEnvironmentVariableIsSet("USERPROFILE"))
    {
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("USERPROFILE");
    }
    ~HomeScope()
    {
        qputenv("HOME", savedHome_);
        if (hadProfile_)
            qputenv("USERPROFILE", savedProfile_);
    }

private:
    QByteArray savedHome_, savedProfile_;
    bool hadProfile_;
};

TEST_F(FilFormTest, FirstStartTargetsTheHomeFolderInThePathBox)
{
    QTemporaryDir home;
    const HomeScope scope(home.path());
    form = std::make_unique<TFilForm>();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Kildevalg->currentText(), QStringLiteral("UNC bane"));
    EXPECT_TRUE(form->eBane->isVisible());
    EXPECT_FALSE(form->eStasjon->isVisible());
    EXPECT_EQ(form->eBane->currentText(), home.path());
    EXPECT_EQ(form->eBane->count(), 0);  // nothing remembered yet
    // Nothing is made anywhere before a test starts; the first one runs in
    // the home folder, never in the root.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    form->eBaneChange();
    EXPECT_EQ(form->state().TestTarget, home.path());
    // The drive box offers no system folder.
    for (const platform::MountEntry& m : form->mounts()) {
        if (m.fsType != QLatin1String("fuse.gvfsd-fuse")) {  // a desktop's shares, wherever its GVFS mount is
            EXPECT_FALSE(platform::isSystemMountPoint(m.mountPoint)) << m.mountPoint.toStdString();
        }
    }
}

TEST_F(FilFormTest, ARememberedPathBoxKeepsTheDriveBoxAtStart)
{
    {
        const SectionScope section(QStringLiteral("Lynmaler"));
        WriteString(QStringLiteral("LynMaler_Folder"), dir.path());
    }
    form = std::make_unique<TFilForm>();
    form->setMounts({platform::MountEntry{dir.path(), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), {}, -1, 1 << 20}});
    form->show();
    EXPECT_EQ(form->Kildevalg->currentText(), QStringLiteral("Stasjonsnavn"));
    EXPECT_EQ(form->eBane->currentText(), dir.path());
    // Listed with its free space, named in the log without it.
    EXPECT_EQ(form->eStasjon->currentText(), dir.path() + QStringLiteral("  [tmpfs]  (") +
                                                 platform::freeSpaceText(1 << 20) + u')');
    EXPECT_EQ(driveText(*form), dir.path() + QStringLiteral("  [tmpfs]"));
}

TEST_F(FilFormTest, WithoutADriveToOfferThePathBoxIsTheTarget)
{
    form->setMounts({});
    EXPECT_EQ(form->Kildevalg->currentIndex(), 0);
    EXPECT_TRUE(form->eBane->isEnabled());
    auto* items = qobject_cast<QStandardItemModel*>(form->Kildevalg->model());
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->item(1)->isEnabled());
    form->setMounts({platform::MountEntry{dir.path(), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), {}, -1}});
    EXPECT_TRUE(items->item(1)->isEnabled());
}

TEST_F(FilFormTest, BrowseChoosesAFolderInEitherMode)
{
    QDir(dir.path()).mkpath(QStringLiteral("valgt/mappe"));
    const QString chosen = dir.filePath(QStringLiteral("valgt/mappe"));
    QStringList asked;
    form->chooseFolder = [&](const QString& start) {
        asked << start;
        return chosen;
    };
    ASSERT_NE(form->BlaKnapp, nullptr);
    EXPECT_EQ(form->BlaKnapp->accessibleName(), QStringLiteral("Bla gjennom…"));
    // From the drive box: the path box comes to the front with the folder.
    form->Kildevalg->setCurrentIndex(1);
    form->BlaKnapp->click();
    EXPECT_EQ(form->Kildevalg->currentIndex(), 0);
    EXPECT_EQ(form->eBane->currentText(), chosen);
    EXPECT_EQ(form->state().TestTarget, chosen);
    // From the path box, starting where it points; "Avbryt" in the dialog changes nothing.
    form->chooseFolder = [&](const QString& start) {
        asked << start;
        return QString();
    };
    form->BlaKnapp->click();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], chosen);
    EXPECT_EQ(form->eBane->currentText(), chosen);
    // Beside the path box, before "TEST".
    EXPECT_GT(form->BlaKnapp->x(), form->eBane->geometry().right());
    EXPECT_LT(form->BlaKnapp->geometry().right(), form->SpeedButton10->x());
}

TEST_F(FilFormTest, AFolderTheUserMayNotWriteInIsRefusedWithItsName)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere; the engine's test runs this case as another user";
    const QString locked = dir.filePath(QStringLiteral("låst"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("låst")));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    useFolder(locked);
    form->state().LastTestId = kTestSingleRun;
    form->SpeedButton10Click();
    EXPECT_EQ(form->state().IoStatus, 5);
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Status: (siste feil nr.5)"));
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(testsupport::messages().size(), 1u);
    const QString why = testsupport::messages()[0].second;
    EXPECT_TRUE(why.contains(QStringLiteral("«") + locked + QStringLiteral("»"))) << why.toStdString();
    EXPECT_EQ(form->StatusPanels[3]->text(), why);
    EXPECT_EQ(logLines().last(), why);
    // Once per test, not once per step of a sweep.
    form->state().LastTestId = kTestSweep;
    form->SpeedButton10Click();
    EXPECT_EQ(testsupport::messages().size(), 2u);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The result line names the folder tested, and the drive box only when
// that is the mount the box stands for.
TEST_F(FilFormTest, ResultLineNamesTheDriveBoxOrTheFolder)
{
    QDir(dir.path()).mkdir(QStringLiteral("under"));
    form->setMounts({platform::MountEntry{dir.path(), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), {}, -1}});
    form->Kildevalg->setCurrentIndex(1);
    form->StorKnappClick();
    setFields("1", "2", "1024", "1");
    form->LoggMemo->clear();
    form->SpeedButton10Click();
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("  1  1  1024  2 ") + dir.path() + QStringLiteral("  [tmpfs]")))
        << logLines().last().toStdString();
    useFolder(dir.filePath(QStringLiteral("under")));
    form->SpeedButton10Click();
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("  1  1  1024  2 ") + dir.filePath(QStringLiteral("under"))))
        << logLines().last().toStdString();
    useFolder(dir.path());  // the path box on the drive box's mount: the same line as from the box
    form->SpeedButton10Click();
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("  1  1  1024  2 ") + dir.path() + QStringLiteral("  [tmpfs]")));
}

// The run takes the fields as its plan at its start and the fields show the
// values it used; the result line has them as the fields hold them.
TEST_F(FilFormTest, RunWritesTheValuesItUsedBackIntoTheFields)
{
    FileLayerScope layer(/*nullData=*/true);
    useFolder(dir.path());
    setFields("many", "2", "1024", " 1");
    form->LoggMemo->clear();
    form->start();
    EXPECT_EQ((QStringList{form->eAntFiler->text(), form->eAntBlokk->text(), form->eBlokk->text(),
                           form->eRepeat->text()}),
              (QStringList{"32", "2", "1024", "1"}));
    EXPECT_EQ(form->state().config.FileCount, 32);
    EXPECT_EQ(form->state().config.RepeatCount, 1);
    ASSERT_FALSE(logLines().isEmpty());
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("  32  1  1024  2 "))) << logLines().last().toStdString();
}

// The speed bar as drawn, rate by rate: the bar, the marks and the figure.
TEST_F(FilFormTest, SpeedBarShowsEveryRateOnItsScaleWithItsFigure)
{
    struct Case { int32_t rate; int bar, bar100, bar10, shape6; };
    const Case cases[] = {
        {5000, 40, 80, 20, 400},
        {12003, 380, 317, 63, 400},
        {150000, 380, 25, 5, 253},
        {1300000, 380, 3, 1, 29},
    };
    SpeedBar bar;
    for (const Case& c : cases) {
        form->state().LastRate = c.rate;
        form->state().MinRate = std::min(form->state().MinRate, c.rate);
        form->state().MaxRate = std::max(form->state().MaxRate, c.rate);
        bar = speedBarFor(bar, c.rate);
        static_cast<MainHost&>(*form).showSpeedBar(bar);
        EXPECT_EQ(form->Bar->width(), c.bar) << c.rate;
        EXPECT_EQ(form->Bar100->width(), c.bar100) << c.rate;
        EXPECT_EQ(form->Bar10->width(), c.bar10) << c.rate;
        EXPECT_EQ(form->Shape6->width(), c.shape6) << c.rate;
        EXPECT_EQ(form->RateLabel->text(), QString::number(c.rate) + QStringLiteral(" KB/s"));
        // The figure lies inside the white panel, under the bar.
        EXPECT_TRUE(form->Panel12->contentsRect().contains(form->RateLabel->geometry())) << c.rate;
        EXPECT_GE(form->RateLabel->y(), form->Bar->geometry().bottom());
    }
}

}  // namespace
