// SPDX-License-Identifier: MIT
#include "kinds/transfer/ui/blokktesttab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

#include "engine/errortexts.h"
#include "platform/ui/shape.h"

namespace {
// The panel's colors: purple for the three fixed scale bars, blue for the rate bar and green,
// hatched, for the rounded area shape behind it.
const QColor kPurple(0x80, 0x00, 0x80);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kGreen(0x00, 0x80, 0x00);

// Places the label at its top-left corner and sizes it to its text in the current font, so its
// width is known right after this returns, as the "100 mbs" placement below needs.
QLabel* label(const QString& text, QWidget* parent, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The accessible name is the caption without its '&' mnemonic marks; "&Start" would be named
// "Start", while the shown caption keeps the mark.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent, QRect geo)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geo);
    QString plain = caption;
    b->setAccessibleName(plain.remove(QLatin1Char('&')));
    return b;
}

// Placed and sized like a label; unlike a button, its accessible name is the caption exactly as
// given.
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

BlokktestTab::BlokktestTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BlokktestTab"));
    StatusLabel = label(QStringLiteral("Status:"), this, 40, 8);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setMinimumWidth(200);

    // No index is chosen at first, so the box shows no error text until one is picked.
    FeilCombo = new QComboBox(this);
    FeilCombo->setObjectName(QStringLiteral("FeilCombo"));
    FeilCombo->addItems(IoErrorTexts());
    FeilCombo->setCurrentIndex(-1);
    FeilCombo->setGeometry(40, 24, 465, 21);
    FeilCombo->setMaxVisibleItems(20);
    StatusLabel->setBuddy(FeilCombo);

    auto* panel = new QFrame(this);
    Panel12 = panel;
    panel->setObjectName(QStringLiteral("Panel12"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without auto-fill the white Window color set below would not be painted behind the panel's
    // children.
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
    // Keeps x between 3 and 8: a 40-pixel label gives 50-3-40 = 7, so x is 7; a 55-pixel label
    // gives -8, so x is held at 3; a 30-pixel label gives 17, so x stays 8.
    l7->move(std::max(3, std::min(8, 50 - 3 - l7->width())), 24);
    label(QStringLiteral("1 Gbs"), panel, 8, 40)->setObjectName(QStringLiteral("Label21"));
    label(QStringLiteral("dette"), panel, 12, 56)->setObjectName(QStringLiteral("Label8"));
    // Visibility is set only here, from the starting width, so Bar and BarArea, made with width 0,
    // start hidden; a later change of geometry alone does not show them.
    auto shape = [panel](Shape*& s, const char* name, const QColor& c, QRect geo, Qt::BrushStyle style, bool rounded) {
        s = new Shape(c, panel, style, rounded);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(geo);
        s->setVisible(geo.width() > 0);
    };
    // The three scale marks have fixed lengths of 20, 80 and 400 pixels, all starting at x 50 like
    // the rate bar.
    shape(Bar10, "Bar10", kPurple, QRect(50, 8, 20, 12), Qt::SolidPattern, false);
    shape(Bar100, "Bar100", kPurple, QRect(50, 24, 80, 12), Qt::SolidPattern, false);
    shape(Shape6, "Shape6", kPurple, QRect(50, 40, 400, 12), Qt::SolidPattern, false);
    shape(Bar, "Bar", kBlue, QRect(50, 58, 0, 13), Qt::SolidPattern, false);
    shape(BarArea, "BarArea", kGreen, QRect(50, 54, 0, 21), Qt::BDiagPattern, true);
    // The last rate in figures, under its bar: above 10000 KB/s the bar is
    // full and only the marks tell the scale.
    RateLabel = new QLabel(panel);
    RateLabel->setObjectName(QStringLiteral("RateLabel"));
    {
        QFont small = RateLabel->font();
        // An 11-pixel font fits the 13-pixel-high label that ends at y 87, inside the 89-pixel
        // panel.
        small.setPixelSize(11);
        RateLabel->setFont(small);
    }
    RateLabel->setGeometry(50, 74, 405, 13);
    // Its accessible name is the text of the "dette" label beside the rate bar.
    RateLabel->setAccessibleName(QStringLiteral("dette"));

    QLabel* l12 = label(QStringLiteral("Overføringsmengde (les+skriv)"), this, 40, 148);
    l12->setObjectName(QStringLiteral("Label12"));
    BlockSize = new QComboBox(this);
    BlockSize->setObjectName(QStringLiteral("BlockSize"));
    // A list to choose from, not to type into: the amount is never read
    // from text in the box, and leaving the box chooses nothing. Until the
    // user picks an amount it shows " 4 MB" with no item chosen, in the
    // color of a chosen item.
    BlockSize->setEditable(false);
    BlockSize->addItems({QStringLiteral(" 1 MB"), QStringLiteral(" 2 MB "), QStringLiteral(" 3 MB"),
                         QStringLiteral(" 4 MB"), QStringLiteral(" 6 MB"), QStringLiteral(" 8 MB"),
                         QStringLiteral("16 MB"), QStringLiteral("32 MB")});
    // The placeholder is shown only while the current index is -1, as set on the next line.
    BlockSize->setPlaceholderText(QStringLiteral(" 4 MB"));
    BlockSize->setCurrentIndex(-1);
    {
        QPalette pal = BlockSize->palette();
        // Copied for the Active, Inactive and Disabled groups alike, so the placeholder keeps the
        // button text's color whether or not the window is active and while the box is disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setBrush(group, QPalette::PlaceholderText, pal.brush(group, QPalette::ButtonText));
        BlockSize->setPalette(pal);
    }
    BlockSize->setGeometry(210, 144, 81, 21);
    l12->setBuddy(BlockSize);
    // Both check boxes start unchecked.
    autom = checkBox(QStringLiteral("Auto-minimer"), QStringLiteral("autom"), this, 304, 146, false);
    VisBytes = checkBox(QStringLiteral("Vis all skriving og lesing"), QStringLiteral("VisBytes"), this, 40, 172, false);

    // Three buttons of 105 by 33 pixels in a row at x 40, 152 and 264, with a gap of 7 pixels
    // between them.
    OptimalKnapp = button(QStringLiteral("Blokktest"), QStringLiteral("OptimalKnapp"), this, QRect(40, 196, 105, 33));
    FullBlokkKnapp = button(QStringLiteral("8 x blokktest"), QStringLiteral("FullBlokkKnapp"), this, QRect(152, 196, 105, 33));
    MegaKnapp = button(QStringLiteral("Avansert test"), QStringLiteral("MegaKnapp"), this, QRect(264, 196, 105, 33));
}
