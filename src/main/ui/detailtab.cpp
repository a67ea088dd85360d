// SPDX-License-Identifier: MIT
#include "main/ui/detailtab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QLocale>
#include <QScrollArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/latencytext.h"
#include "engine/resultfields.h"
#include "engine/rundiagnosis.h"
#include "log/ui/historytable.h"
#include "platform/mounts.h"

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
        return QLatin1StringView(f->figureWidget) == QLatin1StringView("verifiedValue")
               || QLatin1StringView(f->figureWidget) == QLatin1StringView("streamsValue");
    };
    // "Klienter", shown only for a run of several, goes to the right of
    // "Hele kjøringen", the last line, which then gives it room.
    auto besideWholeRun = [](const ResultField* f) {
        return QLatin1StringView(f->figureWidget) == QLatin1StringView("clientsValue");
    };
    int row = -1;
    for (const ResultField* f : figureFields()) {
        if (!f->figureWidget)
            continue;  // a figure of the terminal's text only
        shown_.append(f);
        auto* c = new QLabel(f->figure + u':', this);
        auto* value = new QLabel(QStringLiteral("–"), this);
        value->setObjectName(QLatin1String(f->figureWidget));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        c->setBuddy(value);
        // As the status panels: described by what it is, read as its text.
        value->setAccessibleDescription(f->figure);
        if (besideWholeRun(f)) {
            clients_ = figures_.size();  // placed below, once the last line is
        } else if (besidePrevious(f) && row >= 0) {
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
        captions_.append(c);
    }
    figuresGrid_ = figures;
    wholeRunRow_ = row;
    if (clients_ >= 0) {
        figures->addWidget(captions_.at(clients_), row, 2);
        figures->addWidget(figures_.at(clients_), row, 3);
    }
    showDashes(ResultRecord{});
    writeValue = findChild<QLabel*>(QStringLiteral("writeValue"));
    readValue = findChild<QLabel*>(QStringLiteral("readValue"));
    fileOpsValue = findChild<QLabel*>(QStringLiteral("fileOpsValue"));
    rateValue = findChild<QLabel*>(QStringLiteral("rateValue"));
    // A failed run's error goes here, which may be longer than the tab is wide.
    rateValue->setWordWrap(true);
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);
    latencyButton = new QPushButton(QStringLiteral("Ventetid"), this);
    latencyButton->setObjectName(QStringLiteral("latencyButton"));
    latencyButton->setCheckable(true);
    latencyButton->setAccessibleDescription(QStringLiteral("Viser ventetiden per operasjon i stedet for tidligere resultater"));
    figures->addWidget(latencyButton, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);
    // Beside it, in room the figures leave free: the tab keeps its size.
    resultsButton = new QPushButton(QStringLiteral("Resultater…"), this);
    resultsButton->setObjectName(QStringLiteral("resultsButton"));
    resultsButton->setAccessibleDescription(QStringLiteral("Åpner et vindu med diagram og sammenligning av tidligere resultater"));
    figures->addWidget(resultsButton, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(figures);

    // The options in two rows, so that the tab is no wider than the window.
    auto* options = new QVBoxLayout;
    options->setSpacing(0);
    randomBox = new QCheckBox(QStringLiteral("Tilfeldige testdata (kan ikke komprimeres)"), this);
    randomBox->setObjectName(QStringLiteral("randomBox"));
    uncachedBox = new QCheckBox(QStringLiteral("Les uten hurtigbuffer"), this);
    uncachedBox->setObjectName(QStringLiteral("uncachedBox"));
    verifyBox = new QCheckBox(QStringLiteral("Kontroller data"), this);
    verifyBox->setObjectName(QStringLiteral("verifyBox"));
    // Said where it matters: on the box, and among the warnings after a run
    // on such a file system. A line of its own would take the row the four
    // options need.
    const QString note =
        QStringLiteral("«Les uten hurtigbuffer» virker ikke på tmpfs og ramfs: der finnes filene bare i minnet.");
    uncachedBox->setToolTip(note);
    uncachedBox->setAccessibleDescription(note);
    blockLatencyBox = new QCheckBox(QStringLiteral("Mål ventetid per blokk"), this);
    blockLatencyBox->setObjectName(QStringLiteral("blockLatencyBox"));
    directBox = new QCheckBox(QStringLiteral("Direkte I/O (O_DIRECT)"), this);
    directBox->setObjectName(QStringLiteral("directBox"));
    const QString directNote = QStringLiteral(
        "Skriver og leser forbi hurtigbufferen der blokkstørrelsen er hele sider på 4096 byte og filsystemet tillater det.");
    directBox->setToolTip(directNote);
    directBox->setAccessibleDescription(directNote);
    // What is written on one row, how it goes to the storage on the other.
    auto* dataRow = new QHBoxLayout;
    auto* ioRow = new QHBoxLayout;
    for (QHBoxLayout* row : {dataRow, ioRow})
        row->setSpacing(12);
    dataRow->addWidget(randomBox);
    dataRow->addWidget(verifyBox);
    // Not kept between starts: a run begins with one stream.
    streamsBox = new QSpinBox(this);
    streamsBox->setObjectName(QStringLiteral("streamsBox"));
    streamsBox->setRange(1, kMaxStreams);
    streamsBox->setValue(1);
    auto* streamsLabel = new QLabel(QStringLiteral("Parallelle strømmer"), this);
    streamsLabel->setBuddy(streamsBox);
    const QString streamsNote = QStringLiteral(
        "Filene deles på så mange tråder, som skriver og leser hver sine filer samtidig.");
    streamsBox->setToolTip(streamsNote);
    streamsBox->setAccessibleDescription(streamsNote);
    // Read by its caption, also the text box inside it.
    streamsBox->setAccessibleName(streamsLabel->text());
    if (auto* edit = streamsBox->findChild<QLineEdit*>())
        edit->setAccessibleName(streamsLabel->text());
    dataRow->addWidget(streamsLabel);
    dataRow->addWidget(streamsBox);
    dataRow->addStretch(1);
    ioRow->addWidget(uncachedBox);
    ioRow->addWidget(directBox);
    ioRow->addWidget(blockLatencyBox);
    ioRow->addStretch(1);
    options->addLayout(dataRow);
    options->addLayout(ioRow);
    column->addLayout(options);

    randomBox->setChecked(st_.options.randomData);
    uncachedBox->setChecked(st_.options.uncached);
    connect(randomBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.randomData = on; });
    connect(uncachedBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.uncached = on; });
    verifyBox->setChecked(st_.options.verify);
    connect(verifyBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.verify = on; });
    directBox->setChecked(st_.options.direct);
    connect(directBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.direct = on; });
    st_.options.streams = 1;
    connect(streamsBox, &QSpinBox::valueChanged, this, [this](int n) { st_.options.streams = n; });
    blockLatencyBox->setChecked(st_.options.blockLatency);
    connect(blockLatencyBox, &QCheckBox::toggled, this, [this](bool on) { st_.options.blockLatency = on; });

    warnings = new QLabel(this);
    warnings->setObjectName(QStringLiteral("warnings"));
    warnings->setWordWrap(true);
    warnings->setAccessibleDescription(QStringLiteral("Advarsler"));
    QPalette pal = warnings->palette();
    pal.setColor(QPalette::WindowText, QColor(0x90, 0x10, 0x10));
    warnings->setPalette(pal);
    warnings->hide();
    column->addWidget(warnings);

    // Latency: a compact grid, one row per kind, in the history's place
    // while «Ventetid» is down: the tab has no room for both.
    auto* lower = new QStackedWidget(this);
    lower->setObjectName(QStringLiteral("detailPages"));
    latencyTable = new QWidget(lower);
    latencyTable->setObjectName(QStringLiteral("latencyTable"));
    latencyTable->setAccessibleName(QStringLiteral("Ventetid"));
    auto* grid = new QGridLayout(latencyTable);
    grid->setContentsMargins(4, 4, 4, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    const QStringList headings = latencyHeadings();
    const QStringList ids{"count", "p50", "p90", "p99", "p99_9", "max", "ops"};
    for (qsizetype c = 0; c < headings.size(); ++c) {
        auto* h = new QLabel(headings[c], latencyTable);
        h->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(h, 0, static_cast<int>(c) + 1);
        latencyHeadings_.append(h);
    }
    for (int k = 0; k < kLatencyKinds; ++k) {
        const QString caption = latencyCaption(static_cast<LatencyKind>(k));
        QList<QLabel*> cells{new QLabel(caption, latencyTable)};
        grid->addWidget(cells[0], k + 1, 0);
        for (qsizetype c = 0; c < headings.size(); ++c) {
            auto* v = new QLabel(latencyTable);
            v->setObjectName(QStringLiteral("latency_%1_%2")
                                 .arg(QLatin1String(latencyKey(static_cast<LatencyKind>(k))), ids[c]));
            v->setAccessibleName(caption + u' ' + headings[c]);
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(v, k + 1, static_cast<int>(c) + 1);
            cells.append(v);
        }
        latencyCells_.append(cells);
    }
    grid->setColumnStretch(static_cast<int>(headings.size()) + 1, 1);
    latencyEmpty = new QLabel(QStringLiteral("Ingen ventetider målt ennå."), latencyTable);
    latencyEmpty->setObjectName(QStringLiteral("latencyEmpty"));
    grid->addWidget(latencyEmpty, kLatencyKinds + 1, 0, 1, -1);
    grid->setRowStretch(kLatencyKinds + 2, 1);
    history = new HistoryTable(results, lower);
    // Narrow margins inside the frame: the tab shares the window's height
    // with two rows of tabs.
    history->layout()->setContentsMargins(6, 2, 6, 2);
    history->layout()->setSpacing(4);
    lower->addWidget(history);
    // Scrolled where the window is smaller than the table, so that the
    // table never makes the window taller.
    auto* latencyPage = new QScrollArea(lower);
    latencyPage->setObjectName(QStringLiteral("latencyPage"));
    latencyPage->setFrameShape(QFrame::NoFrame);
    latencyPage->setWidgetResizable(true);
    latencyPage->setWidget(latencyTable);
    lower->addWidget(latencyPage);
    connect(latencyButton, &QPushButton::toggled, lower, [lower](bool on) { lower->setCurrentIndex(on ? 1 : 0); });
    column->addWidget(lower, 1);
    showLatency(ResultRecord{});
}

void DetailTab::showRun(const ResultRecord& record)
{
    if (record.failed()) {
        showDashes(record);
        // The error takes the whole line.
        if (clients_ >= 0)
            showFigure(clients_, QString());
        fitWholeRun();
        // Beside the code and its text, the line that says what failed.
        QString error = QStringLiteral("Feil nr.%1, %2").arg(record.errorCode).arg(record.errorText);
        if (!record.errorDetail.isEmpty())
            error += u'\n' + record.errorDetail;
        rateValue->setText(error);
        warnings->hide();
        showLatency(ResultRecord{});
        return;
    }
    showLatency(record);
    const QLocale locale;
    for (qsizetype i = 0; i < figures_.size(); ++i)
        showFigure(i, shown_.at(i)->figureText(record, locale, FigureStyle::Screen));
    fitWholeRun();

    const QStringList w = runNotes(record);
    warnings->setText(w.join(QLatin1Char('\n')));
    warnings->setVisible(!w.isEmpty());
}

void DetailTab::showFigure(qsizetype i, const QString& text)
{
    figures_.at(i)->setText(text);
    captions_.at(i)->setVisible(!text.isEmpty());
    figures_.at(i)->setVisible(!text.isEmpty());
}

void DetailTab::showDashes(const ResultRecord& record)
{
    const QLocale locale;
    for (qsizetype i = 0; i < figures_.size(); ++i) {
        const bool saysSomething = !shown_.at(i)->figureText(record, locale, FigureStyle::Screen).isEmpty();
        showFigure(i, saysSomething ? QStringLiteral("–") : QString());
    }
}

void DetailTab::fitWholeRun()
{
    // Beside "Klienter" it holds a completed run's figure, one short line;
    // only a failed run's error, across the line, may need more.
    const bool beside = clients_ >= 0 && !figures_.at(clients_)->isHidden();
    if (beside == !rateValue->wordWrap())
        return;
    figuresGrid_->removeWidget(rateValue);
    figuresGrid_->addWidget(rateValue, wholeRunRow_, 1, 1, beside ? 1 : 3);
    rateValue->setWordWrap(!beside);
}

void DetailTab::showLatency(const ResultRecord& record)
{
    const QLocale locale;
    bool any = false;
    for (int k = 0; k < kLatencyKinds; ++k) {
        const QList<QLabel*>& cells = latencyCells_.at(k);
        RunLatency one;
        one.kinds[static_cast<std::size_t>(k)] = record.latency.kinds[static_cast<std::size_t>(k)];
        const QList<QStringList> rows = latencyRows(one, locale);
        const bool timed = !rows.isEmpty();
        any = any || timed;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                cells[c]->setText(timed ? rows.first().at(c) : QString());
            cells[c]->setVisible(timed);
        }
    }
    latencyEmpty->setVisible(!any);
    for (QLabel* heading : latencyHeadings_)
        heading->setVisible(any);
}
