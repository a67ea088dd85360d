// SPDX-License-Identifier: MIT
// The main window's menu, top strip, status bar and "Blokktest" tab, laid
// out at their fixed places; the "Manuell" tab is in manualtab.cpp.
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
// Purple fills the three fixed reference bars in the speed panel, blue fills Bar, and green fills
// the hatched, rounded BarArea.
const QColor kPurple(0x80, 0x00, 0x80);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kGreen(0x00, 0x80, 0x00);

// Places the label's top-left corner at x, y and then sizes it to its text, so its width depends
// on the font. A caller that reads width() afterwards, as the "100 mbs" label does, gets that
// fitted width.
QLabel* label(const QString& text, QWidget* parent, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The accessible name is the caption with every '&' removed, so a mnemonic marker is not read
// aloud. For example, "Blok&ktest" would be read as "Blokktest".
QPushButton* button(const QString& caption, const QString& name, QWidget* parent, QRect geo)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geo);
    QString plain = caption;
    b->setAccessibleName(plain.remove(QLatin1Char('&')));
    return b;
}

// The check state is set before the caller connects any signal, so this initial state emits
// nothing to handlers connected later. The accessible name is the caption exactly as given.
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

// Builds two menus, each action with an object name, and wires each action to its click handler.
// It also registers what an online update does when it asks the program to quit.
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
    // skipSaving_ is set before close(), so the flag is already in place when the window's close
    // handling runs.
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
    // Index 1 is "Stasjonsnavn", which matches the drive box that is raised on top below.
    Kildevalg->setCurrentIndex(1);
    // 97 wide unless the font needs more for "Stasjonsnavn"; the path and
    // drive boxes then start that much later and still end before "TEST".
    Kildevalg->setGeometry(8, 16, std::max(97, Kildevalg->sizeHint().width()), 21);
    // right() is the last pixel of the box, so right() + 1 is the first free pixel, and 7 more is
    // the gap. With width 97 the box spans 8..104, giving boxLeft 112 and boxWidth 345, so the box
    // ends at 456. With a hint of 110 the values are boxLeft 125 and boxWidth 332.
    const int boxLeft = Kildevalg->geometry().right() + 1 + 7;
    const int boxWidth = 457 - boxLeft;
    Kildevalg->setAccessibleName(QStringLiteral("Kilde"));

    eBane = new QComboBox(strip);
    eBane->setObjectName(QStringLiteral("eBane"));
    eBane->setEditable(true);
    // What the user types stays as the box's text and is never added to the list as a new item.
    eBane->setInsertPolicy(QComboBox::NoInsert);
    eBane->setGeometry(boxLeft, 16, boxWidth, 21);
    eBane->setAccessibleName(QStringLiteral("UNC bane"));

    // The drive box has the same geometry as the path box, so whichever box is on top is the one
    // seen.
    eStasjon = new QComboBox(strip);
    eStasjon->setObjectName(QStringLiteral("eStasjon"));
    eStasjon->setGeometry(boxLeft, 16, boxWidth, 21);
    eStasjon->setAccessibleName(QStringLiteral("Stasjonsnavn"));
    // Events for the drive box pass through this form's eventFilter before the box handles them.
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

    // Each button is flat until hovered, shows a 16x16 style icon above its caption, and uses the
    // hint both as its tooltip and as its accessible description.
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
    // TEST spans x 464..520 and Avbryt spans 528..568, which is why the source boxes must end at
    // or before 457.
    SpeedButton10 = flat(QStringLiteral("TEST"), QStringLiteral("Kjør siste test på nytt"), "SpeedButton10",
                         QRect(464, 4, 57, 40), QStyle::SP_MediaPlay);
    SpeedButton1 = flat(QStringLiteral("Avbryt"), QStringLiteral("Avbryt operasjon"), "SpeedButton1",
                        QRect(528, 4, 41, 40), QStyle::SP_BrowserStop);

    connect(Kildevalg, &QComboBox::currentIndexChanged, this, &TFilForm::KildevalgChange);
    // Index changes in the drive box go to eBaneChange. The path box has no signal connected here.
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
    // A width of 0 marks the last panel. It gets no fixed width and a stretch factor of 1, so it
    // takes all the room left after the fixed 100, 70 and 70.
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
        // StatusPanels[0..3] follow the order in which the panels were added, from left to right.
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
    // An index of -1 leaves the box showing no error text until one is chosen.
    FeilCombo->setCurrentIndex(-1);
    FeilCombo->setGeometry(40, 24, 465, 21);
    FeilCombo->setMaxVisibleItems(20);
    StatusLabel->setBuddy(FeilCombo);

    auto* panel = new QFrame(page);
    Panel12 = panel;
    panel->setObjectName(QStringLiteral("Panel12"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Auto-fill with this palette paints the panel white with black text, whatever the current
    // style's window colour is.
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
    // Computes x = max(3, min(8, 47 - width)). A width of 39 keeps x at 8, a width of 42 gives 5,
    // and any width of 44 or more stops at 3. The label is never placed further left than 3.
    l7->move(std::max(3, std::min(8, 50 - 3 - l7->width())), 24);
    label(QStringLiteral("1 Gbs"), panel, 8, 40)->setObjectName(QStringLiteral("Label21"));
    label(QStringLiteral("dette"), panel, 12, 56)->setObjectName(QStringLiteral("Label8"));
    // The shape is created straight into the member passed by reference. A zero width hides it, so
    // a shape only appears once it is given a width.
    auto shape = [panel](Shape*& s, const char* name, const QColor& c, QRect geo, Qt::BrushStyle style, bool rounded) {
        s = new Shape(c, panel, style, rounded);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(geo);
        s->setVisible(geo.width() > 0);
    };
    // The three reference bars all start at x 50, with lengths 20, 80 and 400.
    shape(Bar10, "Bar10", kPurple, QRect(50, 8, 20, 12), Qt::SolidPattern, false);
    shape(Bar100, "Bar100", kPurple, QRect(50, 24, 80, 12), Qt::SolidPattern, false);
    shape(Shape6, "Shape6", kPurple, QRect(50, 40, 400, 12), Qt::SolidPattern, false);
    // Bar and BarArea both start with width 0, so they begin hidden.
    shape(Bar, "Bar", kBlue, QRect(50, 58, 0, 13), Qt::SolidPattern, false);
    shape(BarArea, "BarArea", kGreen, QRect(50, 54, 0, 21), Qt::BDiagPattern, true);

    QLabel* l12 = label(QStringLiteral("Overføringsmengde (les+skriv)"), page, 40, 148);
    l12->setObjectName(QStringLiteral("Label12"));
    BlockSize = new QComboBox(page);
    BlockSize->setObjectName(QStringLiteral("BlockSize"));
    // A list to choose from, not to type into: the amount is never read
    // from text in the box, and leaving the box chooses nothing. Until the
    // user picks an amount it shows " 4 MB" with no item chosen, in the
    // color of a chosen item.
    BlockSize->setEditable(false);
    BlockSize->addItems({QStringLiteral(" 1 MB"), QStringLiteral(" 2 MB "), QStringLiteral(" 3 MB"),
                         QStringLiteral(" 4 MB"), QStringLiteral(" 6 MB"), QStringLiteral(" 8 MB"),
                         QStringLiteral("16 MB"), QStringLiteral("32 MB")});
    BlockSize->setPlaceholderText(QStringLiteral(" 4 MB"));
    // The placeholder text is shown only while no item is chosen; choosing any item replaces it.
    BlockSize->setCurrentIndex(-1);
    {
        QPalette pal = BlockSize->palette();
        // All three colour groups are changed, so the placeholder keeps this colour when the
        // window is inactive or the box is disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setBrush(group, QPalette::PlaceholderText, pal.brush(group, QPalette::ButtonText));
        BlockSize->setPalette(pal);
    }
    BlockSize->setGeometry(210, 144, 81, 21);
    l12->setBuddy(BlockSize);
    autom = checkBox(QStringLiteral("Auto-minimer"), QStringLiteral("autom"), page, 304, 146, false);
    VisBytes = checkBox(QStringLiteral("Vis all skriving og lesing"), QStringLiteral("VisBytes"), page, 40, 172, false);
    // setChecked(false) ran inside checkBox before this connect, so only later toggles by the user
    // update visBytes_.
    connect(VisBytes, &QCheckBox::toggled, this, [this](bool on) { visBytes_ = on; });

    // The three buttons are 105 wide and sit at x 40, 152 and 264, with a 7-pixel gap between
    // them.
    OptimalKnapp = button(QStringLiteral("Blokktest"), QStringLiteral("OptimalKnapp"), page, QRect(40, 196, 105, 33));
    FullBlokkKnapp = button(QStringLiteral("8 x blokktest"), QStringLiteral("FullBlokkKnapp"), page, QRect(152, 196, 105, 33));
    MegaKnapp = button(QStringLiteral("Avansert test"), QStringLiteral("MegaKnapp"), page, QRect(264, 196, 105, 33));
    connect(OptimalKnapp, &QPushButton::clicked, this, &TFilForm::OptimalKnappClick);
    connect(FullBlokkKnapp, &QPushButton::clicked, this, &TFilForm::FullBlokkKnappClick);
    connect(MegaKnapp, &QPushButton::clicked, this, &TFilForm::MegaKnappClick);
}
