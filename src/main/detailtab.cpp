// SPDX-License-Identifier: MIT
#include "main/detailtab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/resultfields.h"
#include "engine/rundiagnosis.h"
#include "log/historytable.h"
#include "platform/mounts.h"

// Builds the figure grid from figureFields(), the three option boxes, a hidden warnings line and
// the history table. figures_ gets one value label per figure, in the order of figureFields().
// showRun depends on that order when it pairs figures_.at(i) with figureFields().at(i).
DetailTab::DetailTab(EngineState& state, ResultHistory& results, QWidget* parent) : QWidget(parent), st_(state)
{
    setObjectName(QStringLiteral("DetailTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 4);
    column->setSpacing(4);

    // The figures above the options, each across the whole tab, so that the
    // tab is no wider than the window's other tabs.
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(8);
    figures->setVerticalSpacing(1);
    // A value spans the columns to the right, but for a figure that the tab
    // has no room for a line of its own: it goes to the right of the one
    // before it.
    auto besidePrevious = [](const ResultField* f) {
        return QLatin1StringView(f->figureWidget) == QLatin1StringView("verifiedValue");
    };
    // Starts at -1 so that the first figure, after ++row, lands on row 0. A "verifiedValue" figure
    // that comes first finds row still -1 and takes a row of its own.
    int row = -1;
    for (const ResultField* f : figureFields()) {
        auto* c = new QLabel(f->figure + u':', this);
        auto* value = new QLabel(QStringLiteral("–"), this);
        value->setObjectName(QLatin1String(f->figureWidget));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        c->setBuddy(value);
        // As the status panels: described by what it is, read as its text.
        value->setAccessibleDescription(f->figure);
        // Example: figure A sits at row r with its value spanning columns 1–3. When the next
        // figure is "verifiedValue", A's value label (figures_.last()) is taken out and put back
        // at (r, 1) alone. The new caption goes to column 2 and the new value to column 3.
        if (besidePrevious(f) && row >= 0) {
            QLabel* before = figures_.last();
            figures->removeWidget(before);
            figures->addWidget(before, row, 1);
            figures->addWidget(c, row, 2);
            figures->addWidget(value, row, 3);
        } else {
            ++row;
            figures->addWidget(c, row, 0);
            figures->addWidget(value, row, 1, 1, 3);
        }
        figures_.append(value);
    }
    // Found by the object names given from each field's figureWidget in the loop above, so these
    // four exist only if figureFields() has fields with those names.
    writeValue = findChild<QLabel*>(QStringLiteral("writeValue"));
    readValue = findChild<QLabel*>(QStringLiteral("readValue"));
    fileOpsValue = findChild<QLabel*>(QStringLiteral("fileOpsValue"));
    rateValue = findChild<QLabel*>(QStringLiteral("rateValue"));
    // A failed run's error goes here, which may be longer than the tab is wide.
    rateValue->setWordWrap(true);
    // Both value columns stretch equally, so the two values sharing a row split the spare width.
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);
    column->addLayout(figures);

    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    randomBox = new QCheckBox(QStringLiteral("Tilfeldige testdata (kan ikke komprimeres)"), this);
    randomBox->setObjectName(QStringLiteral("randomBox"));
    uncachedBox = new QCheckBox(QStringLiteral("Les uten hurtigbuffer"), this);
    uncachedBox->setObjectName(QStringLiteral("uncachedBox"));
    verifyBox = new QCheckBox(QStringLiteral("Kontroller data"), this);
    verifyBox->setObjectName(QStringLiteral("verifyBox"));
    auto* note = new QLabel(
        QStringLiteral("«Les uten hurtigbuffer» virker ikke på tmpfs og ramfs: der finnes filene bare i minnet."), this);
    note->setObjectName(QStringLiteral("uncachedNote"));
    note->setWordWrap(true);
    // Example: a 12 px font becomes 11 px, and no pixel size goes below 8. A font set in points is
    // scaled to 90% instead.
    QFont small = note->font();
    if (small.pixelSize() > 0)  // the window's font is set in pixels
        small.setPixelSize(std::max(small.pixelSize() - 1, 8));
    else
        small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    options->addWidget(randomBox);
    options->addWidget(uncachedBox);
    options->addWidget(verifyBox);
    options->addStretch(1);
    column->addLayout(options);
    column->addWidget(note);

    // Each box starts from the shared options and writes its option back on every toggle, so a run
    // reads st_.options without asking the widgets. The boxes are set before they are connected.
    randomBox->setChecked(st_.options.randomData);
    uncachedBox->setChecked(st_.options.uncached);
    connect(randomBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.randomData = on; });
    connect(uncachedBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.uncached = on; });
    verifyBox->setChecked(st_.options.verify);
    connect(verifyBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.verify = on; });

    warnings = new QLabel(this);
    warnings->setObjectName(QStringLiteral("warnings"));
    warnings->setWordWrap(true);
    warnings->setAccessibleDescription(QStringLiteral("Advarsler"));
    // Dark red text through the palette's WindowText. The label stays hidden until showRun finds
    // warnings.
    QPalette pal = warnings->palette();
    pal.setColor(QPalette::WindowText, QColor(0x90, 0x10, 0x10));
    warnings->setPalette(pal);
    warnings->hide();
    column->addWidget(warnings);

    // Stretch 1: the history table takes all the height left below the options and warnings.
    history = new HistoryTable(results, this);
    column->addWidget(history, 1);
}

// A failed run blanks every figure to a dash and puts its error in rateValue, which is why that
// label wraps. For example, code 5 with text "x" reads "Feil nr.5, x". Otherwise each figure's
// screen text is written in the default locale.
void DetailTab::showRun(const ResultRecord& record)
{
    if (record.failed()) {
        for (QLabel* l : figures_)
            l->setText(QStringLiteral("–"));
        rateValue->setText(QStringLiteral("Feil nr.%1, %2").arg(record.errorCode).arg(record.errorText));
        warnings->hide();
        return;
    }
    // A default-constructed QLocale is the application's default locale, so figures follow the
    // user's number format.
    const QLocale locale;
    for (qsizetype i = 0; i < figures_.size(); ++i) {
        const ResultField& f = *figureFields().at(i);
        figures_.at(i)->setText(f.figureText(record, locale, FigureStyle::Screen));
    }

    // One warning a line. The label is shown only when runWarnings gives at least one.
    const QStringList w = runWarnings(record);
    warnings->setText(w.join(QLatin1Char('\n')));
    warnings->setVisible(!w.isEmpty());
}
