// SPDX-License-Identifier: MIT
#include "kinds/random/ui/accesstab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <initializer_list>
#include <iterator>
#include <mutex>

#include "benchmarks/mainhost.h"
#include "engine/offthread.h"
#include "platform/mounts.h"
#include "platform/pathbytes.h"

namespace {

// One preset's settings; each preset becomes two entries in presetBox, reading then writing, so
// applyPreset finds the preset at entry index / 2 and the direction at index % 2.
struct AccessPreset {
    const char* name;
    int32_t blockBytes;
    int32_t depth;
    int32_t threads;
    bool sequential;
};
// As users know them from other tools: block size, queue depth, threads.
constexpr AccessPreset kPresets[] = {
    {"4K Q1T1", 4096, 1, 1, false},
    {"4K Q32T1", 4096, 32, 1, false},
    {"4K Q8T8", 4096, 8, 8, false},
    {"1M Q8T1", 1 << 20, 8, 1, true},
};

// Gives a spin box its object name and a screen-reader name, both on the box and on the line edit
// inside it.
void name(QAbstractSpinBox* s, const char* objectName, const QString& label)
{
    s->setObjectName(QLatin1String(objectName));
    s->setAccessibleName(label);
    // The text box inside it is what a screen reader lands on.
    if (auto* edit = s->findChild<QLineEdit*>())
        edit->setAccessibleName(label);
}

// Sets the range before the value because a QSpinBox starts at 0 to 99 and clamps setValue to its
// range; in the other order the file size's 1024 would become 99.
QSpinBox* spin(QWidget* parent, const char* objectName, const QString& label, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setValue(value);
    name(s, objectName, label);
    return s;
}

// Frø goes from 0 to 2^53, past what an int holds; a double with no
// decimals holds each whole number up to there exactly.
QDoubleSpinBox* seedSpin(QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setDecimals(0);
    s->setRange(0, 9007199254740992.0);
    s->setValue(1);
    name(s, "seedBox", QStringLiteral("Frø"));
    return s;
}

// The captions of the figures in their places: row, column pair, columns spanned.
struct FigurePlace {
    const char* caption;
    int row;
    int column;
    int span;
};
// The figures grid puts each caption at `column` and its value at column + 1. The latency rows and
// "Utført med" span 3 columns, so their value runs across columns 1 to 3, under both pairs of row
// 0.
constexpr FigurePlace kPlaces[] = {
    {"Lesing", 0, 0, 1},           {"I alt", 0, 2, 1},
    {"Ventetid lesing", 1, 0, 3},  {"Skriving", 2, 0, 1},
    {"CPU per operasjon", 2, 2, 1}, {"Ventetid skriving", 3, 0, 3},
    {"Utført med", 4, 0, 3},
};

// Shown in `note` until a finished run replaces it in showResult.
QString pageCacheNote()
{
    return QStringLiteral("Uten O_DIRECT svarer sidebufferen (hurtigbufferen) på blokker som leses igjen.");
}

}  // namespace

// Builds the preset row, the settings grid, the figures grid and the note, then connects the
// preset box and the start button.
AccessTab::AccessTab(MainHost& host, std::function<void(const ResultRecord&)> keep, QWidget* parent)
    : QWidget(parent), host_(host), keep_(std::move(keep))
{
    setObjectName(QStringLiteral("AccessTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(3);

    auto* settings = new QGridLayout;
    settings->setHorizontalSpacing(6);
    settings->setVerticalSpacing(3);
    // Each caption is tied to its box with setBuddy, so the caption leads to the control it names.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    presetBox = new QComboBox(this);
    presetBox->setObjectName(QStringLiteral("presetBox"));
    presetBox->setAccessibleName(QStringLiteral("Forhåndsvalg"));
    // The order of the two addItem calls is what applyPreset reads: an even index reads, an odd
    // one writes.
    for (const AccessPreset& p : kPresets) {
        presetBox->addItem(QString::fromLatin1(p.name) + QStringLiteral(" lesing"));
        presetBox->addItem(QString::fromLatin1(p.name) + QStringLiteral(" skriving"));
    }
    // Size in MiB, from 1 MiB up to 1 << 20 MiB (1 TiB); options() turns it into bytes.
    sizeBox = spin(this, "sizeBox", QStringLiteral("Filstørrelse MiB"), 1, 1 << 20, 1024);
    // From 512 bytes to 64 MiB (1 << 26), stepping by 512.
    blockBox = spin(this, "blockBox", QStringLiteral("Blokk byte"), 512, 1 << 26, 4096);
    blockBox->setSingleStep(512);
    readBox = spin(this, "readBox", QStringLiteral("Lesing prosent"), 0, 100, 100);
    threadsBox = spin(this, "threadsBox", QStringLiteral("Tråder"), 1, AccessOptions::kMaxThreads, 1);
    depthBox = spin(this, "depthBox", QStringLiteral("Kødybde"), 1, AccessOptions::kMaxQueueDepth, 1);
    secondsBox = spin(this, "secondsBox", QStringLiteral("Tid sekunder"), 1, 3600, 10);
    seedBox = seedSpin(this);
    sequentialBox = new QCheckBox(QStringLiteral("Sekvensielt"), this);
    sequentialBox->setObjectName(QStringLiteral("sequentialBox"));
    directBox = new QCheckBox(QStringLiteral("Direkte I/O (O_DIRECT)"), this);
    directBox->setObjectName(QStringLiteral("directBox"));
    directBox->setChecked(true);
    startButton = new QPushButton(QStringLiteral("Start"), this);
    startButton->setObjectName(QStringLiteral("accessStart"));
    startButton->setAccessibleName(QStringLiteral("Start tilfeldig tilgang"));

    for (QSpinBox* b : {readBox, threadsBox, depthBox, secondsBox})
        b->setFixedWidth(64);
    // The boxes are of two types (QSpinBox and QDoubleSpinBox), so the braced list needs its
    // common type spelled out.
    for (QAbstractSpinBox* b : std::initializer_list<QAbstractSpinBox*>{sizeBox, blockBox, seedBox})
        b->setFixedWidth(96);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(label(QStringLiteral("Forhåndsvalg:"), presetBox));
    top->addWidget(presetBox);
    top->addSpacing(8);
    top->addWidget(sequentialBox);
    top->addWidget(directBox);
    top->addStretch(1);
    column->addLayout(top);
    // Each box after its caption, on two rows of four.
    const struct {
        QString caption;
        QAbstractSpinBox* box;
        int row, column;
    } placed[] = {
        {QStringLiteral("Fil (MiB):"), sizeBox, 0, 0}, {QStringLiteral("Blokk:"), blockBox, 0, 2},
        {QStringLiteral("Lesing %:"), readBox, 0, 4},  {QStringLiteral("Tid (s):"), secondsBox, 0, 6},
        {QStringLiteral("Frø:"), seedBox, 1, 0},       {QStringLiteral("Tråder:"), threadsBox, 1, 4},
        {QStringLiteral("Kødybde:"), depthBox, 1, 6},
    };
    // Caption in the even column, box in the next. Row 1 leaves columns 2 and 3 free for the start
    // button placed below.
    for (const auto& p : placed) {
        settings->addWidget(label(p.caption, p.box), p.row, p.column);
        settings->addWidget(p.box, p.row, p.column + 1);
    }
    settings->addWidget(startButton, 1, 2, 1, 2);
    // The empty column 8 takes the spare width, so the pairs stay packed to the left.
    settings->setColumnStretch(8, 1);
    column->addLayout(settings);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(8);
    figures->setVerticalSpacing(1);
    for (const FigurePlace& p : kPlaces) {
        const QString caption = QString::fromUtf8(p.caption);
        auto* c = new QLabel(caption + u':', this);
        auto* v = new QLabel(QStringLiteral("–"), this);
        // Named "figure0", "figure1" … by place in kPlaces, independent of caption.
        v->setObjectName(QStringLiteral("figure") + QString::number(figures_.size()));
        v->setAccessibleName(caption);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        figures->addWidget(c, p.row, p.column);
        figures->addWidget(v, p.row, p.column + 1, 1, p.span);
        // figures_ keeps kPlaces' order; figure() and showResult find labels by caption through
        // it.
        figures_.append({caption, v});
    }
    // Only the value columns grow, so the captions keep their width.
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);
    column->addLayout(figures);

    note = new QLabel(pageCacheNote(), this);
    note->setObjectName(QStringLiteral("accessNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    // QComboBox::activated comes only from the user's choice, not from a change of index made in
    // code.
    connect(presetBox, &QComboBox::activated, this, &AccessTab::applyPreset);
    connect(startButton, &QPushButton::clicked, this, &AccessTab::startClick);
}

// A linear search over the seven captions; an unknown caption gives nullptr.
QLabel* AccessTab::figure(const QString& caption) const
{
    for (const auto& [c, label] : figures_)
        if (c == caption)
            return label;
    return nullptr;
}

// For example, index 5 picks kPresets[2] ("4K Q8T8"), and being odd sets reads to 0 percent,
// writes only. The file size, time, seed and O_DIRECT keep what the user set; an index outside 0
// to 7 changes nothing.
void AccessTab::applyPreset(int index)
{
    const int count = static_cast<int>(std::size(kPresets));
    if (index < 0 || index >= 2 * count)
        return;
    const AccessPreset& p = kPresets[index / 2];
    blockBox->setValue(p.blockBytes);
    depthBox->setValue(p.depth);
    threadsBox->setValue(p.threads);
    sequentialBox->setChecked(p.sequential);
    readBox->setValue(index % 2 == 0 ? 100 : 0);
}

AccessOptions AccessTab::options() const
{
    AccessOptions o;
    // Widened to 64 bits before the shift, so 1 << 20 MiB does not overflow: 1024 MiB gives
    // 1073741824 bytes.
    o.fileBytes = int64_t{sizeBox->value()} << 20;
    o.blockBytes = blockBox->value();
    o.readPercent = readBox->value();
    o.threads = threadsBox->value();
    o.queueDepth = depthBox->value();
    // ops stays 0, so every run from the tab is timed rather than counted.
    o.durationSeconds = secondsBox->value();
    // The box has no decimals and stops at 2^53, so the conversion gives the whole number shown.
    o.seed = static_cast<uint64_t>(seedBox->value());
    o.sequential = sequentialBox->isChecked();
    o.direct = directBox->isChecked();
    return o;
}

void AccessTab::startClick()
{
    host_.runExclusive([this] { runTest(); });
}

void AccessTab::runTest()
{
    EngineState& st = host_.state();
    st.LastTestId = kTestAccess;
    // Cleared before the run so an abort left over from an earlier test does not stop this one at
    // once.
    st.AbortRequested = false;
    host_.eBaneChange();
    // The target and the options are copied on the window's thread before the run starts; editing
    // the controls during the run does not change it.
    const QString target = st.TestTarget;
    const AccessOptions o = options();
    // Turned back on once runOffThread has returned, whatever the outcome.
    startButton->setEnabled(false);

    // The run tells what it does on its own thread; the window shows it
    // once per frame.
    std::mutex lock;
    // Shared between the run's thread and the per-frame callback under `lock`; statusNew keeps the
    // panel from being set again with text it already shows.
    QString status;
    bool statusNew = false;
    AccessHooks hooks;
    hooks.abort = &st.AbortRequested;
    hooks.status = [&](const QString& text) {
        std::lock_guard<std::mutex> g(lock);
        status = text;
        statusNew = true;
    };
    // runAccess leaves the start time and target to the caller, so both are set on the result
    // after it returns.
    const QDateTime start = QDateTime::currentDateTime();
    ResultRecord result;
    host_.setStatusPanel(3, QStringLiteral("Tilfeldig tilgang …"));
    // The third function raises st.AbortRequested, the flag hooks.abort points at, so the run
    // stops as it does on "Avbryt".
    runOffThread(
        [&] {
            result = runAccess(target, o, hooks);
            // The mount is looked up here: a share that stalls holds up this
            // thread, not the window.
            const QList<platform::MountEntry> mounts = platform::listMounts();
            const QString canonical = platform::canonicalPath(target);
            // The canonical path lets a target reached through a symlink match the mount it really
            // lies on; if that path is empty, the target as given is used.
            const int m = platform::mountIndexFor(mounts, canonical.isEmpty() ? target : canonical);
            // When no mount matches, fileSystem keeps whatever runAccess returned.
            if (m >= 0)
                result.fileSystem = mounts[m].fsType;
            result.share = platform::describeShare(platform::mountOf(target), target);
        },
        [&] {
            std::lock_guard<std::mutex> g(lock);
            if (statusNew) {
                host_.setStatusPanel(3, status);
                statusNew = false;
            }
        },
        [&st] { st.AbortRequested = true; });
    startButton->setEnabled(true);
    result.start = start;
    result.target = target;
    showResult(result);
    // Only a run that worthKeeping accepts goes to the history, and only when a keep function was
    // given.
    if (result.worthKeeping() && keep_)
        keep_(result);
}

void AccessTab::showResult(const ResultRecord& r)
{
    // An aborted run only reports the abort; the figures keep the previous run's text.
    if (r.access.aborted) {
        host_.setStatusPanel(3, QStringLiteral("Tilfeldig tilgang avbrutt; testfilene er slettet."));
        return;
    }
    // For example, "Feil nr.5, <text> – <detail>". The dash and detail are left out when
    // errorDetail is empty, and the figures stay as they were.
    if (r.errorCode != 0) {
        // One line of the status bar: the code and its text, then what failed.
        host_.setStatusPanel(3, QStringLiteral("Feil nr.") + QString::number(r.errorCode) + QStringLiteral(", ")
                                    + r.errorText
                                    + (r.errorDetail.isEmpty() ? QString() : QStringLiteral(" – ") + r.errorDetail));
        return;
    }
    QLocale locale;
    // A figure with nothing to say of this run (the latency of a direction
    // without operations) shows a dash, not the last run's text.
    const QList<std::pair<QString, QString>> lines = accessFigures(r, locale);
    // If a caption appears in `lines` more than once, the last one wins; a caption not in `lines`
    // shows a dash.
    for (const auto& [caption, label] : figures_) {
        QString text = QStringLiteral("–");
        for (const auto& [c, value] : lines)
            if (c == caption)
                text = value;
        label->setText(text);
    }
    // Counted as direct if either reading or writing used O_DIRECT.
    const bool direct = r.directRead || r.directWrite;
    // Only the key "threads" names the threaded form; any other engine key is reported as
    // io_uring.
    QString used = r.access.engine == QLatin1String("threads") ? QStringLiteral("Målt med tråder")
                                                               : QStringLiteral("Målt med io_uring");
    used += direct ? QStringLiteral(" og O_DIRECT.") : QStringLiteral(" gjennom hurtigbufferen (uten O_DIRECT).");
    // The sentence about how the run was made comes first, then accessNotes' notes, joined by
    // single spaces.
    note->setText((QStringList{used} + accessNotes(r)).join(u' '));
    // IOPS shown with no decimals, grouped by the user's locale.
    host_.setStatusPanel(3, QStringLiteral("FERDIG.  ") + locale.toString(r.accessIops(), 'f', 0) + QStringLiteral(" IOPS"));
}
