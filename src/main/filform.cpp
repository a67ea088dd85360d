/*
 * Main window of the storage speed tool: it builds the menu, a top strip for choosing the test
 * target, a tab page per benchmark and a four-panel status bar. eBaneChange turns the chosen UNC
 * path or mount into state_.TestTarget, the shared state that TransferRun and Sweeps read. Every
 * test button starts through runExclusive, whose BusyGuard allows one test at a time; closing
 * during a test requests an abort and closes once the test returns. Status texts and per-block
 * byte counts may come from a run's worker. They are kept under statusMutex_ or in atomics, and
 * moveStatusToPanels copies them to the labels, at most once per frame through repaintStatus.
 */
#include "main/filform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "benchmarks/monitortab.h"
#include "benchmarks/printertab.h"
#include "benchmarks/searchtab.h"
#include "benchmarks/systemtab.h"
#include "engine/errortexts.h"
#include "info/sysinfoform.h"
#include "info/updater.h"
#include "log/logtab.h"
#include "lynversion.h"
#include "main/shape.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/messages.h"

namespace {
// 16 ms is about 60 paints a second.
constexpr int kFrameMs = 16;  // status bar paints at most at the display's frame rate
const QColor kPurple(0x80, 0x00, 0x80);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kGreen(0x00, 0x80, 0x00);

// Placed at a fixed point and sized to its text, so its width follows the window font. Label7's
// placement relies on this.
QLabel* label(const QString& text, QWidget* parent, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The accessible name is the caption without its '&' mnemonic markers, e.g. "&Test" becomes
// "Test".
QPushButton* button(const QString& caption, const QString& name, QWidget* parent, QRect geo)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geo);
    QString plain = caption;
    b->setAccessibleName(plain.remove(QLatin1Char('&')));
    return b;
}

// Unlike button(), the accessible name is the caption as given.
QCheckBox* checkBox(const QString& caption, const QString& name, QWidget* parent, int x, int y, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    c->move(x, y);
    c->adjustSize();
    c->setAccessibleName(caption);
    return c;
}
}  // namespace

// run_ and sweeps_ are built from state_ and this window before the body runs, and they hold on to
// both.
TFilForm::TFilForm(QWidget* parent)
    : QMainWindow(parent),
      run_(std::make_unique<TransferRun>(state_, *this)),
      sweeps_(std::make_unique<Sweeps>(state_, *this))
{
    setObjectName(QStringLiteral("FilForm"));
    setWindowTitle(QStringLiteral("Lynmaler " LYN_VERSION));
    platform::installFontSubstitutes();
    // Set before any child is built: buildTopStrip sizes Kildevalg from its size hint, and the
    // block test labels size themselves to their text, both in this font.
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

    // Scroll buttons let eight bold tabs stay reachable when they are wider than the window.
    PageControl = new QTabWidget(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    QFont bold = PageControl->tabBar()->font();
    bold.setBold(true);
    PageControl->tabBar()->setFont(bold);
    PageControl->setUsesScrollButtons(true);
    column->addWidget(PageControl, 1);
    setCentralWidget(central);

    // Tabs appear in the order of the calls below; each page starts empty.
    auto page = [this](QWidget*& w, const char* name, const QString& caption) {
        w = new QWidget(PageControl);
        w->setObjectName(QLatin1String(name));
        PageControl->addTab(w, caption);
    };
    page(LoggSide, "LoggSide", QStringLiteral("Logg"));
    page(StatusSide, "StatusSide", QStringLiteral("Blokktest"));
    page(TabSheet2, "TabSheet2", QStringLiteral("Søketid"));
    page(TabSheet3, "TabSheet3", QStringLiteral("System"));
    page(PrintTab, "PrintTab", QStringLiteral("Printer"));
    page(Monitorside, "Monitorside", QStringLiteral("Monitor"));
    page(TabSheet6, "TabSheet6", QStringLiteral("Intervalltest"));
    page(TabSheet7, "TabSheet7", QStringLiteral("Manuell"));

    // Each tab's contents fill its page.
    auto fill = [](QWidget* page, QWidget* contents) {
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(contents);
    };
    logTab = new LogTab(LoggSide);
    fill(LoggSide, logTab);
    LoggMemo = logTab->LoggMemo;
    searchTab = new SearchTab(*this, TabSheet2);
    fill(TabSheet2, searchTab);
    systemTab = new SystemTab(*this, TabSheet3);
    fill(TabSheet3, systemTab);
    printerTab = new PrinterTab(*this, PrintTab);
    fill(PrintTab, printerTab);
    monitorTab = new MonitorTab(state_.graph, Monitorside);
    fill(Monitorside, monitorTab);

    // The block test page takes no fill layout: its widgets sit at fixed coordinates.
    buildBlokktestTab(StatusSide);
    buildManualTab(TabSheet7);
    // Looked at by a run's worker at each read-back phase.
    okLes_ = OkLes->isChecked();
    connect(OkLes, &QCheckBox::toggled, this, [this](bool on) { okLes_ = on; });
    interval_ = new IntervalTab(*this, TabSheet6);
    fill(TabSheet6, interval_);
    buildStatusBar();
    // The block test tab is shown first, although it is the second tab.
    PageControl->setCurrentWidget(StatusSide);

    // Fills the drive box before the first target is taken.
    setMounts(platform::listMounts());
    // The menu bar's height is added, so the area below it keeps 336 px whatever the style's menu
    // bar height.
    resize(571, 336 + menuBar()->sizeHint().height());
    // Started so that the first repaintStatus measures its 16 ms from here.
    paintClock_.start();
    // Comes last because it reaches printerTab and the target state, which must exist by then.
    FormCreate();
}

TFilForm::~TFilForm() = default;

void TFilForm::buildMenu()
{
    QMenu* fil = menuBar()->addMenu(QStringLiteral("&Fil"));
    QAction* avslutt = fil->addAction(QStringLiteral("&Avslutt"));
    avslutt->setObjectName(QStringLiteral("Avslutt1"));
    connect(avslutt, &QAction::triggered, this, &TFilForm::Avslutt1Click);
    QMenu* hjelp = menuBar()->addMenu(QStringLiteral("Hjelp"));
    hjelp->setObjectName(QStringLiteral("Hjelp1"));
    QAction* info = hjelp->addAction(QStringLiteral("Systeminformasjon"));
    info->setObjectName(QStringLiteral("Systeminformasjon1"));
    connect(info, &QAction::triggered, this, &TFilForm::Systeminformasjon1Click);
    QAction* update = hjelp->addAction(QStringLiteral("Direkte oppdatering fra internett"));
    update->setObjectName(QStringLiteral("Direkteoppdateringfrainternett1"));
    connect(update, &QAction::triggered, this, &TFilForm::Direkteoppdateringfrainternett1Click);
    // An update that needs the program to quit closes the window without FormClose's saving. If a
    // test runs, closeEvent still defers the close, and skipSaving_ stays set for the later one.
    SetOnlineUpdateQuitHandler([this] {
        skipSaving_ = true;
        close();
    });
}

void TFilForm::buildTopStrip(QWidget* strip)
{
    Kildevalg = new QComboBox(strip);
    Kildevalg->setObjectName(QStringLiteral("Kildevalg"));
    Kildevalg->addItems({QStringLiteral("UNC bane"), QStringLiteral("Stasjonsnavn")});
    Kildevalg->setCurrentIndex(1);
    // 97 wide unless the font needs more for "Stasjonsnavn"; the path and
    // drive boxes then start that much later and still end before "TEST".
    Kildevalg->setGeometry(8, 16, std::max(97, Kildevalg->sizeHint().width()), 21);
    // Example: at x 8 and width 97, right() is 104, so boxLeft = 112 and boxWidth = 345; the boxes
    // end at 456, before TEST at 464. A 120-wide hint gives boxLeft 135 and width 322.
    const int boxLeft = Kildevalg->geometry().right() + 1 + 7;
    const int boxWidth = 457 - boxLeft;
    Kildevalg->setAccessibleName(QStringLiteral("Kilde"));

    eBane = new QComboBox(strip);
    eBane->setObjectName(QStringLiteral("eBane"));
    eBane->setEditable(true);
    // Enter does not add the typed text as an item; eBaneChange adds it itself when it takes the
    // target.
    eBane->setInsertPolicy(QComboBox::NoInsert);
    eBane->setGeometry(boxLeft, 16, boxWidth, 21);
    eBane->setAccessibleName(QStringLiteral("UNC bane"));

    eStasjon = new QComboBox(strip);
    eStasjon->setObjectName(QStringLiteral("eStasjon"));
    eStasjon->setGeometry(boxLeft, 16, boxWidth, 21);
    eStasjon->setAccessibleName(QStringLiteral("Stasjonsnavn"));
    // Losing focus runs eBaneChange through eventFilter, so the target follows the drive box even
    // without a change of index.
    eStasjon->installEventFilter(this);
    eStasjon->raise();  // the drive box lies over the path box at start

    // The strip has no room for captions on screen; a screen reader finds
    // each box's caption through the label relation all the same (it reads
    // a combo box's text, not its accessible name).
    auto caption = [strip](const QString& text, const char* name, QWidget* box) {
        auto* l = new QLabel(text, strip);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(box);
        l->hide();
    };
    caption(QStringLiteral("Kilde"), "KildevalgCaption", Kildevalg);
    caption(QStringLiteral("UNC bane"), "eBaneCaption", eBane);
    caption(QStringLiteral("Stasjonsnavn"), "eStasjonCaption", eStasjon);

    auto flat = [strip](const QString& caption, const QString& hint, const char* name, QRect geo,
                        QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setAccessibleName(caption);
        b->setAccessibleDescription(hint);
        b->setAutoRaise(true);
        b->setIcon(strip->style()->standardIcon(icon));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setGeometry(geo);
        return b;
    };
    SpeedButton10 = flat(QStringLiteral("TEST"), QStringLiteral("Kjør siste test på nytt"), "SpeedButton10",
                         QRect(464, 4, 57, 40), QStyle::SP_MediaPlay);
    SpeedButton1 = flat(QStringLiteral("Avbryt"), QStringLiteral("Avbryt operasjon"), "SpeedButton1",
                        QRect(528, 4, 41, 40), QStyle::SP_BrowserStop);

    // A change of source shows the matching box and re-reads the target. The path box has no
    // signal here: its text is taken whenever eBaneChange runs, as before a re-run.
    connect(Kildevalg, &QComboBox::currentIndexChanged, this, &TFilForm::KildevalgChange);
    connect(eStasjon, &QComboBox::currentIndexChanged, this, &TFilForm::eBaneChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFilForm::SpeedButton1Click);
    connect(SpeedButton10, &QToolButton::clicked, this, &TFilForm::SpeedButton10Click);
}

void TFilForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("Status"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(19);
    // Panels 0–2 are 100, 70 and 70 px wide. Panel 3, with width 0, gets stretch 1 and takes the
    // rest.
    const int widths[4] = {100, 70, 70, 0};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(bar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The panel's text is what a screen reader reads; the description tells them apart.
        l->setAccessibleDescription(QStringLiteral("Statusfelt %1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (widths[i] > 0)
            l->setFixedWidth(widths[i]);
        bar->addWidget(l, widths[i] > 0 ? 0 : 1);
        // The index is the panel number used by setStatusPanel and showByteCount.
        StatusPanels[static_cast<std::size_t>(i)] = l;
    }
}

void TFilForm::buildBlokktestTab(QWidget* page)
{
    StatusLabel = label(QStringLiteral("Status:"), page, 40, 8);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setMinimumWidth(200);

    FeilCombo = new QComboBox(page);
    FeilCombo->setObjectName(QStringLiteral("FeilCombo"));
    FeilCombo->addItems(IoErrorTexts());
    // No error is chosen until showIoStatus picks one.
    FeilCombo->setCurrentIndex(-1);
    FeilCombo->setGeometry(40, 24, 465, 21);
    FeilCombo->setMaxVisibleItems(20);
    StatusLabel->setBuddy(FeilCombo);

    auto* panel = new QFrame(page);
    Panel12 = panel;
    panel->setObjectName(QStringLiteral("Panel12"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);
    panel->setGeometry(40, 48, 465, 89);
    panel->setAccessibleName(QStringLiteral("Hastighet"));
    label(QStringLiteral("10 mbs"), panel, 8, 8)->setObjectName(QStringLiteral("Label6"));
    // "100 mbs" moves left of its place when a wider font would run it
    // into its bar, which starts at 50.
    QLabel* l7 = label(QStringLiteral("100 mbs"), panel, 8, 24);
    l7->setObjectName(QStringLiteral("Label7"));
    // Example: a 40 px wide label goes to x 7 (50 − 3 − 40). A 30 px one stays at 8. A 60 px one
    // stops at 3.
    l7->move(std::max(3, std::min(8, 50 - 3 - l7->width())), 24);
    label(QStringLiteral("1 Gbs"), panel, 8, 40)->setObjectName(QStringLiteral("Label21"));
    label(QStringLiteral("dette"), panel, 12, 56)->setObjectName(QStringLiteral("Label8"));
    // A shape of zero width is hidden. Bar and BarArea start that way and appear once showSpeedBar
    // gives them width.
    auto shape = [panel](Shape*& s, const char* name, const QColor& c, QRect geo, Qt::BrushStyle style, bool rounded) {
        s = new Shape(c, panel, style, rounded);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(geo);
        s->setVisible(geo.width() > 0);
    };
    shape(Bar10, "Bar10", kPurple, QRect(50, 8, 20, 12), Qt::SolidPattern, false);
    shape(Bar100, "Bar100", kPurple, QRect(50, 24, 80, 12), Qt::SolidPattern, false);
    shape(Shape6, "Shape6", kPurple, QRect(50, 40, 400, 12), Qt::SolidPattern, false);
    shape(Bar, "Bar", kBlue, QRect(50, 58, 0, 13), Qt::SolidPattern, false);
    shape(BarArea, "BarArea", kGreen, QRect(50, 54, 0, 21), Qt::BDiagPattern, true);

    QLabel* l12 = label(QStringLiteral("Overføringsmengde (les+skriv)"), page, 40, 148);
    l12->setObjectName(QStringLiteral("Label12"));
    BlockSize = new QComboBox(page);
    BlockSize->setObjectName(QStringLiteral("BlockSize"));
    // A list to choose from, not to type into: the amount is never read
    // from text in the box, and leaving the box chooses nothing. Until the
    // user picks an amount it shows " 4 MB" with no item chosen, in the
    // colour of a chosen item.
    BlockSize->setEditable(false);
    BlockSize->addItems({QStringLiteral(" 1 MB"), QStringLiteral(" 2 MB "), QStringLiteral(" 3 MB"),
                         QStringLiteral(" 4 MB"), QStringLiteral(" 6 MB"), QStringLiteral(" 8 MB"),
                         QStringLiteral("16 MB"), QStringLiteral("32 MB")});
    BlockSize->setPlaceholderText(QStringLiteral(" 4 MB"));
    // With no item chosen, amountIndex() returns -1 until the user picks an amount or
    // setAmountIndex sets one.
    BlockSize->setCurrentIndex(-1);
    {
        QPalette pal = BlockSize->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setBrush(group, QPalette::PlaceholderText, pal.brush(group, QPalette::ButtonText));
        BlockSize->setPalette(pal);
    }
    BlockSize->setGeometry(210, 144, 81, 21);
    l12->setBuddy(BlockSize);
    autom = checkBox(QStringLiteral("Auto-minimer"), QStringLiteral("autom"), page, 304, 146, false);
    VisBytes = checkBox(QStringLiteral("Vis all skriving og lesing"), QStringLiteral("VisBytes"), page, 40, 172, false);
    // Keeps the mirror read per block by visBytes(), so the worker never touches the widget.
    connect(VisBytes, &QCheckBox::toggled, this, [this](bool on) { visBytes_ = on; });

    // Each of these buttons runs its test through runExclusive.
    OptimalKnapp = button(QStringLiteral("Blokktest"), QStringLiteral("OptimalKnapp"), page, QRect(40, 196, 105, 33));
    FullBlokkKnapp = button(QStringLiteral("8 x blokktest"), QStringLiteral("FullBlokkKnapp"), page, QRect(152, 196, 105, 33));
    MegaKnapp = button(QStringLiteral("Avansert test"), QStringLiteral("MegaKnapp"), page, QRect(264, 196, 105, 33));
    connect(OptimalKnapp, &QPushButton::clicked, this, &TFilForm::OptimalKnappClick);
    connect(FullBlokkKnapp, &QPushButton::clicked, this, &TFilForm::FullBlokkKnappClick);
    connect(MegaKnapp, &QPushButton::clicked, this, &TFilForm::MegaKnappClick);
}

void TFilForm::setMounts(const QList<platform::MountEntry>& mounts)
{
    mounts_ = mounts;
    // Blocked so that clearing and refilling do not fire eBaneChange for every passing index.
    // TestTarget is taken up at the next eBaneChange.
    const QSignalBlocker block(eStasjon);
    eStasjon->clear();
    for (const auto& m : mounts_)
        eStasjon->addItem(m.displayText());
    // Chooses the mount holding the current directory, or the first entry when mountIndexFor gives
    // a negative index.
    eStasjon->setCurrentIndex(std::max(0, platform::mountIndexFor(mounts_, QDir::currentPath())));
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

void TFilForm::KildevalgChange()
{
    // Index 1 is the drive box, index 0 the typed UNC path; only the matching box is shown.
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
        const int i = eStasjon->currentIndex();
        // An index outside mounts_, as with an empty list, gives an empty target.
        QString mp = (i >= 0 && i < mounts_.size()) ? mounts_[i].mountPoint : QString();
        if (mp.endsWith(QLatin1Char('/')))
            mp.chop(1);  // the root gives /FIL1 …
        state_.TestTarget = mp;
        return;
    }
    eBane->setEnabled(true);
    eStasjon->setEnabled(false);
    const QString typed = eBane->currentText();
    state_.TestTarget = platform::ansiText(typed, 255);
    // A trailing slash is dropped, so "/mnt/x/" becomes "/mnt/x".
    if (!state_.TestTarget.isEmpty() && state_.TestTarget.endsWith(QLatin1Char('/')))
        state_.TestTarget.chop(1);
    rememberPath(typed);
    eBane->addItem(typed);
    // If adding the item has changed the edit text, the typed text is put back so the box still
    // shows what was entered.
    if (eBane->currentText() != typed)
        eBane->setEditText(typed);
}

// Only sets the flag; the running test checks it and returns on its own.
void TFilForm::SpeedButton1Click() { state_.AbortRequested = true; }

// The target is re-read before repeating, so a change made since the last test applies. A single
// run goes through start(), the others through rerun by their recorded id.
void TFilForm::SpeedButton10Click()
{
    runExclusive([this] {
        eBaneChange();
        if (state_.LastTestId == kTestSingleRun)
            start();
        else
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

void TFilForm::OptimalKnappClick() { runExclusive([this] { sweeps_->OptimalKnappClick(); }); }
void TFilForm::FullBlokkKnappClick() { runExclusive([this] { sweeps_->FullBlokkKnappClick(); }); }
void TFilForm::MegaKnappClick() { runExclusive([this] { sweeps_->MegaKnappClick(); }); }
void TFilForm::PulsKnappClick() { interval_->PulsKnappClick(); }

void TFilForm::rerun(int id)
{
    switch (id) {
    case kTestSweep: sweeps_->OptimalKnappClick(); break;
    case kTestAdvanced: sweeps_->MegaKnappClick(); break;
    case kTestEightSweeps: sweeps_->FullBlokkKnappClick(); break;
    case kTestIntervalPreset: interval_->PulsKnappClick(); break;
    default: break;  // never recorded: nothing to repeat
    }
}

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

// The guard's scope ends before a pending close is queued, so the close comes only after the guard
// is gone. flushStatus paints the test's last texts while it is still held. Returns false, without
// testFinished, when a test already runs.
bool TFilForm::runExclusive(const std::function<void()>& test)
{
    {
        BusyGuard guard(state_);
        if (!guard.acquired())
            return false;  // one test at a time: a start while another runs is ignored
        test();
        flushStatus();
    }
    if (closePending_)
        QTimer::singleShot(0, this, &QWidget::close);
    emit testFinished();
    return true;
}

// During a test, the close is turned into an abort request and replayed by runExclusive when the
// test returns. skipSaving_, set on an update's quit, skips FormClose.
void TFilForm::closeEvent(QCloseEvent* e)
{
    if (state_.busy) {
        // Let the running test see the abort and return first.
        state_.AbortRequested = true;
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
    // FormShow runs on the first show only, not when the window is restored after minimising.
    if (!shown_) {
        shown_ = true;
        FormShow();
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
    return Kildevalg->currentIndex() == 0 ? eBane->currentText() : eStasjon->currentText();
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
    // Reached only by a value outside the enum's four cases.
    return eAntFiler;
}

QString TFilForm::fieldText(ConfigField f) const { return field(f)->text(); }

void TFilForm::setFieldText(ConfigField f, const QString& text)
{
    QLineEdit* e = field(f);
    // Set only when the text differs, which spares a textChanged signal and a reset of the cursor.
    if (e->text() != text)
        e->setText(text);
}

// Read per phase, possibly on a run's worker: the mirror kept by the check
// box's signal gives the box's state without a call into the widget.
bool TFilForm::okLes() const { return okLes_.load(std::memory_order_relaxed); }
bool TFilForm::logg() const { return Logg->isChecked(); }
// Looked at after every block: a flag kept by the check box's signal is the
// same answer (the box can only change while events are processed) without
// a call into the widget per block.
bool TFilForm::visBytes() const { return visBytes_.load(std::memory_order_relaxed); }
QString TFilForm::driveBoxText() const { return eStasjon->currentText(); }

// Panels outside 0–3 are ignored. Example: showByteCount(1, 500) followed by setStatusPanel(1,
// "ferdig") shows "ferdig", because clearing the count's flag keeps the older count from
// overwriting the text.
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

// The stored text may be newer than the label, and a pending byte count is not yet in it.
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
    // show; paint at the display's frame rate so that the measurement is of
    // the storage, not of us. The caller keeps this thread busy, so the
    // panels are painted here and now. flushStatus() shows the last texts
    // at the end.
    if (paintClock_.elapsed() >= kFrameMs && statusPending())
        flushStatus();
}

// The count flags are atomics and are checked without the lock; only the text flag needs the
// mutex.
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
    if (statusPending())
        moveStatusToPanels();
}

// repaint() paints at once, unlike update(), so the final texts show even while the caller keeps
// the thread busy.
void TFilForm::flushStatus()
{
    moveStatusToPanels();
    statusBar()->repaint();
}

// Under the lock, each pending count is taken and turned into its panel's text, and a copy of all
// four texts is made. The labels are set after the lock is released, so a worker's setStatusPanel
// waits only for the copy. A label is set only when its text differs.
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
    // The next repaintStatus waits another frame from here.
    paintClock_.restart();
}

void TFilForm::processEvents() { QCoreApplication::processEvents(); }

void TFilForm::appendLog(const QString& line) { logTab->appendLine(line); }

void TFilForm::pauseCorrection()
{
    // Marks now as the time the interval test resumes, then lets the interval tab correct for the
    // pause.
    state_.InnTid = platform::timeOfDay(platform::clock().now());
    intervalPauseCorrection();
}

void TFilForm::showSpeedBar(const SpeedBar& b)
{
    Bar->setWidth(b.bar);
    Bar10->setWidth(b.bar10);
    Bar100->setWidth(b.bar100);
    // A negative area width is shown as 0 and hides the area. raise() draws it over the bars it
    // shares space with.
    BarArea->setGeometry(b.areaLeft, BarArea->y(), std::max(b.areaWidth, 0), BarArea->height());
    BarArea->setVisible(b.areaWidth > 0);
    BarArea->raise();
    // The bars in words: the last rate and the range since the start.
    if (state_.MaxRate >= state_.MinRate)
        Panel12->setAccessibleDescription(QStringLiteral("dette: ") + QString::number(state_.LastRate) +
                                          QStringLiteral(" KB/s, laveste ") + QString::number(state_.MinRate) +
                                          QStringLiteral(" KB/s, høyeste ") + QString::number(state_.MaxRate) +
                                          QStringLiteral(" KB/s"));
    // Painted at once, as the caller keeps the thread busy.
    Panel12->repaint();
}

void TFilForm::showIoStatus(int code, bool failed, const QString& text)
{
    // A code outside the list's range chooses no item. A failure brings the block test tab forward
    // with the error list in focus.
    FeilCombo->setCurrentIndex(code >= 0 && code < FeilCombo->count() ? code : -1);
    if (failed) {
        PageControl->setCurrentWidget(StatusSide);
        FeilCombo->setFocus();
    }
    StatusLabel->setText(text);
    // Resized so that a longer text is not cut off at the label's old width.
    StatusLabel->adjustSize();
}

void TFilForm::showByteCount(int panel, int64_t count)
{
    // Called per block, on a run's worker: the count is kept as a number and
    // becomes text only when the panel is painted.
    if (panel != 1 && panel != 2)
        return;
    // Panel 1 uses slot 0 and panel 2 slot 1.
    const auto i = static_cast<std::size_t>(panel - 1);
    // The count is stored before its flag. A newer count before the next paint replaces the older
    // one, so only the last count is shown.
    pendingCount_[i].store(count, std::memory_order_relaxed);
    countDirty_[i].store(true, std::memory_order_release);
}
