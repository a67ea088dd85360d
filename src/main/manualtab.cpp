// SPDX-License-Identifier: MIT
// The "Manuell" tab: the four fields of the test configuration, their
// product, the two check boxes of a run and the five presets.
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "main/filform.h"
#include "platform/messages.h"

namespace {
// Puts the caption 16 pixels above a 21-pixel-high edit and makes it the edit's buddy, so the
// caption's mnemonic moves focus to the edit and a screen reader reads the caption as the edit's
// name.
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

// A free-standing label with no buddy, used for the "X" and "=" signs that turn the row of fields
// into a visible product.
void sign(QWidget* page, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, page);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
}
}  // namespace

void TFilForm::buildManualTab(QWidget* page)
{
    auto* heading = new QLabel(QStringLiteral("Egendefinerte instillinger:"), page);
    heading->setObjectName(QStringLiteral("Label13"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setUnderline(true);
    heading->setFont(hf);
    heading->move(32, 16);
    heading->adjustSize();

    // The starting values 16 × 32 × 512 × 1024 would give 268435456, but eSum stays empty until a
    // field changes, since the textChanged connections are only made at the end of this method.
    eRepeat = captionedEdit(page, "eRepeat", QStringLiteral("Antall ganger"), "Label5", 32, 64, 65, QStringLiteral("16"));
    sign(page, "Label16", QStringLiteral("X"), 112, 68);
    eAntFiler = captionedEdit(page, "eAntFiler", QStringLiteral("Antall filer"), "Label2", 136, 64, 65, QStringLiteral("32"));
    sign(page, "Label17", QStringLiteral("X"), 216, 68);
    eAntBlokk = captionedEdit(page, "eAntBlokk", QStringLiteral("Antall blokker"), "Label3", 240, 64, 65, QStringLiteral("512"));
    sign(page, "Label18", QStringLiteral("X"), 320, 68);
    eBlokk = captionedEdit(page, "eBlokk", QStringLiteral("Blokkstørrelse"), "Label4", 344, 64, 65, QStringLiteral("1024"));
    sign(page, "Label19", QStringLiteral("="), 424, 68);
    // The sum field has no caption label, so it gets its accessible name directly.
    eSum = new QLineEdit(page);
    eSum->setObjectName(QStringLiteral("eSum"));
    eSum->setGeometry(448, 64, 105, 21);
    eSum->setAccessibleName(QStringLiteral("Sum bytes"));

    Logg = new QCheckBox(QStringLiteral("Logg testresultat"), page);
    Logg->setObjectName(QStringLiteral("Logg"));
    Logg->setChecked(true);
    Logg->move(32, 104);
    Logg->adjustSize();
    OkLes = new QCheckBox(QStringLiteral("Les filer tilbake"), page);
    OkLes->setObjectName(QStringLiteral("OkLes"));
    // Both boxes start checked.
    OkLes->setChecked(true);
    // Beside "Logg testresultat", a little further right when a wider
    // font makes the first box reach its place.
    OkLes->move(std::max(144, Logg->geometry().right() + 1 + 12), 104);
    OkLes->adjustSize();

    // The preset buttons lie on a strip 76 pixels high along the bottom.
    auto* strip = new QWidget(page);
    strip->setObjectName(QStringLiteral("Panel1"));
    // The strip's top is 244 − 76 = 168, so its bottom edge lies at 244 across the full 571-pixel
    // width.
    strip->setGeometry(0, 244 - 76, 571, 76);
    // The accessible name drops the '&' mnemonic marker, so "Tele / &ISDN" is read as "Tele /
    // ISDN". SP_CustomBase stands for "no icon" and leaves a text-only button.
    auto presetButton = [strip](const QString& caption, const char* name, int x, int w, QStyle::StandardPixmap icon) {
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
    ISDNKnapp = presetButton(QStringLiteral("Tele / &ISDN"), "ISDNKnapp", 16, 81, QStyle::SP_DriveNetIcon);
    SmaaKnapp = presetButton(QStringLiteral("&Små blokker"), "SmaaKnapp", 120, 81, QStyle::SP_FileIcon);
    MediumKnapp = presetButton(QStringLiteral("&Medium blokk"), "MediumKnapp", 224, 81, QStyle::SP_DirIcon);
    StorKnapp = presetButton(QStringLiteral("Stor &blokk"), "StorKnapp", 328, 81, QStyle::SP_DriveHDIcon);
    // STANDARD is wider, at 105 pixels, has no icon and is set in bold instead.
    StardardTestKnapp = presetButton(QStringLiteral("STANDARD"), "StardardTestKnapp", 432, 105, QStyle::SP_CustomBase);
    QFont bold = StardardTestKnapp->font();
    bold.setBold(true);
    StardardTestKnapp->setFont(bold);

    // Any edit to any of the four fields recomputes the product shown in eSum.
    for (QLineEdit* e : {eRepeat, eAntFiler, eAntBlokk, eBlokk})
        connect(e, &QLineEdit::textChanged, this, &TFilForm::eBlokkChange);
    connect(ISDNKnapp, &QToolButton::clicked, this, &TFilForm::ISDNKnappClick);
    connect(SmaaKnapp, &QToolButton::clicked, this, &TFilForm::SmaaKnappClick);
    connect(MediumKnapp, &QToolButton::clicked, this, &TFilForm::MediumKnappClick);
    connect(StorKnapp, &QToolButton::clicked, this, &TFilForm::StorKnappClick);
    connect(StardardTestKnapp, &QToolButton::clicked, this, &TFilForm::StardardTestKnappClick);
}

// Multiplies the four fields in order. The first field that does not parse as a 32-bit integer
// shows a message and stops, so a parse error in a later field is still reported even after an
// overflow.
void TFilForm::eBlokkChange()
{
    // rounds × files × blocks × block size, in 64 bits: the presets reach
    // products far beyond 32 bits on the way between two configurations.
    qint64 product = 1;
    bool overflow = false;
    for (QLineEdit* e : {eRepeat, eAntFiler, eAntBlokk, eBlokk}) {
        bool ok = false;
        const qint32 v = e->text().trimmed().toInt(&ok);
        if (!ok) {
            platform::showMessage(platform::invalidIntegerText(e->text()), {}, this);
            return;  // eSum keeps its text
        }
        // Once overflow is true, the || skips further multiplication, and the flag is only acted
        // on after every field has parsed.
        overflow = overflow || __builtin_mul_overflow(product, static_cast<qint64>(v), &product);
    }
    if (overflow) {
        platform::showMessage(QStringLiteral("Produktet er for stort til å vises."), {}, this);
        return;
    }
    // For example, 16 × 1024 × 512 × 65536 = 549755813888 fits in 64 bits and is shown as is.
    eSum->setText(QString::number(product));
}

// Marks the next run as a single run, then logs the phrase followed by the target. The fields are
// written in the order files, blocks, block size, rounds, so eSum may pass through mixed products
// along the way.
void TFilForm::preset(const QString& phrase, const char* files, const char* blocks, const char* bytes,
                      const char* rounds)
{
    state_.LastTestId = kTestSingleRun;
    if (!phrase.isEmpty())
        appendLog(phrase + targetText());
    setFieldText(ConfigField::AntFiler, QLatin1String(files));
    setFieldText(ConfigField::AntBlokk, QLatin1String(blocks));
    setFieldText(ConfigField::Blokk, QLatin1String(bytes));
    setFieldText(ConfigField::Repeat, QLatin1String(rounds));
}

// 16 × 1 × 256 × 64 = 262144 bytes.
void TFilForm::ISDNKnappClick() { preset(QStringLiteral("Tele/ISDN test på "), "1", "256", "64", "16"); }
// 16 × 1024 × 256 × 128 = 536870912 bytes. Coming from "Stor blokk", the first step gives 16 ×
// 1024 × 512 × 65536, which is beyond 32 bits.
void TFilForm::SmaaKnappClick() { preset(QStringLiteral("Test av små blokker på "), "1024", "256", "128", "16"); }
// 16 × 32 × 256 × 4096 = 536870912 bytes.
void TFilForm::MediumKnappClick() { preset(QStringLiteral("Test av medium blokker på "), "32", "256", "4096", "16"); }
// 16 × 1 × 512 × 65536 = 536870912 bytes.
void TFilForm::StorKnappClick() { preset(QStringLiteral("Test av store blokker på "), "1", "512", "65536", "16"); }
// 16 × 8 × 1024 × 4096 = 536870912 bytes. The empty phrase means this preset adds no log line.
void TFilForm::StardardTestKnappClick() { preset({}, "8", "1024", "4096", "16"); }
