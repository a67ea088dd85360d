// SPDX-License-Identifier: MIT
// The "Tilfeldig tilgang" tab in the window: a run held at a gate while the
// window goes on answering, its figures read off the tab, its row in the
// results history, "TEST" repeating it, and "Avbryt" stopping it with the
// test files gone.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QCheckBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "kinds/random/randomaccess.h"
#include "engine/resultfields.h"
#include "engine/resulthistory.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include "log/ui/historymodel.h"
#include "log/ui/historytable.h"
#include "kinds/random/ui/accesstab.h"
#include "main/ui/detailtab.h"
#include "windowfixture.h"

namespace {

// Holds the laying out of the files until the test opens the gate.
class GateIo : public AccessIo {
public:
    std::atomic<bool> open{false};
    std::atomic<bool> waiting{false};
    ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) const override
    {
        if (n != 4096) {  // the layout's pieces, not the timed blocks
            auto* self = const_cast<GateIo*>(this);
            self->waiting = true;
            while (!open)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return AccessIo::pwrite(fd, buf, n, offset);
    }
};

class AccessIoScope {
public:
    explicit AccessIoScope(const AccessIo& io) { setAccessIo(&io); }
    ~AccessIoScope() { setAccessIo(nullptr); }
};

class AccessTabTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        useFolder(dir.path());
        AccessTab* t = form->accessTab;
        ASSERT_NE(t, nullptr);
        t->applyPreset(0);  // "4K Q1T1 lesing"
        t->sizeBox->setValue(1);
        t->secondsBox->setValue(1);
        t->directBox->setChecked(false);
        form->PageControl->setCurrentWidget(form->AccessSide);
        // The results history is the data folder's, which every test of the
        // process shares: it is left as it was found.
        QFile history(ResultHistory::defaultPath());
        hadHistory = history.open(QIODevice::ReadOnly);
        if (hadHistory)
            historyBytes = history.readAll();
    }
    void TearDown() override
    {
        form.reset();
        if (hadHistory)
            testsupport::writeBytes(ResultHistory::defaultPath(), historyBytes);
        else
            QFile::remove(ResultHistory::defaultPath());
        WindowTest::TearDown();
    }
    bool hadHistory = false;
    QByteArray historyBytes;
    QStringList testFiles() const { return QDir(dir.path()).entryList({QStringLiteral("FIL*")}, QDir::Files | QDir::System); }
    int rows() const { return form->detailTab->history->model()->rowCount(); }
    QString lastRowCell(const QString& heading) const
    {
        const auto* m = form->detailTab->history->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == heading)
                return m->index(m->rowCount() - 1, c).data().toString();
        return QStringLiteral("(no column %1)").arg(heading);
    }
    // The figures of the results file's last row, in the user's format.
    static QList<std::pair<QString, QString>> lastSavedFigures()
    {
        QFile history(ResultHistory::defaultPath());
        if (!history.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = history.readAll().trimmed().split('\n');
        ResultRecord r;
        if (!recordFromJson(QJsonDocument::fromJson(lines.last()).object(), r))
            return {};
        return accessFigures(r, QLocale());
    }
    testsupport::FakeClock runClock;  // each operation: 1 ms to send, 1 ms to come back
};

TEST_F(AccessTabTest, AGatedRunShowsItsFiguresAndGoesIntoTheHistory)
{
    runClock.stepPerRead = 0.001;
    testsupport::ClockScope scope(runClock);
    GateIo gate;
    AccessIoScope io(gate);
    form->show();
    useFolder(dir.path());  // showing the window gave the path box its remembered text
    AccessTab* t = form->accessTab;
    ASSERT_EQ(t->presetBox->itemText(0), QStringLiteral("4K Q1T1 lesing"));
    QStringList presets;
    for (int i = 0; i < t->presetBox->count(); ++i)
        presets << t->presetBox->itemText(i);
    EXPECT_EQ(presets, (QStringList{"4K Q1T1 lesing", "4K Q1T1 skriving", "4K Q32T1 lesing", "4K Q32T1 skriving",
                                    "4K Q8T8 lesing", "4K Q8T8 skriving", "1M Q8T1 lesing", "1M Q8T1 skriving"}));
    const int before = rows();

    // While the run waits at the gate the window answers: a timer fires,
    // the button is off and the status bar says what the run does.
    bool disabledMeanwhile = false;
    QString statusMeanwhile;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, [&] {
        // Held at the gate, and the status of that shown by a frame since.
        if (!gate.waiting || !form->panelText(3).startsWith(QStringLiteral("Lager")))
            return;
        disabledMeanwhile = !t->startButton->isEnabled();
        statusMeanwhile = form->panelText(3);
        gate.open = true;
        check.stop();
    });
    check.start();
    QTest::mouseClick(t->startButton, Qt::LeftButton);

    EXPECT_TRUE(gate.open);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(statusMeanwhile, QStringLiteral("Lager 1 testfil på 1 MiB …"));
    EXPECT_TRUE(t->startButton->isEnabled());
    const QLocale loc;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(499|500|501) IOPS   ") + QRegularExpression::escape(loc.toString(2.0, 'f', 1))
                                   + QStringLiteral(" MB/s$"))
                    .match(t->figure(QStringLiteral("Lesing"))->text())
                    .hasMatch())
        << t->figure(QStringLiteral("Lesing"))->text().toStdString();
    const QString ms = loc.toString(1000.0, 'f', 0) + QStringLiteral(" µs");
    EXPECT_TRUE(t->figure(QStringLiteral("Ventetid lesing"))->text().startsWith(QStringLiteral("p50 ") + ms + QStringLiteral(" · p99 ") + ms))
        << t->figure(QStringLiteral("Ventetid lesing"))->text().toStdString();
    EXPECT_EQ(t->figure(QStringLiteral("Skriving"))->text(), QStringLiteral("ikke målt"));
    EXPECT_TRUE(t->figure(QStringLiteral("Utført med"))->text().endsWith(QStringLiteral("gjennom hurtigbufferen")));
    EXPECT_TRUE(t->note->text().startsWith(QStringLiteral("Målt med "))) << t->note->text().toStdString();
    EXPECT_TRUE(t->note->text().contains(QStringLiteral("sidebufferen"))) << t->note->text().toStdString();
    EXPECT_TRUE(form->panelText(3).startsWith(QStringLiteral("FERDIG."))) << form->panelText(3).toStdString();
    EXPECT_EQ(form->state().LastTestId, kTestAccess);
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(lastRowCell(QStringLiteral("Mønster")), QStringLiteral("tilfeldig Q1T1"));
    // The row the results file keeps gives the figures the tab shows.
    const QList<std::pair<QString, QString>> kept = lastSavedFigures();
    ASSERT_EQ(kept.size(), 7) << "no write figures for reads alone";
    for (const auto& [caption, text] : kept) {
        if (QLabel* l = t->figure(caption)) {
            EXPECT_EQ(l->text(), text) << caption.toStdString();
        }
    }
    EXPECT_TRUE(testFiles().isEmpty()) << testFiles().join(u' ').toStdString();
    // The figures fit the window, which keeps its size.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().size(), QSize(587, 394));
    for (QLabel* l : t->findChildren<QLabel*>())
        EXPECT_TRUE(t->rect().contains(QRect(l->mapTo(t, QPoint(0, 0)), l->size()))) << l->text().toStdString();
    if (const QString out = qEnvironmentVariable("LYN_SCREENSHOT_DIR"); !out.isEmpty())
        form->grab().save(QDir(out).filePath(QStringLiteral("tilfeldig-kjort.png")));

    // "TEST" makes the same run again, the writes of the other preset now,
    // with 2^53 typed into the Frø box.
    t->applyPreset(1);
    t->seedBox->clear();
    QTest::keyClicks(t->seedBox, QStringLiteral("9007199254740992"));
    EXPECT_EQ(t->seedBox->text(), QStringLiteral("9007199254740992"));
    EXPECT_EQ(t->options().seed, uint64_t{1} << 53);  // the largest seed the box holds, exactly
    form->SpeedButton10Click();
    EXPECT_EQ(t->figure(QStringLiteral("Lesing"))->text(), QStringLiteral("ikke målt"));
    EXPECT_EQ(t->figure(QStringLiteral("Ventetid lesing"))->text(), QStringLiteral("–")) << "not the last run's";
    EXPECT_TRUE(t->figure(QStringLiteral("Skriving"))->text().contains(QStringLiteral(" IOPS")));
    for (const auto& [caption, text] : lastSavedFigures()) {
        if (QLabel* l = t->figure(caption)) {
            EXPECT_EQ(l->text(), text) << caption.toStdString();
        }
    }
    EXPECT_EQ(rows(), before + 2);
    EXPECT_EQ(lastRowCell(QStringLiteral("Skriv IOPS")).isEmpty(), false);
    EXPECT_TRUE(testFiles().isEmpty());
}

// "Avbryt" and a close of the window each stop the run within its
// operations in flight; the files go, no row is kept, a close then closes.
TEST_F(AccessTabTest, AvbrytOrACloseStopsTheRunAndRemovesItsFiles)
{
    runClock.stepPerRead = 0;  // the run's time never runs out: only the stop ends it
    testsupport::ClockScope scope(runClock);
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "Avbryt");
        form->show();
        useFolder(dir.path());  // showing the window gave the path box its remembered text
        AccessTab* t = form->accessTab;
        t->threadsBox->setValue(2);
        t->depthBox->setValue(4);
        const int before = rows();
        QStringList filesMeanwhile;
        QTimer stop;
        stop.setInterval(20);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (!form->panelText(3).startsWith(QStringLiteral("Måler")))
                return;
            filesMeanwhile = testFiles();
            if (byClose)
                form->close();
            else
                form->SpeedButton1Click();
            stop.stop();
        });
        stop.start();
        const auto began = std::chrono::steady_clock::now();
        QTest::mouseClick(t->startButton, Qt::LeftButton);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 20.0);
        QCoreApplication::processEvents();

        EXPECT_EQ(filesMeanwhile, (QStringList{"FIL1", "FIL2"}));
        EXPECT_EQ(form->panelText(3), QStringLiteral("Tilfeldig tilgang avbrutt; testfilene er slettet."));
        EXPECT_EQ(t->figure(QStringLiteral("Lesing"))->text(), QStringLiteral("–"));
        EXPECT_EQ(rows(), before);
        EXPECT_TRUE(testFiles().isEmpty()) << testFiles().join(u' ').toStdString();
        EXPECT_EQ(form->isVisible(), !byClose);
    }
}

}  // namespace
