// SPDX-License-Identifier: MIT
#include "main/detailtab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/rundiagnosis.h"
#include "log/historytable.h"
#include "platform/memorystatus.h"
#include "platform/mounts.h"

namespace {
QString decimal(double v, int places) { return QLocale().toString(v, 'f', places); }

// "12,3 MB/s   98,4 Mbit/s" in the user's locale, MB being 10^6 bytes.
QString rateText(int64_t bytes, double seconds)
{
    return decimal(megabytesPerSecond(bytes, seconds), 1) + QStringLiteral(" MB/s   ")
           + decimal(megabitsPerSecond(bytes, seconds), 1) + QStringLiteral(" Mbit/s");
}
}  // namespace

DetailTab::DetailTab(EngineState& state, QWidget* parent) : QWidget(parent), st_(state)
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
    auto row = [&](int r, const QString& caption, QLabel*& value, const char* name) {
        auto* c = new QLabel(caption, this);
        value = new QLabel(QStringLiteral("–"), this);
        value->setObjectName(QLatin1String(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        c->setBuddy(value);
        value->setAccessibleName(caption.chopped(1));
        figures->addWidget(c, r, 0);
        figures->addWidget(value, r, 1);
    };
    row(0, QStringLiteral("Skriving:"), writeValue, "writeValue");
    row(1, QStringLiteral("Lesing:"), readValue, "readValue");
    row(2, QStringLiteral("Filoperasjoner:"), fileOpsValue, "fileOpsValue");
    row(3, QStringLiteral("Hele kjøringen:"), rateValue, "rateValue");
    figures->setColumnStretch(1, 1);
    column->addLayout(figures);

    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    randomBox = new QCheckBox(QStringLiteral("Tilfeldige testdata (kan ikke komprimeres)"), this);
    randomBox->setObjectName(QStringLiteral("randomBox"));
    uncachedBox = new QCheckBox(QStringLiteral("Les uten hurtigbuffer"), this);
    uncachedBox->setObjectName(QStringLiteral("uncachedBox"));
    auto* note = new QLabel(
        QStringLiteral("«Les uten hurtigbuffer» virker ikke på tmpfs og ramfs: der finnes filene bare i minnet."), this);
    note->setObjectName(QStringLiteral("uncachedNote"));
    note->setWordWrap(true);
    QFont small = note->font();
    if (small.pixelSize() > 0)  // the window's font is set in pixels
        small.setPixelSize(std::max(small.pixelSize() - 1, 8));
    else
        small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    options->addWidget(randomBox);
    options->addWidget(uncachedBox);
    options->addStretch(1);
    column->addLayout(options);
    column->addWidget(note);

    randomBox->setChecked(st_.options.randomData);
    uncachedBox->setChecked(st_.options.uncached);
    connect(randomBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.randomData = on; });
    connect(uncachedBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.uncached = on; });

    warnings = new QLabel(this);
    warnings->setObjectName(QStringLiteral("warnings"));
    warnings->setWordWrap(true);
    warnings->setAccessibleName(QStringLiteral("Advarsler"));
    QPalette pal = warnings->palette();
    pal.setColor(QPalette::WindowText, QColor(0x90, 0x10, 0x10));
    warnings->setPalette(pal);
    warnings->hide();
    column->addWidget(warnings);

    history = new HistoryTable(this);
    column->addWidget(history, 1);
}

void DetailTab::showRun(const ResultRecord& record, const RunDetail& detail)
{
    history->addRecord(record);
    if (record.errorCode > 0) {
        for (QLabel* l : {writeValue, readValue, fileOpsValue})
            l->setText(QStringLiteral("–"));
        rateValue->setText(QStringLiteral("Feil nr.%1, %2").arg(record.errorCode).arg(record.errorText));
        warnings->hide();
        return;
    }
    writeValue->setText(rateText(detail.bytesWritten, detail.writeSeconds)
                        + (detail.options.uncached ? QStringLiteral("   (med fsync)") : QString()));
    if (!detail.readBack)
        readValue->setText(QStringLiteral("ikke lest tilbake"));
    else
        readValue->setText(rateText(detail.bytesRead, detail.readSeconds)
                           + (detail.directRead ? QStringLiteral("   (O_DIRECT)") : QString()));
    fileOpsValue->setText(decimal(detail.fileOpSeconds, 3) + QStringLiteral(" s"));
    rateValue->setText(QString::number(record.rateKBs) + QStringLiteral(" KB/s på ")
                       + decimal(detail.totalSeconds, 3) + QStringLiteral(" s"));

    DiagnosisInput in;
    in.mount = detail.mount;
    in.detail = detail;
    in.bytesPerRound = static_cast<int64_t>(std::max(record.config.FileCount, 0))
                       * std::max(record.config.BlocksPerFile, 0) * std::max(record.config.BlockBytes, 0);
    in.availableMemory = platform::memoryMeter().status().availablePhysicalBytes;
    const QStringList w = runWarnings(in);
    warnings->setText(w.join(QLatin1Char('\n')));
    warnings->setVisible(!w.isEmpty());
}
