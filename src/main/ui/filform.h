// SPDX-License-Identifier: MIT
#pragma once
// The main window: the test target, "TEST" and "Avbryt", the nine tabs,
// the status bar and the menu. It owns the shared engine state and is the
// window every test talks to: the transfer run reads its fields and shows
// its results through RunView, the sweeps and the interval test through
// SweepView and IntervalView, and the other tabs reach the status bar, the
// log and the one-test-at-a-time guard through MainHost.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <vector>

#include "kinds/registry.h"
#include "benchmarks/mainhost.h"
#include "engine/enginestate.h"
#include "engine/resulthistory.h"
#include "kinds/transfer/transferrun.h"
#include "benchmarks/ui/intervaltab.h"
#include "kinds/sweep/sweep.h"
#include "platform/mounts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;
class RowTabBar;
class Shape;
class AccessTab;
class BlokktestTab;
class LogTab;
class DetailTab;
class ManualTab;
class MonitorTab;
class PrinterTab;
class ResultsWindow;
class SearchTab;
class SystemTab;
struct Preset;

class TFilForm : public QMainWindow, public MainHost {
    Q_OBJECT
public:
    explicit TFilForm(QWidget* parent = nullptr);
    ~TFilForm() override;

    // The engine state of this window (MainHost).
    EngineState& state() override { return state_; }
    TransferRun& run() { return *run_; }

    // The block transfer run with the manual fields as they stand: the
    // preparation reads them (and writes back the values used), the run
    // takes the plan it makes.
    void start() { run_->start(prepareRun()); }
    // Asked before the first run of a test when the target holds test files
    // an earlier run left: true deletes them. A message box with Ja and Nei
    // unless a test puts its own answer here.
    std::function<bool(const QString& question)> askDeleteLeftovers;
    // "Bla gjennom…": the folder chosen, empty when none was. A folder
    // dialog unless a test puts its own answer here.
    std::function<QString(const QString& startFolder)> chooseFolder;

    // Controls other parts and the tests reach by name; those of a tab
    // point into the tab's own object.
    QComboBox* Kildevalg = nullptr;
    QComboBox* eBane = nullptr;
    QComboBox* eStasjon = nullptr;
    QToolButton* BlaKnapp = nullptr;  // "Bla gjennom…"
    QToolButton* SpeedButton10 = nullptr;  // "TEST"
    QToolButton* SpeedButton1 = nullptr;   // "Avbryt"
    QStackedWidget* PageControl = nullptr;  // the pages, one a tab
    RowTabBar* PageTabs = nullptr;          // the tabs, on several rows when needed
    QWidget* LoggSide = nullptr;
    QWidget* StatusSide = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* PrintTab = nullptr;
    QWidget* Monitorside = nullptr;
    QWidget* TabSheet6 = nullptr;
    QWidget* TabSheet7 = nullptr;
    QWidget* DetaljerSide = nullptr;
    QPlainTextEdit* LoggMemo = nullptr;
    LogTab* logTab = nullptr;
    BlokktestTab* blokktestTab = nullptr;
    SearchTab* searchTab = nullptr;
    SystemTab* systemTab = nullptr;
    PrinterTab* printerTab = nullptr;
    MonitorTab* monitorTab = nullptr;
    ManualTab* manualTab = nullptr;
    DetailTab* detailTab = nullptr;
    AccessTab* accessTab = nullptr;
    QWidget* AccessSide = nullptr;

    QLabel* StatusLabel = nullptr;
    QComboBox* FeilCombo = nullptr;
    QWidget* Panel12 = nullptr;
    Shape* Bar10 = nullptr;
    Shape* Bar100 = nullptr;
    Shape* Shape6 = nullptr;
    Shape* Bar = nullptr;
    Shape* BarArea = nullptr;
    QLabel* RateLabel = nullptr;
    QComboBox* BlockSize = nullptr;
    QCheckBox* autom = nullptr;
    QCheckBox* VisBytes = nullptr;
    QPushButton* OptimalKnapp = nullptr;
    QPushButton* FullBlokkKnapp = nullptr;
    QPushButton* MegaKnapp = nullptr;

    QLineEdit* eRepeat = nullptr;
    QLineEdit* eAntFiler = nullptr;
    QLineEdit* eAntBlokk = nullptr;
    QLineEdit* eBlokk = nullptr;
    QLineEdit* eSum = nullptr;
    QCheckBox* Logg = nullptr;
    QCheckBox* OkLes = nullptr;
    QToolButton* ISDNKnapp = nullptr;
    QToolButton* SmaaKnapp = nullptr;
    QToolButton* MediumKnapp = nullptr;
    QToolButton* StorKnapp = nullptr;
    QToolButton* StardardTestKnapp = nullptr;

    std::array<QLabel*, 4> StatusPanels{};

    // Status panel text as last set (what the panel shows once painted).
    QString panelText(int panel) const { return statusPanel(panel); }
    // Paints every pending status text and count now.
    void flushStatus() override;
    // Runs `test` as the one test in progress (nothing when another runs),
    // paints the texts it left, and closes the window afterwards when a
    // close was asked for meanwhile. Every test handler goes through here.
    bool runExclusive(const std::function<void()>& test) override;
    // The target as the user sees it: the path box in UNC mode, else the drive box.
    QString targetText() const override;
    Sweeps& sweeps() { return *sweeps_; }
    IntervalTab* interval() { return interval_; }
    // The mounts listed in the drive box, in its order.
    const QList<platform::MountEntry>& mounts() const { return mounts_; }
    void setMounts(const QList<platform::MountEntry>& mounts);
    // The "Resultater" window, once opened; null before.
    ResultsWindow* resultsWindow() const;

public slots:
    void FormCreate();
    void KildevalgChange();
    void eBaneChange() override;
    // Picks a folder and makes it the target, in "UNC bane".
    void BlaKnappClick();
    void SpeedButton1Click();
    void SpeedButton10Click();
    void Avslutt1Click();
    void eBlokkChange();
    void ISDNKnappClick();
    void SmaaKnappClick();
    void MediumKnappClick();
    void StorKnappClick();
    void StardardTestKnappClick();
    void Systeminformasjon1Click();
    // "Resultater…": opens the results window, or brings it to the front.
    void Resultater1Click();
    void Direkteoppdateringfrainternett1Click();
    void OptimalKnappClick();
    void FullBlokkKnappClick();
    void MegaKnappClick();
    void PulsKnappClick();
    void FormShow();
    void FormClose();

signals:
    // After every test a handler started has returned.
    void testFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // MainHost
    QWidget* mainWindow() override { return this; }
    void runOnce() override;
    QString fieldText(ConfigField f) const override;
    void setFieldText(ConfigField f, const QString& text) override;
    bool okLes() const override;
    bool logg() const override;
    QString driveBoxText() const override;
    QString driveBoxFolder() const override;
    void runRefused(const QString& why) override;
    void setStatusPanel(int panel, const QString& text) override;
    QString statusPanel(int panel) const override;
    void repaintStatus() override;
    void processEvents() override;
    void appendLog(const QString& line) override;
    void runFinished(const ResultRecord& record) override;
    void pauseCorrection() override;
    void showSpeedBar(const SpeedBar& bar) override;
    void showIoStatus(int code, bool failed, const QString& label) override;
    void showByteCount(int panel, int64_t count) override;
    bool stepsOnWorker() const override { return true; }
    void showPendingStatus() override;
    bool autoMinimise() const override;
    void minimiseApplication() override;
    void restoreApplication() override;
    void showBlokktestTab() override;
    int amountIndex() const override;
    void setAmountIndex(int index) override;
    void showMonitorTab() override;
    void repaintGraph() override;

public:
    // One tab of PageControl: its caption, the page's object name and the
    // member that points to the page, what makes the tab's contents on the
    // page, and the tests of the tab that "TEST" repeats, by their id.
    struct TabRow {
        struct Repeat {
            TestId id;
            void (*handler)(TFilForm& form);  // runs the test; the caller holds the one-test guard
        };
        const char* caption;  // UTF-8; a kind's tab has its kind's caption
        const char* objectName;
        QWidget* TFilForm::*page;
        QWidget* (*make)(TFilForm& form, QWidget* page);
        std::vector<Repeat> repeats;
        // The test kind whose tab it is (kinds/registry.h), if any: its
        // repeats are that kind's tests.
        std::optional<kinds::KindId> kind{};
    };
    // The tabs in their order.
    static const std::vector<TabRow>& tabRows();

private:
    static QWidget* makeBlokktestTab(TFilForm& form, QWidget* page);
    static QWidget* makeManualTab(TFilForm& form, QWidget* page);

    void buildMenu();
    void buildTopStrip(QWidget* strip);
    void buildTabs();
    void buildStatusBar();
    QLineEdit* field(ConfigField f) const;
    // Fills the four fields from `preset` and logs its phrase with the target.
    void applyPreset(const Preset& preset);
    // Calls the test that "TEST" repeats for `id`, as the tab table names
    // it; nothing for an id no test records.
    void rerun(int id);
    // The path box used as target goes first in the remembered paths.
    void rememberPath(const QString& typed);
    void loadRememberedPaths();
    // Shows the path box (0) or the drive box (1) without taking the target.
    void showSourceKind(int index);
    // The interval test's part of the pause correction.
    void intervalPauseCorrection();
    // Puts the status texts and counts as set onto the panels.
    void moveStatusToPanels();
    // The wait for a step that has not ended in kStallSeconds, or its text again.
    void showStall();
    bool statusPending() const;
    // The results history is read after the window is shown, on a thread
    // of its own; what it read is taken over once it is done.
    void startHistoryLoad();
    Q_INVOKABLE void takeLoadedHistory();
    // Until the history is read: a run's row waits for it (the window
    // answering meanwhile), and a window never shown reads it now.
    void waitForHistory();
    // Puts a run into the results history and the history table, as
    // runFinished does, without showing it on "Detaljer".
    void keepResult(const ResultRecord& record);

    EngineState state_;
    ResultHistory results_;  // "Tidligere resultater", kept across starts
    struct HistoryLoading {
        ResultHistory history;
        HistoryLoad load;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<HistoryLoading> loading_;  // while the history is read, and until it is taken over
    std::thread loader_;
    bool historyLoaded_ = false;
    QPointer<ResultsWindow> resultsWindow_;  // made when first opened
    std::unique_ptr<TransferRun> run_;
    std::unique_ptr<Sweeps> sweeps_;
    IntervalTab* interval_ = nullptr;
    QList<platform::MountEntry> mounts_;
    // Status texts as set, by this thread or by a run's worker; the panels
    // show them at most ten times a second during a run, at most once per
    // frame otherwise, and always at the end of a test.
    mutable std::mutex statusMutex_;
    std::array<QString, 4> panelText_;
    bool statusDirty_ = false;
    // Byte counts of panels 1 and 2, set per block; formatted when painted.
    std::array<std::atomic<int64_t>, 2> pendingCount_{};
    std::array<std::atomic<bool>, 2> countDirty_{};
    QElapsedTimer paintClock_;
    bool stallShown_ = false;  // the last panel shows the wait, not the step
    bool closePending_ = false;
    bool leftoversAsked_ = false;  // once per test, not per run of a sweep
    QString refusalShown_;  // a refusal told once per test and target, not per run or tick
    // The leftovers the user chose to keep: not asked about again (the
    // interval test's every run), unless they change.
    QString leftoversKept_;
    bool shown_ = false;
    bool skipSaving_ = false;  // the update hand-over ends the program without saving the window
    // Mirror of the check box, read by a run's worker (as "Vis all skriving
    // og lesing" is kept in the host's own flag).
    std::atomic<bool> okLes_{false};
};
