// SPDX-License-Identifier: MIT
#include "main/ui/manualtab.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "main/presets.h"
#include "platform/messages.h"

namespace {
// Puts the caption 16 pixels above the edit at the same x, and makes the edit its buddy so the
// caption's mnemonic focuses it. The caption also becomes the edit's accessible name. Both widgets
// are children of `page`, which owns them.
QLineEdit* captionedEdit(QWidget* page, const char* name, const QString& caption, const char* labelName,
                         int x, int y, int width, const QString& text)
{
    auto* l = new QLabel(caption, page);
    l->setObjectName(QLatin1String(labelName));
    l->move(x, y - 16);
    l->adjustSize();
    auto* e = new QLineEdit(text, page);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, width, 21);
    e->setAccessibleName(caption);
    l->setBuddy(e);
    return e;
}

// A plain label between two fields, such as "X" or "=". It has no buddy and is not returned, since
// nothing reads it afterwards.
void sign(QWidget* page, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, page);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
}

// How the button of each preset looks, by its object name: where it lies on
// the strip, and its icon; STANDARD has none and a bold caption.
struct ButtonLook {
    const char* buttonName;
    int x, width;
    QStyle::StandardPixmap icon;
};
constexpr ButtonLook kButtonLooks[] = {
    {"ISDNKnapp", 16, 81, QStyle::SP_DriveNetIcon},
    {"SmaaKnapp", 120, 81, QStyle::SP_FileIcon},
    {"MediumKnapp", 224, 81, QStyle::SP_DirIcon},
    {"StorKnapp", 328, 81, QStyle::SP_DriveHDIcon},
    {"StardardTestKnapp", 432, 105, QStyle::SP_CustomBase},
};

// Matches the preset's button name against the table by string comparison. A name that is not in
// the table gets the last entry: no icon, a bold caption, x 432 and width 105.
const ButtonLook& lookOf(const Preset& preset)
{
    for (const ButtonLook& look : kButtonLooks)
        if (qstrcmp(look.buttonName, preset.buttonName) == 0)
            return look;
    return kButtonLooks[std::size(kButtonLooks) - 1];
}
}  // namespace

ManualTab::ManualTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ManualTab"));
    auto* heading = new QLabel(QStringLiteral("Egendefinerte instillinger:"), this);
    heading->setObjectName(QStringLiteral("Label13"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setUnderline(true);
    heading->setFont(hf);
    heading->move(32, 16);
    heading->adjustSize();

    // The defaults give 16 × 32 × 512 × 1024 = 268435456. eSum is not filled here, because the
    // fields are only connected to updateSum at the end of the constructor.
    eRepeat = captionedEdit(this, "eRepeat", QStringLiteral("Antall ganger"), "Label5", 32, 64, 65, QStringLiteral("16"));
    sign(this, "Label16", QStringLiteral("X"), 112, 68);
    eAntFiler = captionedEdit(this, "eAntFiler", QStringLiteral("Antall filer"), "Label2", 136, 64, 65, QStringLiteral("32"));
    sign(this, "Label17", QStringLiteral("X"), 216, 68);
    eAntBlokk = captionedEdit(this, "eAntBlokk", QStringLiteral("Antall blokker"), "Label3", 240, 64, 65, QStringLiteral("512"));
    sign(this, "Label18", QStringLiteral("X"), 320, 68);
    eBlokk = captionedEdit(this, "eBlokk", QStringLiteral("Blokkstørrelse"), "Label4", 344, 64, 65, QStringLiteral("1024"));
    sign(this, "Label19", QStringLiteral("="), 424, 68);
    eSum = new QLineEdit(this);
    eSum->setObjectName(QStringLiteral("eSum"));
    eSum->setGeometry(448, 64, 105, 21);
    eSum->setAccessibleName(QStringLiteral("Sum bytes"));

    Logg = new QCheckBox(QStringLiteral("Logg testresultat"), this);
    Logg->setObjectName(QStringLiteral("Logg"));
    Logg->setChecked(true);
    Logg->move(32, 104);
    Logg->adjustSize();
    OkLes = new QCheckBox(QStringLiteral("Les filer tilbake"), this);
    OkLes->setObjectName(QStringLiteral("OkLes"));
    OkLes->setChecked(true);
    // Beside "Logg testresultat", a little further right when a wider
    // font makes the first box reach its place.
    OkLes->move(std::max(144, Logg->geometry().right() + 1 + 12), 104);
    OkLes->adjustSize();

    // The preset buttons lie on a strip 76 pixels high along the bottom.
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel1"));
    // The strip's top is 244 − 76 = 168, so it ends at y 244.
    strip->setGeometry(0, 244 - 76, 571, 76);
    // The accessible name drops every '&', so "&Stor" is read as "Stor". SP_CustomBase is used as
    // the value for no icon, which leaves the caption alone on the button.
    auto makeButton = [strip](const QString& caption, const char* name, int x, int w, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 8, w, 57);
        b->setText(caption);
        QString plain = caption;
        b->setAccessibleName(plain.remove(QLatin1Char('&')));
        if (icon != QStyle::SP_CustomBase) {
            b->setIcon(strip->style()->standardIcon(icon));
            b->setIconSize(QSize(24, 24));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
        return b;
    };
    // Buttons are pushed in the order of presets(), so a button's index in presetButtons_ equals
    // its preset's index, and presetButton relies on that.
    for (const Preset& p : presets()) {
        const ButtonLook& look = lookOf(p);
        QToolButton* b = makeButton(p.captionText(), p.buttonName, look.x, look.width, look.icon);
        if (look.icon == QStyle::SP_CustomBase) {
            QFont bold = b->font();
            bold.setBold(true);
            b->setFont(bold);
        }
        presetButtons_.push_back(b);
    }

    // Connected only after the default texts are set, so construction never calls updateSum. eSum
    // stays empty until a field is first edited.
    for (QLineEdit* e : {eRepeat, eAntFiler, eAntBlokk, eBlokk})
        connect(e, &QLineEdit::textChanged, this, &ManualTab::updateSum);
}

// Finds the preset by address, not by value, and returns the button at the same index. It returns
// nullptr when no element of presets() is that very object, or when its index lies beyond the
// buttons.
QToolButton* ManualTab::presetButton(const Preset& preset) const
{
    const auto all = presets();
    for (std::size_t i = 0; i < all.size() && i < presetButtons_.size(); ++i)
        if (&all[i] == &preset)
            return presetButtons_[i];
    return nullptr;
}

void ManualTab::updateSum()
{
    // rounds × files × blocks × block size, in 64 bits: the presets reach
    // products far beyond 32 bits on the way between two configurations.
    qint64 product = 1;
    bool overflow = false;
    for (QLineEdit* e : {eRepeat, eAntFiler, eAntBlokk, eBlokk}) {
        bool ok = false;
        // Surrounding spaces are trimmed, so " 12 " is accepted. Zero and negative numbers pass as
        // well, while "1e3" or an empty field fails.
        const qint32 v = e->text().trimmed().toInt(&ok);
        if (!ok) {
            // Only the first bad field is reported, and the message is shown over this tab's
            // window.
            platform::showMessage(platform::invalidIntegerText(e->text()), {}, window());
            return;  // eSum keeps its text
        }
        // Once overflow is set, the || skips every later multiplication. For example, four fields
        // of 2147483647 overflow at the third factor.
        overflow = overflow || __builtin_mul_overflow(product, static_cast<qint64>(v), &product);
    }
    if (overflow) {
        platform::showMessage(QStringLiteral("Produktet er for stort til å vises."), {}, window());
        return;
    }
    eSum->setText(QString::number(product));
}
