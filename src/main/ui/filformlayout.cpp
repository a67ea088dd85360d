// SPDX-License-Identifier: MIT
// The main window's menu, top strip, tabs and status bar, laid out at their
// fixed places. The contents of each tab are a class of their own.
#include "main/ui/filform.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "benchmarks/ui/monitortab.h"
#include "benchmarks/ui/printertab.h"
#include "benchmarks/ui/searchtab.h"
#include "benchmarks/ui/systemtab.h"
#include "info/ui/sysinfoform.h"
#include "info/ui/updater.h"
#include "log/ui/logtab.h"
#include "lynversion.h"
#include "kinds/random/ui/accesstab.h"
#include "kinds/registry.h"
#include "kinds/transfer/ui/blokktesttab.h"
#include "main/ui/detailtab.h"
#include "main/ui/manualtab.h"
#include "main/presets.h"
#include "main/ui/rowtabbar.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/fonts.h"
#include "platform/messages.h"

void TFilForm::buildMenu()
{
    QMenu* fil = menuBar()->addMenu(QStringLiteral("&Fil"));
    QAction* resultater = fil->addAction(QStringLiteral("&Resultater…"));
    resultater->setObjectName(QStringLiteral("Resultater1"));
    connect(resultater, &QAction::triggered, this, &TFilForm::Resultater1Click);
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
    const int boxLeft = Kildevalg->geometry().right() + 1 + 7;
    // "Bla gjennom…" takes the last 24 pixels before "TEST".
    constexpr int kBrowseWidth = 24;
    const int boxWidth = 457 - boxLeft - kBrowseWidth - 2;
    Kildevalg->setAccessibleName(QStringLiteral("Kilde"));

    eBane = new QComboBox(strip);
    eBane->setObjectName(QStringLiteral("eBane"));
    eBane->setEditable(true);
    eBane->setInsertPolicy(QComboBox::NoInsert);
    eBane->setGeometry(boxLeft, 16, boxWidth, 21);
    eBane->setAccessibleName(QStringLiteral("UNC bane"));
    eBane->lineEdit()->setAccessibleName(QStringLiteral("UNC bane"));  // the text field a screen reader lands in

    eStasjon = new QComboBox(strip);
    eStasjon->setObjectName(QStringLiteral("eStasjon"));
    eStasjon->setGeometry(boxLeft, 16, boxWidth, 21);
    eStasjon->setAccessibleName(QStringLiteral("Stasjonsnavn"));
    eStasjon->installEventFilter(this);
    eStasjon->raise();  // the drive box lies over the path box at start

    BlaKnapp = new QToolButton(strip);
    BlaKnapp->setObjectName(QStringLiteral("BlaKnapp"));
    BlaKnapp->setText(QStringLiteral("Bla gjennom…"));
    BlaKnapp->setToolTip(QStringLiteral("Bla gjennom…"));
    BlaKnapp->setAccessibleName(QStringLiteral("Bla gjennom…"));
    BlaKnapp->setAccessibleDescription(QStringLiteral("Velg mappen som skal testes"));
    BlaKnapp->setIcon(strip->style()->standardIcon(QStyle::SP_DirOpenIcon));
    BlaKnapp->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BlaKnapp->setGeometry(boxLeft + boxWidth + 2, 16, kBrowseWidth, 21);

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

    // F5 runs the last test again and Esc aborts, from anywhere in the
    // window and without taking the focus from where it is; the key is
    // named in the hint a mouse or a screen reader finds.
    auto key = [](QToolButton* b, Qt::Key k) {
        const QKeySequence seq(k);
        auto* shortcut = new QShortcut(seq, b);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, b, &QToolButton::click);
        const QString hint = b->toolTip() + QStringLiteral(" (") + seq.toString(QKeySequence::NativeText) + u')';
        b->setToolTip(hint);
        b->setAccessibleDescription(hint);
    };
    key(SpeedButton10, Qt::Key_F5);
    key(SpeedButton1, Qt::Key_Escape);

    connect(Kildevalg, &QComboBox::currentIndexChanged, this, &TFilForm::KildevalgChange);
    connect(eStasjon, &QComboBox::currentIndexChanged, this, &TFilForm::eBaneChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFilForm::SpeedButton1Click);
    connect(BlaKnapp, &QToolButton::clicked, this, &TFilForm::BlaKnappClick);
    connect(SpeedButton10, &QToolButton::clicked, this, &TFilForm::SpeedButton10Click);
}

namespace {

// Holds one status panel and keeps it filling the holder. A label given a
// new text asks its parent's layout to be worked out anew; the holder has
// none, so the counts and step texts that change ten times a second during
// a run do not lay the status bar out (and measure every panel's text)
// each time.
class PanelHolder : public QWidget {
public:
    PanelHolder(QWidget* parent, QWidget* held) : QWidget(parent), held_(held) { held_->setParent(this); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        held_->setGeometry(rect());
    }

private:
    QWidget* held_;
};

}  // namespace

void TFilForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("Status"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(19);
    const int widths[4] = {100, 70, 70, 0};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel;
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The panel's text is what a screen reader reads; the description tells them apart.
        l->setAccessibleDescription(QStringLiteral("Statusfelt %1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* holder = new PanelHolder(bar, l);
        if (widths[i] > 0)
            holder->setFixedWidth(widths[i]);
        bar->addWidget(holder, widths[i] > 0 ? 0 : 1);
        StatusPanels[static_cast<std::size_t>(i)] = l;
    }
}

const std::vector<TFilForm::TabRow>& TFilForm::tabRows()
{
    static const std::vector<TabRow> rows{
        {"Logg", "LoggSide", &TFilForm::LoggSide,
         [](TFilForm& f, QWidget* page) -> QWidget* {
             f.logTab = new LogTab(page);
             f.LoggMemo = f.logTab->LoggMemo;
             return f.logTab;
         },
         {}},
        {kinds::kind(kinds::KindId::Sweep).caption, "StatusSide", &TFilForm::StatusSide, &TFilForm::makeBlokktestTab,
         {{kTestSweep, [](TFilForm& f) { f.sweeps_->sweepBlockSizes(); }},
          {kTestEightSweeps, [](TFilForm& f) { f.sweeps_->sweepEightTimes(); }},
          {kTestAdvanced, [](TFilForm& f) { f.sweeps_->sweepEachAmount(); }}},
         kinds::KindId::Sweep},
        {"Søketid", "TabSheet2", &TFilForm::TabSheet2,
         [](TFilForm& f, QWidget* page) -> QWidget* { return f.searchTab = new SearchTab(f, page); }, {}},
        {"System", "TabSheet3", &TFilForm::TabSheet3,
         [](TFilForm& f, QWidget* page) -> QWidget* { return f.systemTab = new SystemTab(f, page); }, {}},
        {"Printer", "PrintTab", &TFilForm::PrintTab,
         [](TFilForm& f, QWidget* page) -> QWidget* { return f.printerTab = new PrinterTab(f, page); }, {}},
        {"Monitor", "Monitorside", &TFilForm::Monitorside,
         [](TFilForm& f, QWidget* page) -> QWidget* { return f.monitorTab = new MonitorTab(f.state_.graph, page); },
         {}},
        {"Intervalltest", "TabSheet6", &TFilForm::TabSheet6,
         [](TFilForm& f, QWidget* page) -> QWidget* { return f.interval_ = new IntervalTab(f, page); },
         {{kTestIntervalPreset, [](TFilForm& f) { f.interval_->PulsKnappClick(); }}}},
        {kinds::kind(kinds::KindId::Transfer).caption, "TabSheet7", &TFilForm::TabSheet7, &TFilForm::makeManualTab,
         {{kTestSingleRun, [](TFilForm& f) { f.runOnce(); }}},
         kinds::KindId::Transfer},
        {"Detaljer", "DetaljerSide", &TFilForm::DetaljerSide,
         [](TFilForm& f, QWidget* page) -> QWidget* { return f.detailTab = new DetailTab(f.state_, f.results_, page); }, {}},
        {kinds::kind(kinds::KindId::Random).caption, "AccessSide", &TFilForm::AccessSide,
         [](TFilForm& f, QWidget* page) -> QWidget* {
             return f.accessTab = new AccessTab(f, [&f](const ResultRecord& r) { f.keepResult(r); }, page);
         },
         {{kTestAccess, [](TFilForm& f) { f.accessTab->runTest(); }}},
         kinds::KindId::Random},
    };
    return rows;
}

void TFilForm::buildTabs()
{
    for (const TabRow& row : tabRows()) {
        auto* page = new QWidget(PageControl);
        page->setObjectName(QLatin1String(row.objectName));
        PageControl->addWidget(page);
        PageTabs->addTab(QString::fromUtf8(row.caption));
        this->*row.page = page;
        // The tab's contents fill its page.
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(row.make(*this, page));
    }
    // A scroll bar says which way it scrolls and, where its area has a
    // name, what.
    for (QScrollBar* bar : PageControl->findChildren<QScrollBar*>()) {
        QString name = bar->orientation() == Qt::Vertical ? QStringLiteral("loddrett rullefelt")
                                                          : QStringLiteral("vannrett rullefelt");
        auto* area = qobject_cast<QAbstractScrollArea*>(bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr);
        if (area && !area->accessibleName().isEmpty())
            name = area->accessibleName() + QStringLiteral(", ") + name;
        else
            name[0] = name[0].toUpper();
        bar->setAccessibleName(name);
    }
    // The page follows the tab chosen, and the tab the page a test brings to the front.
    connect(PageTabs, &RowTabBar::currentChanged, PageControl, &QStackedWidget::setCurrentIndex);
    connect(PageControl, &QStackedWidget::currentChanged, PageTabs, &RowTabBar::setCurrentIndex);
}

QWidget* TFilForm::makeBlokktestTab(TFilForm& f, QWidget* page)
{
    auto* t = new BlokktestTab(page);
    f.blokktestTab = t;
    f.StatusLabel = t->StatusLabel;
    f.FeilCombo = t->FeilCombo;
    f.Panel12 = t->Panel12;
    f.Bar10 = t->Bar10;
    f.Bar100 = t->Bar100;
    f.Shape6 = t->Shape6;
    f.Bar = t->Bar;
    f.BarArea = t->BarArea;
    f.RateLabel = t->RateLabel;
    f.BlockSize = t->BlockSize;
    f.autom = t->autom;
    f.VisBytes = t->VisBytes;
    f.OptimalKnapp = t->OptimalKnapp;
    f.FullBlokkKnapp = t->FullBlokkKnapp;
    f.MegaKnapp = t->MegaKnapp;
    // Looked at after every block, possibly on a run's worker.
    connect(f.VisBytes, &QCheckBox::toggled, &f, [&f](bool on) { f.setVisBytes(on); });
    connect(f.OptimalKnapp, &QPushButton::clicked, &f, &TFilForm::OptimalKnappClick);
    connect(f.FullBlokkKnapp, &QPushButton::clicked, &f, &TFilForm::FullBlokkKnappClick);
    connect(f.MegaKnapp, &QPushButton::clicked, &f, &TFilForm::MegaKnappClick);
    return t;
}

QWidget* TFilForm::makeManualTab(TFilForm& f, QWidget* page)
{
    auto* t = new ManualTab(page);
    f.manualTab = t;
    f.eRepeat = t->eRepeat;
    f.eAntFiler = t->eAntFiler;
    f.eAntBlokk = t->eAntBlokk;
    f.eBlokk = t->eBlokk;
    f.eSum = t->eSum;
    f.Logg = t->Logg;
    f.OkLes = t->OkLes;
    for (const Preset& p : presets())
        connect(t->presetButton(p), &QToolButton::clicked, &f, [&f, &p] { f.applyPreset(p); });
    f.ISDNKnapp = t->findChild<QToolButton*>(QStringLiteral("ISDNKnapp"));
    f.SmaaKnapp = t->findChild<QToolButton*>(QStringLiteral("SmaaKnapp"));
    f.MediumKnapp = t->findChild<QToolButton*>(QStringLiteral("MediumKnapp"));
    f.StorKnapp = t->findChild<QToolButton*>(QStringLiteral("StorKnapp"));
    f.StardardTestKnapp = t->findChild<QToolButton*>(QStringLiteral("StardardTestKnapp"));
    // Looked at by a run's worker at each read-back phase.
    f.okLes_ = f.OkLes->isChecked();
    connect(f.OkLes, &QCheckBox::toggled, &f, [&f](bool on) { f.okLes_ = on; });
    return t;
}
