// SPDX-License-Identifier: MIT
// Paints every tab of the main window after a finished run and a sweep. The
// pictures are written when LYN_SCREENSHOT_DIR names a folder (the README's
// screenshots come from here); the test itself checks that each tab paints.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QStackedWidget>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/hs_reg.h"
#include "engine/resulthistory.h"
#include "log/ui/historytable.h"
#include "log/ui/resultswindow.h"
#include "main/ui/detailtab.h"
#include "main/ui/filform.h"
#include "support/testsupport.h"

namespace {

// The controls of `page` that do not lie whole on it: the children of the
// tab that fills the page, by object name or class.
QStringList cutOff(QWidget* page)
{
    QStringList cut;
    for (QWidget* tab : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        for (QWidget* w : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            if (!page->rect().contains(r))
                cut << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
                           QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
    return cut;
}

TEST(Screens, EveryTabPaintsAfterARunAndASweep)
{
    resetSettingsForTests();
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lynXXXXXX") : QString());
    TFilForm form;
    form.show();
    form.Kildevalg->setCurrentIndex(0);
    form.eBane->setEditText(dir.path());
    form.FullBlokkKnappClick();  // fills the eight series of the monitor
    form.StardardTestKnappClick();
    form.eRepeat->setText(QStringLiteral("4"));
    form.detailTab->blockLatencyBox->setChecked(true);  // the latency table at its fullest
    form.SpeedButton10Click();
    const QString out = qEnvironmentVariable("LYN_SCREENSHOT_DIR");
    const QStringList names{"logg", "blokktest", "soketid", "system", "printer", "monitor", "intervalltest", "manuell", "detaljer",
                             "tilfeldig"};
    for (int i = 0; i < form.PageControl->count(); ++i) {
        form.PageControl->setCurrentIndex(i);
        const QPixmap shot = form.grab();
        EXPECT_FALSE(shot.isNull());
        // The window keeps its size under two rows of tabs, and every
        // control of the tab is whole on its page.
        EXPECT_EQ(form.frameGeometry().size(), QSize(587, 394)) << names[i].toStdString();
        for (const QString& cut : cutOff(form.PageControl->currentWidget()))
            ADD_FAILURE() << names[i].toStdString() << ": " << cut.toStdString();
        if (!out.isEmpty())
            shot.save(QDir(out).filePath(names[i] + QStringLiteral(".png")));
    }
    // The Detaljer tab's latency page.
    form.PageControl->setCurrentWidget(form.DetaljerSide);
    form.detailTab->latencyButton->setChecked(true);
    const QPixmap latency = form.grab();
    EXPECT_FALSE(latency.isNull());
    EXPECT_EQ(form.frameGeometry().size(), QSize(587, 394));
    if (!out.isEmpty())
        latency.save(QDir(out).filePath(QStringLiteral("detaljer-ventetid.png")));
}

// The Detaljer tab after a run of one client and after one of twelve (a
// run of lynmaler-mpi), each with the warning a read-back that fits in
// memory gives: "Klienter" takes no room of its own, and the window keeps
// its size with every control whole.
TEST(Screens, DetaljerFitsTheClientsOfARun)
{
    for (const int clients : {1, 12}) {
        SCOPED_TRACE(clients);
        resetSettingsForTests();
        TFilForm form;
        form.show();
        form.PageControl->setCurrentWidget(form.DetaljerSide);
        ResultRecord r;
        r.start = QDateTime::currentDateTime();
        r.target = QStringLiteral("/mnt/nas/lynmaler");
        r.fileSystem = QStringLiteral("nfs4");
        r.config = {32, 512, 4096, 16};
        r.completed = true;
        r.clients = clients;
        r.writeMBs = 1234.5;
        r.readMBs = 2345.6;
        r.fileOpSeconds = 12.345;
        r.longestStepMs = 2500.5;
        r.rateKBs = 1234567;
        r.totalSeconds = 123.456;
        form.detailTab->showRun(r);
        QApplication::processEvents();
        EXPECT_TRUE(form.detailTab->warnings->isVisible());
        const QPixmap shot = form.grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_EQ(form.frameGeometry().size(), QSize(587, 394));
        for (const QString& cut : cutOff(form.PageControl->currentWidget()))
            ADD_FAILURE() << cut.toStdString();
        const QString out = qEnvironmentVariable("LYN_SCREENSHOT_DIR");
        if (!out.isEmpty() && clients > 1)
            shot.save(QDir(out).filePath(QStringLiteral("detaljer-klienter.png")));
    }
}

// "Resultater" over twenty runs against two targets, two of them compared.
TEST(Screens, ResultsWindowWithTwoTargets)
{
    resetSettingsForTests();
    QTemporaryDir dir(testsupport::scratchBase());
    QList<ResultRecord> rows;
    for (int i = 0; i < 20; ++i) {
        ResultRecord r;
        const bool nas = i % 3 != 2;
        r.start = QDateTime(QDate(2026, 12, 1 + i), QTime(9 + i % 8, 15));
        r.target = nas ? QStringLiteral("/mnt/nas/lynmaler") : QStringLiteral("/home/kari/lyn");
        r.fileSystem = nas ? QStringLiteral("cifs") : QStringLiteral("ext4");
        r.config = {32, 512, 1024, 16};
        r.readBack = i != 8;
        r.rateKBs = nas ? 9800 + (i * 337) % 1500 : 180000 + (i * 7919) % 40000;
        r.writeMBs = nas ? 10.5 + (i * 13) % 20 / 10.0 : 250 + (i * 31) % 60;
        r.readMBs = r.readBack ? (nas ? 11.0 + (i * 7) % 25 / 10.0 : 900 + (i * 53) % 200) : 0;
        r.fileOpSeconds = nas ? 0.8 + i % 4 / 10.0 : 0.05;
        r.totalSeconds = 3.2;
        r.completed = true;
        rows << r;
    }
    const QString file = dir.filePath(QStringLiteral("Lynmaler-resultater.jsonl"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ResultHistory::toJsonLines(rows));
    out.close();

    TFilForm form;
    form.show();
    form.detailTab->history->loadHistory(file);
    form.Resultater1Click();
    ResultsWindow* window = form.resultsWindow();
    ASSERT_NE(window, nullptr);
    window->resize(800, 600);
    QTableView* table = window->table;
    for (const int row : {16, 19})
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPixmap shot = window->grab();
    EXPECT_FALSE(shot.isNull());
    const QString outDir = qEnvironmentVariable("LYN_SCREENSHOT_DIR");
    if (!outDir.isEmpty())
        shot.save(QDir(outDir).filePath(QStringLiteral("resultater.png")));
    // The other target, with a run that read nothing back.
    window->targetBox->setCurrentIndex(window->targetBox->findText(QStringLiteral("/home/kari/lyn")));
    emit window->targetBox->activated(window->targetBox->currentIndex());
    const QPixmap other = window->grab();
    EXPECT_FALSE(other.isNull());
    if (!outDir.isEmpty())
        other.save(QDir(outDir).filePath(QStringLiteral("resultater-lokal.png")));
}

}  // namespace
