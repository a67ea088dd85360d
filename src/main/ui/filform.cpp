// SPDX-License-Identifier: MIT
#include "main/ui/filform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "benchmarks/ui/monitortab.h"
#include "benchmarks/ui/printertab.h"
#include "benchmarks/ui/searchtab.h"
#include "benchmarks/ui/systemtab.h"
#include "engine/errortexts.h"
#include "engine/folderlock.h"
#include "engine/offthread.h"
#include "kinds/transfer/testfileset.h"
#include "info/ui/sysinfoform.h"
#include "info/ui/updater.h"
#include "log/ui/historytable.h"
#include "log/ui/logtab.h"
#include "log/ui/resultswindow.h"
#include "lynversion.h"
#include "main/ui/detailtab.h"
#include "main/ui/manualtab.h"
#include "main/presets.h"
#include "main/ui/rowtabbar.h"
#include "platform/ui/shape.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/fonts.h"
#include "platform/environment.h"
#include "platform/messages.h"
#include "platform/pathbytes.h"

namespace {
constexpr int kFrameMs = 16;  // status bar paints at most at the display's frame rate
// While a run's worker makes the steps, the texts and counts it leaves are
// put on the panels at the pace of runOffThread's calls: about ten a
// second, as fast as a person can read them. Each text put on a panel costs
// a paint, the X server's work and, with an accessibility bridge on, a
// signal to every screen reader listening. The final texts are always shown
// (flushStatus). A call a few milliseconds early still shows them.
constexpr int kRunTextMs = kEachFrameMs - 10;
}  // namespace

TFilForm::TFilForm(QWidget* parent)
    : QMainWindow(parent),
      run_(std::make_unique<TransferRun>(state_, *this)),
      sweeps_(std::make_unique<Sweeps>(state_, *this))
{
    setObjectName(QStringLiteral("FilForm"));
    setWindowTitle(QStringLiteral("Lynmaler " LYN_VERSION));
    askDeleteLeftovers = [this](const QString& question) {
        return QMessageBox::question(this, platform::applicationTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    chooseFolder = [this](const QString& startFolder) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Velg mappen som skal testes"), startFolder,
                                                 QFileDialog::ShowDirsOnly);
    };
    platform::installFontSubstitutes();
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(12);
    setFont(f);

    buildMenu();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget(central);
    strip->setObjectName(QStringLiteral("Panel2"));
    strip->setFixedHeight(49);
    buildTopStrip(strip);
    column->addWidget(strip);

    // The tabs on as many rows as the width needs, over the pages.
    PageTabs = new RowTabBar(central);
    PageTabs->setObjectName(QStringLiteral("PageTabs"));
    QFont bold = PageTabs->font();
    bold.setBold(true);
    PageTabs->setFont(bold);
    column->addWidget(PageTabs);
    PageControl = new QStackedWidget(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    column->addWidget(PageControl, 1);
    setCentralWidget(central);

    buildTabs();
    buildStatusBar();
    PageControl->setCurrentWidget(StatusSide);
    connect(detailTab->resultsButton, &QPushButton::clicked, this, &TFilForm::Resultater1Click);

    setMounts(platform::listDriveMounts());
    resize(571, 336 + menuBar()->sizeHint().height());
    paintClock_.start();
    FormCreate();
}

TFilForm::~TFilForm()
{
    if (loader_.joinable())
        loader_.join();
    // The history table is a view of results_, a member that goes before
    // the window's child widgets do; so is the results window.
    delete resultsWindow_;
    delete detailTab;
}

void TFilForm::setMounts(const QList<platform::MountEntry>& mounts)
{
    mounts_ = mounts;
    const QSignalBlocker block(eStasjon);
    eStasjon->clear();
    for (const auto& m : mounts_)
        eStasjon->addItem(platform::driveItemText(m));
    // The mount of the user's home folder, else of the current folder.
    int at = platform::mountIndexFor(mounts_, platform::canonicalPath(platform::envUserProfile()));
    if (at < 0)
        at = platform::mountIndexFor(mounts_, QDir::currentPath());
    eStasjon->setCurrentIndex(mounts_.isEmpty() ? -1 : std::max(0, at));
    // Nothing to offer: "Stasjonsnavn" cannot be chosen, and the path box
    // is the target (a drive box without a drive would target the root).
    if (auto* items = qobject_cast<QStandardItemModel*>(Kildevalg->model()))
        if (QStandardItem* drives = items->item(1))
            drives->setEnabled(!mounts_.isEmpty());
    if (mounts_.isEmpty() && Kildevalg->currentIndex() == 1)
        showSourceKind(0);
}

void TFilForm::showSourceKind(int index)
{
    const QSignalBlocker block(Kildevalg);
    Kildevalg->setCurrentIndex(index);
    eStasjon->setVisible(index == 1);
    eBane->setVisible(index == 0);
    eBane->setEnabled(index == 0);
    eStasjon->setEnabled(index != 0);
}

void TFilForm::BlaKnappClick()
{
    QString start = Kildevalg->currentIndex() == 0 ? eBane->currentText() : driveBoxFolder();
    if (start.isEmpty() || !platform::isFolder(start))
        start = platform::envUserProfile();
    const QString chosen = chooseFolder(start);
    if (chosen.isEmpty())
        return;
    // The folder chosen is the target as it stands: in the path box, which
    // names any folder, also when the drive box was in front.
    eBane->setEditText(QDir::cleanPath(chosen));
    if (Kildevalg->currentIndex() != 0)
        Kildevalg->setCurrentIndex(0);  // shows the path box and takes the target
    else
        eBaneChange();
}

// ---------------------------------------------------------------------------
// Target selection, abort and re-run

void TFilForm::FormCreate()
{
    TSysInfoForm::SetProductName(QStringLiteral("Lynmaler"));
    state_.TestTarget.clear();
    run_->files().closeAll();
    state_.config = TestConfig{};
    printerTab->selectFirstPort();
    loadRememberedPaths();
}

void TFilForm::startHistoryLoad()
{
    if (historyLoaded_ || loading_)
        return;
    loading_ = std::make_shared<HistoryLoading>();
    const std::shared_ptr<HistoryLoading> loading = loading_;
    const QString path = ResultHistory::defaultPath();
    loader_ = std::thread([this, loading, path] {
        loading->load = loading->history.load(path);
        loading->done.store(true, std::memory_order_release);
        // A window gone by then takes the call with it. Called by name, the
        // queued call holds nothing of ours: what it hands over is under
        // Qt's lock only (a thread checker sees no hand-over of our memory).
        QMetaObject::invokeMethod(this, "takeLoadedHistory", Qt::QueuedConnection);
    });
}

void TFilForm::takeLoadedHistory()
{
    if (historyLoaded_ || !loading_ || !loading_->done.load(std::memory_order_acquire))
        return;
    if (loader_.joinable())
        loader_.join();
    results_ = std::move(loading_->history);
    const HistoryLoad load = loading_->load;
    loading_.reset();
    historyLoaded_ = true;
    detailTab->history->showLoaded(load);
}

void TFilForm::waitForHistory()
{
    if (historyLoaded_)
        return;
    if (!loading_) {
        detailTab->history->loadHistory(ResultHistory::defaultPath());
        historyLoaded_ = true;
        return;
    }
    // The loader is joined on this thread only; the wait just looks.
    const std::shared_ptr<HistoryLoading> loading = loading_;
    if (!loading->done.load(std::memory_order_acquire))
        runOffThread([loading] {
            while (!loading->done.load(std::memory_order_acquire))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    takeLoadedHistory();
}

void TFilForm::KildevalgChange()
{
    eStasjon->setVisible(Kildevalg->currentIndex() == 1);
    eBane->setVisible(Kildevalg->currentIndex() == 0);
    eBaneChange();
}

void TFilForm::eBaneChange()
{
    // The files of a run in progress stay where they were made: a change of
    // the target controls meanwhile is taken up by the next run, whose
    // preparation comes here again.
    if (run_->stepsRunning())
        return;
    if (Kildevalg->currentIndex() != 0) {
        eBane->setEnabled(false);
        eStasjon->setEnabled(true);
        QString mp = driveBoxFolder();
        if (mp.endsWith(QLatin1Char('/')))
            mp.chop(1);  // the root gives /FIL1 …
        state_.TestTarget = mp;
        return;
    }
    eBane->setEnabled(true);
    eStasjon->setEnabled(false);
    const QString typed = eBane->currentText();
    state_.TestTarget = platform::ansiText(typed, 255);
    if (!state_.TestTarget.isEmpty() && state_.TestTarget.endsWith(QLatin1Char('/')))
        state_.TestTarget.chop(1);
    rememberPath(typed);
    eBane->addItem(typed);
    if (eBane->currentText() != typed)
        eBane->setEditText(typed);
}

void TFilForm::SpeedButton1Click() { state_.AbortRequested = true; }

void TFilForm::SpeedButton10Click()
{
    refusalShown_.clear();
    runExclusive([this] {
        eBaneChange();
        rerun(state_.LastTestId);
    });
}

void TFilForm::Avslutt1Click() { close(); }

void TFilForm::Systeminformasjon1Click()
{
    TSysInfoForm::SetProductName(QStringLiteral("Lynmaler"));
    ShowSystemInformation(this);
}

void TFilForm::Direkteoppdateringfrainternett1Click() { StartOnlineUpdate(); }

ResultsWindow* TFilForm::resultsWindow() const { return resultsWindow_; }

void TFilForm::Resultater1Click()
{
    if (!resultsWindow_)
        resultsWindow_ = new ResultsWindow(results_, detailTab->history->model(), this);
    resultsWindow_->show();
    resultsWindow_->raise();
    resultsWindow_->activateWindow();
}

void TFilForm::OptimalKnappClick()
{
    refusalShown_.clear();
    runExclusive([this] { sweeps_->sweepBlockSizes(); });
}
void TFilForm::FullBlokkKnappClick()
{
    refusalShown_.clear();
    runExclusive([this] { sweeps_->sweepEightTimes(); });
}
void TFilForm::MegaKnappClick()
{
    refusalShown_.clear();
    runExclusive([this] { sweeps_->sweepEachAmount(); });
}
void TFilForm::PulsKnappClick() { interval_->PulsKnappClick(); }

void TFilForm::rerun(int id)
{
    for (const TabRow& row : tabRows())
        for (const TabRow::Repeat& r : row.repeats)
            if (r.id == id) {
                r.handler(*this);
                return;
            }
}

void TFilForm::applyPreset(const Preset& preset)
{
    state_.LastTestId = kTestSingleRun;
    if (!preset.logPhraseText().isEmpty())
        appendLog(preset.logPhraseText() + targetText());
    setFieldText(ConfigField::AntFiler, QString::number(preset.files));
    setFieldText(ConfigField::AntBlokk, QString::number(preset.blocks));
    setFieldText(ConfigField::Blokk, QString::number(preset.blockSize));
    setFieldText(ConfigField::Repeat, QString::number(preset.rounds));
}

void TFilForm::ISDNKnappClick() { applyPreset(*presetNamed(QStringLiteral("tele"))); }
void TFilForm::SmaaKnappClick() { applyPreset(*presetNamed(QStringLiteral("sma"))); }
void TFilForm::MediumKnappClick() { applyPreset(*presetNamed(QStringLiteral("medium"))); }
void TFilForm::StorKnappClick() { applyPreset(*presetNamed(QStringLiteral("stor"))); }
void TFilForm::StardardTestKnappClick() { applyPreset(*presetNamed(QStringLiteral("standard"))); }
void TFilForm::eBlokkChange() { manualTab->updateSum(); }

void TFilForm::intervalPauseCorrection() { interval_->pauseCorrection(); }

bool TFilForm::autoMinimise() const { return autom->isChecked(); }
void TFilForm::minimiseApplication() { showMinimized(); }
void TFilForm::restoreApplication() { showNormal(); }
void TFilForm::showBlokktestTab() { PageControl->setCurrentWidget(StatusSide); }
void TFilForm::showMonitorTab() { PageControl->setCurrentWidget(Monitorside); }
int TFilForm::amountIndex() const { return BlockSize->currentIndex(); }

void TFilForm::setAmountIndex(int index)
{
    BlockSize->setCurrentIndex(index);
}

void TFilForm::repaintGraph() { monitorTab->repaintNow(); }

void TFilForm::runOnce()
{
    if (!leftoversAsked_) {
        // Test files of a run that was killed: offered for deletion once,
        // before this test adds its own.
        leftoversAsked_ = true;
        eBaneChange();
        bool ok = false;
        const int files = std::clamp(fieldText(ConfigField::AntFiler).trimmed().toInt(&ok), 0, TestFileSet::kSlots);
        // Files in a folder another run uses now are its own, not leftovers.
        const FolderLock inUse(state_.TestTarget);
        const Leftovers found = inUse.busy() ? Leftovers{} : findLeftovers(state_.TestTarget, ok ? files : 0);
        const QString key = state_.TestTarget + u'\n' + QString::number(found.count()) + u' '
                            + QString::number(found.bytes);
        if (found.count() > 0 && key != leftoversKept_) {
            const QString question = QStringLiteral("Målet har %1 igjen fra en tidligere kjøring. Vil du slette dem?")
                                         .arg(leftoversText(found));
            if (askDeleteLeftovers(question))
                (void)removeLeftovers(state_.TestTarget, found);
            else
                leftoversKept_ = key;
        }
    }
    start();
}

bool TFilForm::runExclusive(const std::function<void()>& test)
{
    {
        BusyGuard guard(state_);
        if (!guard.acquired())
            return false;  // one test at a time: a start while another runs is ignored
        state_.CloseRequested = false;
        leftoversAsked_ = false;
        test();
        // The last texts; the event loop, next, paints them.
        moveStatusToPanels();
    }
    if (closePending_)
        QTimer::singleShot(0, this, &QWidget::close);
    emit testFinished();
    return true;
}

void TFilForm::closeEvent(QCloseEvent* e)
{
    if (state_.busy) {
        // Let the running test see the abort and return first.
        state_.AbortRequested = true;
        state_.CloseRequested = true;
        closePending_ = true;
        e->ignore();
        return;
    }
    if (!skipSaving_)
        FormClose();
    e->accept();
}

void TFilForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
        startHistoryLoad();
    }
}

bool TFilForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == eStasjon && event->type() == QEvent::FocusOut)
        eBaneChange();
    return QMainWindow::eventFilter(watched, event);
}

QString TFilForm::targetText() const
{
    return Kildevalg->currentIndex() == 0 ? eBane->currentText() : driveBoxText();
}

// ---------------------------------------------------------------------------
// The view of the block transfer run

QLineEdit* TFilForm::field(ConfigField f) const
{
    switch (f) {
    case ConfigField::AntFiler: return eAntFiler;
    case ConfigField::AntBlokk: return eAntBlokk;
    case ConfigField::Blokk: return eBlokk;
    case ConfigField::Repeat: return eRepeat;
    }
    return eAntFiler;
}

QString TFilForm::fieldText(ConfigField f) const { return field(f)->text(); }

void TFilForm::setFieldText(ConfigField f, const QString& text)
{
    QLineEdit* e = field(f);
    if (e->text() != text)
        e->setText(text);
}

// Read per phase, possibly on a run's worker: the mirror kept by the check
// box's signal gives the box's state without a call into the widget.
bool TFilForm::okLes() const { return okLes_.load(std::memory_order_relaxed); }
bool TFilForm::logg() const { return Logg->isChecked(); }
// The mount as the box names it, without the free space the list shows.
QString TFilForm::driveBoxText() const
{
    const int i = eStasjon->currentIndex();
    return i >= 0 && i < mounts_.size() ? mounts_[i].displayText() : eStasjon->currentText();
}

QString TFilForm::driveBoxFolder() const
{
    const int i = eStasjon->currentIndex();
    return i >= 0 && i < mounts_.size() ? mounts_[i].mountPoint : QString();
}

void TFilForm::runRefused(const QString& why)
{
    // Told once, not at every run of a sweep or tick of the interval test;
    // the log has it each time.
    setStatusPanel(3, why);
    if (why == refusalShown_)
        return;
    refusalShown_ = why;
    moveStatusToPanels();
    platform::showMessage(why, {}, this);
}

void TFilForm::setStatusPanel(int panel, const QString& text)
{
    if (panel < 0 || panel > 3)
        return;
    const std::lock_guard lock(statusMutex_);
    panelText_[static_cast<std::size_t>(panel)] = text;
    if (panel == 1 || panel == 2)
        countDirty_[static_cast<std::size_t>(panel - 1)] = false;  // the text wins over an older count
    statusDirty_ = true;
}

QString TFilForm::statusPanel(int panel) const
{
    if (panel < 0 || panel > 3)
        return {};
    const std::lock_guard lock(statusMutex_);
    return panelText_[static_cast<std::size_t>(panel)];
}

void TFilForm::repaintStatus()
{
    // Texts change at every file step, far more often than a screen can
    // show; they are taken at the display's frame rate so that the
    // measurement is of the storage, not of us. The window's runs make
    // their steps on a worker while this thread's event loop runs, and the
    // loop comes back right after each call, so a changed panel is painted
    // by it; painting here as well would put the same panels on screen
    // twice.
    if (paintClock_.elapsed() >= kFrameMs && statusPending())
        moveStatusToPanels();
}

bool TFilForm::statusPending() const
{
    if (countDirty_[0].load(std::memory_order_relaxed) || countDirty_[1].load(std::memory_order_relaxed))
        return true;
    const std::lock_guard lock(statusMutex_);
    return statusDirty_;
}

void TFilForm::showPendingStatus()
{
    // A label whose text changes paints itself with the next pass of the
    // event loop, which is running now.
    if (paintClock_.elapsed() >= kRunTextMs && statusPending())
        moveStatusToPanels();
    showStall();
}

void TFilForm::showStall()
{
    // A step that has not ended for a while: say so in the last panel,
    // counting the seconds, until the step ends and its text comes back.
    const double since = state_.stepEndedAt.load(std::memory_order_acquire);
    const double waited = since >= 0 ? platform::clock().coarseSteadySeconds() - since : 0.0;
    QLabel* panel = StatusPanels[3];
    if (waited < kStallSeconds) {
        if (stallShown_) {
            stallShown_ = false;
            const std::lock_guard lock(statusMutex_);
            panel->setText(panelText_[3]);
        }
        return;
    }
    QString step;
    {
        const std::lock_guard lock(statusMutex_);
        step = panelText_[3];
    }
    const QString text = stallText(waited, step);
    if (panel->text() != text)
        panel->setText(text);
    stallShown_ = true;
}

void TFilForm::flushStatus()
{
    moveStatusToPanels();
    statusBar()->repaint();
}

void TFilForm::moveStatusToPanels()
{
    std::array<QString, 4> texts;
    {
        const std::lock_guard lock(statusMutex_);
        for (std::size_t i = 0; i < 2; ++i)
            if (countDirty_[i].exchange(false, std::memory_order_relaxed))
                panelText_[i + 1] = QString::number(pendingCount_[i].load(std::memory_order_relaxed));
        texts = panelText_;
        statusDirty_ = false;
    }
    for (std::size_t i = 0; i < 4; ++i)
        if (StatusPanels[i]->text() != texts[i])
            StatusPanels[i]->setText(texts[i]);
    paintClock_.restart();
}

void TFilForm::processEvents() { QCoreApplication::processEvents(); }

void TFilForm::appendLog(const QString& line) { logTab->appendLine(line); }

void TFilForm::keepResult(const ResultRecord& record)
{
    waitForHistory();
    results_.add(record);
    ResultHistory::PendingSave save = results_.beginSave();
    runOffThread([&save] { ResultHistory::writeSave(save); });
    const int code = results_.endSave(save);
    moveStatusToPanels();
    detailTab->history->showAdded(code);
}

void TFilForm::runFinished(const ResultRecord& record)
{
    // The error box, the status label and the error lines of the log; on
    // a failure the "Blokktest" tab comes to the front.
    MainHost::runFinished(record);
    if (!record.worthKeeping())
        return;
    // Saved first, whatever the tabs show of it; the file is written on a
    // thread of its own while the window answers.
    waitForHistory();
    results_.add(record);
    ResultHistory::PendingSave save = results_.beginSave();
    runOffThread([&save] { ResultHistory::writeSave(save); });
    const int code = results_.endSave(save);
    detailTab->showRun(record);
    // "FERDIG." and the result are on the panels before anything about the
    // history is told (that comes from the event loop, which paints them
    // first).
    moveStatusToPanels();
    detailTab->history->showAdded(code);
}

void TFilForm::pauseCorrection()
{
    state_.InnTid = platform::timeOfDay(platform::clock().now());
    intervalPauseCorrection();
}

void TFilForm::showSpeedBar(const SpeedBar& b)
{
    Bar->setWidth(b.bar);
    Bar10->setWidth(b.bar10);
    Bar100->setWidth(b.bar100);
    Shape6->setWidth(b.shape6);
    if (state_.MaxRate >= state_.MinRate)
        RateLabel->setText(QString::number(state_.LastRate) + QStringLiteral(" KB/s"));
    BarArea->setGeometry(b.areaLeft, BarArea->y(), std::max(b.areaWidth, 0), BarArea->height());
    BarArea->setVisible(b.areaWidth > 0);
    BarArea->raise();
    // The bars in words: the last rate and the range since the start.
    if (state_.MaxRate >= state_.MinRate)
        Panel12->setAccessibleDescription(QStringLiteral("dette: ") + QString::number(state_.LastRate) +
                                          QStringLiteral(" KB/s, laveste ") + QString::number(state_.MinRate) +
                                          QStringLiteral(" KB/s, høyeste ") + QString::number(state_.MaxRate) +
                                          QStringLiteral(" KB/s"));
    // Painted by the event loop, which runs during the run and right after it.
    Panel12->update();
}

void TFilForm::showIoStatus(int code, bool failed, const QString& text)
{
    FeilCombo->setCurrentIndex(code >= 0 && code < FeilCombo->count() ? code : -1);
    if (failed) {
        PageControl->setCurrentWidget(StatusSide);
        FeilCombo->setFocus();
    }
    StatusLabel->setText(text);
    StatusLabel->adjustSize();
}

void TFilForm::showByteCount(int panel, int64_t count)
{
    // Called per block, on a run's worker: the count is kept as a number and
    // becomes text only when the panel is painted.
    if (panel != 1 && panel != 2)
        return;
    const auto i = static_cast<std::size_t>(panel - 1);
    pendingCount_[i].store(count, std::memory_order_relaxed);
    countDirty_[i].store(true, std::memory_order_release);
}
