// SPDX-License-Identifier: MIT
#include "cli/runoptions.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

#include "engine/blockcheck.h"
#include "kinds/registry.h"
#include "log/writers.h"
#include "main/presets.h"

namespace {

// A whole number in decimal digits, with an optional sign; one too large
// for 64 bits is held at the end of that range, which no option takes.
std::optional<qlonglong> wholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        return t.startsWith(u'-') ? std::numeric_limits<qlonglong>::min() : std::numeric_limits<qlonglong>::max();
    return v;
}

// A byte count: a whole number, optionally with K, M, G or T (KiB, MiB,
// GiB, TiB) after it; one too large is held at the end of the range.
std::optional<qlonglong> byteCount(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]+)\\s*([KkMmGgTt]?)(i?B)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<qlonglong> n = wholeNumber(m.captured(1));
    if (!n)
        return std::nullopt;
    int shift = 0;
    switch (m.captured(2).toUpper().isEmpty() ? u' ' : m.captured(2).toUpper().at(0).unicode()) {
    case u'K': shift = 10; break;
    case u'M': shift = 20; break;
    case u'G': shift = 30; break;
    case u'T': shift = 40; break;
    default: break;
    }
    if (*n > (std::numeric_limits<qlonglong>::max() >> shift))
        return std::numeric_limits<qlonglong>::max();
    return *n << shift;
}

// Seconds: a decimal number with a point or a comma.
std::optional<double> seconds(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+([.,][0-9]+)?$"));
    QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A blank in place of the "T" of an ISO 8601 date and time is taken as well.
QString isoText(const QString& text)
{
    QString t = text.trimmed();
    static const QRegularExpression blank(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d)"));
    t.replace(blank, QStringLiteral("\\1T\\2"));
    return t;
}

// An ISO 8601 date and time, with or without an offset (local time without
// one).
QDateTime isoTime(const QString& text)
{
    const QString t = isoText(text);
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

QString quoted(const QString& s) { return QStringLiteral("«") + s + QStringLiteral("»"); }

// "+01:00" for 3600 s east of UTC.
QString offsetText(int seconds)
{
    const QChar sign = seconds < 0 ? u'-' : u'+';
    const int minutes = std::abs(seconds) / 60;
    return sign + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString wallText(const QDateTime& wall)
{
    return wall.toString(wall.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                 : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A date and time without an offset, read as the clock on the wall (held
// as UTC to keep it as it was written); invalid when `text` is not one
// or carries an offset.
QDateTime wallTime(const QString& text)
{
    const QString t = isoText(text);
    const qsizetype sep = t.indexOf(u'T');
    if (sep < 0)
        return {};
    const QString timePart = t.mid(sep + 1);
    if (timePart.contains(u'+') || timePart.contains(u'-') || timePart.contains(u'Z', Qt::CaseInsensitive))
        return {};
    const QDate date = QDate::fromString(t.left(sep), Qt::ISODate);
    QTime time = QTime::fromString(timePart, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(timePart, Qt::ISODate);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

// A wall time the local zone skips (clocks put forward) or has twice
// (clocks put back) cannot say which moment is meant: the message that
// says so and what to write instead, empty for a wall time that is there
// once.
QString localTimeProblem(const QDateTime& wall, const QTimeZone& zone)
{
    if (!wall.isValid() || !zone.isValid())
        return {};
    const qint64 wallMs = wall.toMSecsSinceEpoch();
    constexpr qint64 kDayMs = 24 * 3600 * 1000LL;
    auto offsetAt = [&zone](qint64 ms) { return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())); };
    // The zone's offsets a day either side; each moment that shows this
    // wall time has one of them.
    const int before = offsetAt(wallMs - kDayMs);
    const int after = offsetAt(wallMs + kDayMs);
    QList<int> moments;  // the offsets of the moments, earliest first
    for (const int o : {before, after}) {
        if (offsetAt(wallMs - o * 1000LL) == o && !moments.contains(o))
            moments << o;
    }
    std::sort(moments.begin(), moments.end(), std::greater<int>());
    const QString head = QStringLiteral("--start-at ") + wallText(wall) + QStringLiteral(": klokkeslettet finnes ");
    if (moments.isEmpty()) {
        // The first wall time after the gap: the change, on the clock as
        // it is after it. `early` (read with the later offset) falls before
        // the change, `late` (read with the earlier one) after it.
        const QDateTime early = QDateTime::fromMSecsSinceEpoch(wallMs - after * 1000LL, QTimeZone::utc());
        const QDateTime late = QDateTime::fromMSecsSinceEpoch(wallMs - before * 1000LL, QTimeZone::utc());
        QDateTime resume = wall.addSecs(after - before);
        if (zone.hasTransitions()) {
            const QTimeZone::OffsetData change = zone.nextTransition(early);
            if (change.atUtc.isValid())
                resume = QDateTime::fromMSecsSinceEpoch(
                    change.atUtc.toMSecsSinceEpoch() + change.offsetFromUtc * 1000LL, QTimeZone::utc());
        }
        const bool summer = zone.isDaylightTime(late) && !zone.isDaylightTime(early);
        return head + QStringLiteral("ikke i den lokale tidssonen") + (summer ? QStringLiteral(" (sommertid)") : QString())
               + QStringLiteral("; bruk for eksempel ") + wallText(resume) + QStringLiteral(" eller oppgi tidssonen (")
               + offsetText(before) + u')';
    }
    if (moments.size() == 1)
        return {};
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(wallMs - moments[0] * 1000LL, QTimeZone::utc());
    const QDateTime second = QDateTime::fromMSecsSinceEpoch(wallMs - moments[1] * 1000LL, QTimeZone::utc());
    const bool summerEnds = zone.isDaylightTime(first) && !zone.isDaylightTime(second);
    return head + QStringLiteral("to ganger i den lokale tidssonen")
           + (summerEnds ? QStringLiteral(" (sommertiden slutter)") : QString()) + QStringLiteral("; oppgi tidssonen, ")
           + wallText(wall) + offsetText(moments[0]) + QStringLiteral(" for det første eller ") + wallText(wall)
           + offsetText(moments[1]) + QStringLiteral(" for det andre");
}

// --verify needs room for the header in every block, in the sweep too,
// whose first block size is 16 bytes.
QString verifyError(const RunnerOptions& o)
{
    if (!o.runOptions.verify)
        return {};
    if (o.sweep)
        return QStringLiteral("--verify kan ikke brukes sammen med --sweep: blokktesten begynner med 16 byte, og "
                              "den minste blokkstørrelsen med --verify er %1 byte")
            .arg(kBlockHeaderBytes);
    if (o.blockSize < kBlockHeaderBytes)
        return QStringLiteral("--verify: ") + blockTooSmallText(o.blockSize);
    return {};
}

// What the pass over the parameters gathers besides what it sets at once:
// the numbers of the configuration, which win over a preset wherever they
// stand, and the values that count only with --pattern.
struct Pass {
    RunnerOptions& o;
    std::optional<int32_t> files{}, blocks{}, rounds{};
    std::optional<qlonglong> blockSize{};
    std::optional<double> duration{};
    std::optional<qlonglong> ops{};
};

// A value as read for its option.
struct Value {
    QString text;         // as given
    qlonglong whole = 0;  // Kind::Whole and Kind::ByteCount
    double seconds = 0;   // Kind::Seconds
    QDateTime time;       // Kind::Time
};

// What an option takes, which decides how its value is read and what is
// said when it is missing or wrong.
enum class Kind {
    Switch,     // no value
    Whole,      // a whole number in `range`
    ByteCount,  // a whole number of bytes, also with K, M, G or T, in `range`
    Seconds,    // a decimal number above range.low, up to range.high
    Choice,     // one of `choices`, or a name `accepts` takes
    Time,       // an ISO 8601 date and time
    FileName,   // a name that is not empty
};

// The run an option belongs to: one of a run alone is refused with the
// other, and the synopsis of each run shows the options it takes.
enum class Run {
    Transfer,  // the block transfer run
    Access,    // "Tilfeldig tilgang" (--pattern)
    Both,
    Info,      // --help and --version, listed on their own
};

// How an option is shown in the synopsis of "Tilfeldig tilgang".
enum class Shown {
    Optional,  // in brackets
    Required,  // as it is: the option that chooses the run
    OrBefore,  // in the brackets of the one before it, as the other choice
};

struct NumberRange {
    qlonglong low = 0;
    qlonglong high = 0;
    bool isEmpty() const { return low == 0 && high == 0; }
};

// One option of lynmaler-run: how it is spelt and read, where the usage
// shows it, and what it sets. A new option is a new row of kOptions; the
// checks between options are in settle().
struct OptionRow {
    const char* name;
    const char* alias = nullptr;  // a second spelling
    Kind kind = Kind::Switch;
    const char* value = nullptr;  // the value's name in the usage; empty for a switch
    NumberRange range{};  // Whole, ByteCount, Seconds: the values taken
    // Where not empty, the range with --pattern. As --pattern may come
    // later, the last value given is checked after the pass.
    NumberRange accessRange{};
    QStringList (*choices)() = nullptr;  // Kind::Choice: the names the synopsis and the message show
    bool choicesInSynopsis = true;       // false: the synopsis shows `value` in their place
    Run run = Run::Transfer;
    bool sweepChooses = false;  // a part of the configuration --sweep chooses itself
    Shown shown = Shown::Optional;
    // Kind::Choice: whether a name given is one; without it, one of
    // choices() as it is written.
    bool (*accepts)(const QString&) = nullptr;
    void (*set)(Pass&, const Value&) = nullptr;  // sets what the option stands for
    // Set for an option lynmaler-mpi refuses: whether the options have it.
    bool (*mpiRefuses)(const RunnerOptions&) = nullptr;
    const char* help = nullptr;        // its line with the block transfer run (or with --help); %1 the choices
    const char* accessHelp = nullptr;  // its line under "Tilfeldig tilgang"
};

constexpr qlonglong kInt32Max = std::numeric_limits<int32_t>::max();

QStringList presetChoices() { return presetCommandNames(QStringLiteral("|")).split(u'|'); }
QStringList patternChoices() { return kinds::patterns(); }
QStringList formatChoices() { return writers::names(QStringLiteral("|")).split(u'|'); }

// The options in the order of the usage. A row of both runs stands where
// both synopses have it, so the rows of "Tilfeldig tilgang" come between
// those of the block transfer run.
const OptionRow kOptions[] = {
    {.name = "--preset", .kind = Kind::Choice, .value = "NAVN", .choices = presetChoices, .sweepChooses = true,
     .accepts = [](const QString& name) { return presetNamed(name) != nullptr; },
     .set = [](Pass& p, const Value& v) {
         const Preset* found = presetNamed(v.text);
         p.o.files = found->files;
         p.o.blocks = found->blocks;
         p.o.blockSize = found->blockSize;
         p.o.rounds = found->rounds;
     },
     .help = "oppsett som knappene på fanen «Manuell»: %1"},
    {.name = "--files", .kind = Kind::Whole, .value = "N", .range = {1, kInt32Max}, .sweepChooses = true,
     .set = [](Pass& p, const Value& v) { p.files = int32_t(v.whole); },
     .help = "antall filer (høyst 1024; standard 32)"},
    {.name = "--blocks", .kind = Kind::Whole, .value = "N", .range = {1, kInt32Max}, .sweepChooses = true,
     .set = [](Pass& p, const Value& v) { p.blocks = int32_t(v.whole); },
     .help = "antall blokker per fil (standard 512)"},
    {.name = "--pattern", .kind = Kind::Choice, .value = "NAVN", .choices = patternChoices, .run = Run::Access,
     .shown = Shown::Required,
     .set = [](Pass& p, const Value& v) { p.o.pattern = v.text; },
     .mpiRefuses = [](const RunnerOptions& o) { return !o.pattern.isEmpty(); },
     .accessHelp = "random: tilfeldige steder; sequential: blokk etter blokk"},
    {.name = "--size", .kind = Kind::ByteCount, .value = "BYTES", .range = {1, qlonglong{1} << 50}, .run = Run::Access,
     .set = [](Pass& p, const Value& v) { p.o.access.fileBytes = v.whole; },
     .accessHelp = "størrelsen på hver testfil, også med K, M, G eller T (standard 1G)"},
    {.name = "--block-size", .kind = Kind::Whole, .value = "BYTES", .range = {1, 65536},
     .accessRange = {1, qlonglong{1} << 26}, .run = Run::Both, .sweepChooses = true,
     .set = [](Pass& p, const Value& v) { p.blockSize = v.whole; },
     .help = "blokkstørrelse, 1 til 65536 byte (standard 1024)",
     .accessHelp = "blokkstørrelse, 1 til 67108864 byte med --pattern (standard 4096)"},
    {.name = "--rounds", .kind = Kind::Whole, .value = "N", .range = {1, kInt32Max}, .sweepChooses = true,
     .set = [](Pass& p, const Value& v) { p.rounds = int32_t(v.whole); },
     .help = "antall ganger (standard 16)"},
    {.name = "--no-read-back", .set = [](Pass& p, const Value&) { p.o.readBack = false; },
     .help = "les ikke filene tilbake"},
    {.name = "--random-data", .set = [](Pass& p, const Value&) { p.o.runOptions.randomData = true; },
     .help = "tilfeldige testdata (kan ikke komprimeres)"},
    {.name = "--uncached", .set = [](Pass& p, const Value&) { p.o.runOptions.uncached = true; },
     .help = "les uten hurtigbuffer: fsync før lukking, hurtigbufferen tømt før lesing"},
    {.name = "--read-percent", .kind = Kind::Whole, .value = "P", .range = {0, 100}, .run = Run::Access,
     .set = [](Pass& p, const Value& v) { p.o.access.readPercent = int32_t(v.whole); },
     .accessHelp = "andelen lesinger, 0 til 100 (standard 100; 0 bare skriving)"},
    {.name = "--threads", .kind = Kind::Whole, .value = "N", .range = {1, AccessOptions::kMaxThreads},
     .run = Run::Access,
     .set = [](Pass& p, const Value& v) { p.o.access.threads = int32_t(v.whole); },
     .accessHelp = "antall tråder og testfiler, 1 til 64 (standard 1)"},
    {.name = "--queue-depth", .kind = Kind::Whole, .value = "N", .range = {1, AccessOptions::kMaxQueueDepth},
     .run = Run::Access,
     .set = [](Pass& p, const Value& v) { p.o.access.queueDepth = int32_t(v.whole); },
     .accessHelp = "operasjoner underveis per tråd, 1 til 256 (standard 1)"},
    {.name = "--duration", .kind = Kind::Seconds, .value = "SECONDS", .range = {0, 86400}, .run = Run::Access,
     .set = [](Pass& p, const Value& v) { p.duration = v.seconds; },
     .accessHelp = "målt tid etter en kort oppvarming som ikke telles (standard 10)"},
    {.name = "--ops", .kind = Kind::Whole, .value = "N", .range = {1, qlonglong{1} << 53}, .run = Run::Access,
     .shown = Shown::OrBefore, .set = [](Pass& p, const Value& v) { p.ops = v.whole; },
     .accessHelp = "et fast antall operasjoner i stedet for en fast tid"},
    {.name = "--seed", .kind = Kind::Whole, .value = "N", .range = {0, qlonglong{1} << 53}, .run = Run::Access,
     .set = [](Pass& p, const Value& v) { p.o.access.seed = uint64_t(v.whole); },
     .accessHelp = "frøet til de tilfeldige stedene og blandingen (standard 1), 0 til 2^53"},
    {.name = "--direct", .run = Run::Both, .set = [](Pass& p, const Value&) { p.o.runOptions.direct = true; },
     .help = "direkte I/O (O_DIRECT) der blokkstørrelsen er hele sider på 4096 byte\n"
             "og filsystemet tillater det",
     .accessHelp = "O_DIRECT der blokkstørrelsen er hele sider og filsystemet tillater det; uten\n"
                   "svarer sidebufferen på blokker som leses igjen"},
    {.name = "--verify", .set = [](Pass& p, const Value&) { p.o.runOptions.verify = true; },
     .help = "kontroller dataene: hver blokk bærer kjøringen, plassen og en kontrollsum, som\n"
             "sjekkes ved tilbakelesing (blokker på minst 32 byte)"},
    {.name = "--block-latency", .set = [](Pass& p, const Value&) { p.o.runOptions.blockLatency = true; },
     .help = "mål ventetid per blokk"},
    {.name = "--streams", .kind = Kind::Whole, .value = "N", .range = {1, kMaxStreams},
     .set = [](Pass& p, const Value& v) { p.o.runOptions.streams = int32_t(v.whole); },
     .help = "parallelle strømmer: filene deles på N tråder (1 til 64; standard 1), som\n"
             "skriver og leser hver sine filer samtidig, fase for fase"},
    {.name = "--sweep", .set = [](Pass& p, const Value&) { p.o.sweep = true; },
     .mpiRefuses = [](const RunnerOptions& o) { return o.sweep; },
     .help = "blokktest: de tolv blokkstørrelsene 16 til 32768 byte"},
    {.name = "--json", .run = Run::Both, .set = [](Pass& p, const Value&) { p.o.json = true; },
     .help = "ett JSON-objekt per kjøring på standard ut, ellers ingenting"},
    {.name = "--format", .kind = Kind::Choice, .value = "NAME", .choices = formatChoices, .choicesInSynopsis = false,
     .run = Run::Both,
     .set = [](Pass& p, const Value& v) { p.o.format = v.text; },
     .mpiRefuses = [](const RunnerOptions& o) { return !o.format.isEmpty() && o.format != QLatin1String("json"); },
     .help = "resultatet på standard ut i formatet NAME: %1\n"
             "(standard text; json er det samme som --json)"},
    {.name = "--clean-leftovers", .set = [](Pass& p, const Value&) { p.o.cleanLeftovers = true; },
     .help = "slett først testfiler som en tidligere kjøring etterlot i DIR"},
    {.name = "--own-folder", .run = Run::Both, .set = [](Pass& p, const Value&) { p.o.ownFolder = true; },
     .mpiRefuses = [](const RunnerOptions& o) { return o.ownFolder; },
     .help = "bruk en egen mappe DIR/VERT-PID, som lages før og slettes etter kjøringen"},
    {.name = "--log", .kind = Kind::FileName, .value = "FILE",
     .set = [](Pass& p, const Value& v) { p.o.logFile = v.text; },
     .mpiRefuses = [](const RunnerOptions& o) { return !o.logFile.isEmpty(); },
     .help = "legg resultatlinjen til loggfilen FILE (kan åpnes med «Åpne logg»)"},
    {.name = "--start-at", .kind = Kind::Time, .value = "TIME", .run = Run::Both,
     .set = [](Pass& p, const Value& v) { p.o.startAt = v.time; },
     .mpiRefuses = [](const RunnerOptions& o) { return o.startAt.isValid(); },
     .help = "vent til tiden TIME (ISO 8601, for eksempel 2025-03-15T12:00:00+01:00); uten\n"
             "tidssone lokal tid, og en lokal tid som klokken hopper over eller viser to\n"
             "ganger når den stilles om, avvises"},
    {.name = "--help", .alias = "-h", .run = Run::Info, .set = [](Pass& p, const Value&) { p.o.help = true; },
     .help = "vis denne teksten"},
    {.name = "--version", .run = Run::Info, .set = [](Pass& p, const Value&) { p.o.version = true; },
     .help = "vis versjonen"},
};

const OptionRow* optionNamed(const QString& name)
{
    for (const OptionRow& row : kOptions)
        if (name == QLatin1String(row.name) || (row.alias && name == QLatin1String(row.alias)))
            return &row;
    return nullptr;
}

QString rangeText(const NumberRange& range) { return QStringLiteral("%1–%2").arg(range.low).arg(range.high); }

bool inRange(const OptionRow& row, const NumberRange& range, const Value& v)
{
    if (row.kind == Kind::Seconds)
        return v.seconds > range.low && v.seconds <= range.high;
    return v.whole >= range.low && v.whole <= range.high;
}

QString outOfRange(const QString& name, const OptionRow& row, const NumberRange& range, const Value& v)
{
    return name + QStringLiteral(": ") + quoted(v.text) + QStringLiteral(" er utenfor området ") + rangeText(range)
           + (row.kind == Kind::Seconds ? QStringLiteral(" sekunder") : QString());
}

// Reads the value of option `name` into `v`: the message for one that is
// missing or that the option does not take, empty for one it does.
QString readValue(const OptionRow& row, const QString& name, const std::optional<QString>& text, Value& v)
{
    const QString missing = name + QStringLiteral(" mangler ");
    const QString given = text ? name + QStringLiteral(": ") + quoted(*text) + u' ' : QString();
    switch (row.kind) {
    case Kind::Switch:
        return {};
    case Kind::Whole:
    case Kind::ByteCount: {
        const bool bytes = row.kind == Kind::ByteCount;
        if (!text)
            return missing + (bytes ? QStringLiteral("et antall byte") : QStringLiteral("et tall"));
        const std::optional<qlonglong> n = bytes ? byteCount(*text) : wholeNumber(*text);
        if (!n)
            return given + (bytes ? QStringLiteral("er ikke et antall byte (for eksempel 1073741824 eller 1G)")
                                  : QStringLiteral("er ikke et heltall"));
        v.whole = *n;
        break;
    }
    case Kind::Seconds: {
        if (!text)
            return missing + QStringLiteral("et antall sekunder");
        const std::optional<double> s = seconds(*text);
        if (!s)
            return given + QStringLiteral("er ikke et antall sekunder");
        v.seconds = *s;
        break;
    }
    case Kind::Choice:
        if (!text)
            return missing + QStringLiteral("et navn");
        if (row.accepts ? !row.accepts(*text) : !row.choices().contains(*text)) {
            const QStringList names = row.choices();
            return given + (names.size() == 2 ? QStringLiteral("er ikke ") + names[0] + QStringLiteral(" eller ") + names[1]
                                              : QStringLiteral("er ikke en av ") + names.join(QStringLiteral(", ")));
        }
        break;
    case Kind::Time:
        if (!text)
            return missing + QStringLiteral("en tid");
        // A local time the clock skips or shows twice is named as such.
        if (const QString problem = localTimeProblem(wallTime(*text), QTimeZone::systemTimeZone()); !problem.isEmpty())
            return problem;
        v.time = isoTime(*text);
        if (!v.time.isValid())
            return given + QStringLiteral("er ikke en ISO 8601-tid (for eksempel 2025-03-15T12:00:00+01:00)");
        break;
    case Kind::FileName:
        if (!text || text->isEmpty())
            return missing + QStringLiteral("et filnavn");
        break;
    }
    v.text = *text;
    if (row.accessRange.isEmpty() && (row.kind == Kind::Whole || row.kind == Kind::ByteCount || row.kind == Kind::Seconds)
        && !inRange(row, row.range, v))
        return outOfRange(name, row, row.range, v);
    return {};
}

// The options that rule each other out or need each other, once every
// parameter has been read; `given` holds the options in the order given.
QString settle(Pass& pass, const QList<const OptionRow*>& given, const QList<std::pair<const OptionRow*, Value>>& rangeLater,
               const QStringList& dirs)
{
    RunnerOptions& o = pass.o;
    // Help and version need nothing else.
    if (o.help || o.version)
        return {};

    // --json is --format json.
    if (o.json && !o.format.isEmpty() && o.format != QLatin1String("json"))
        return QStringLiteral("--json og --format ") + o.format + QStringLiteral(" kan ikke brukes sammen");
    if (o.format == QLatin1String("json"))
        o.json = true;
    else if (o.json)
        o.format = QStringLiteral("json");

    const bool access = !o.pattern.isEmpty();
    for (const auto& [row, v] : rangeLater) {
        const NumberRange& range = access ? row->accessRange : row->range;
        if (!inRange(*row, range, v))
            return outOfRange(QLatin1String(row->name), *row, range, v);
    }
    auto first = [&given](auto&& test) -> QString {
        for (const OptionRow* row : given)
            if (test(*row))
                return QLatin1String(row->name);
        return {};
    };
    const QString accessAlone = first([](const OptionRow& r) { return r.run == Run::Access; });
    if (!access && !accessAlone.isEmpty())
        return accessAlone + QStringLiteral(" brukes bare med --pattern random eller --pattern sequential");
    if (access) {
        if (const QString transferAlone = first([](const OptionRow& r) { return r.run == Run::Transfer; });
            !transferAlone.isEmpty())
            return transferAlone + QStringLiteral(" kan ikke brukes sammen med --pattern");
        if (pass.duration && pass.ops)
            return QStringLiteral("--duration og --ops kan ikke brukes sammen: velg en fast tid eller et fast "
                                  "antall operasjoner");
        o.access.sequential = o.pattern == QLatin1String("sequential");
        o.access.direct = o.runOptions.direct;
        if (pass.blockSize)
            o.access.blockBytes = static_cast<int32_t>(*pass.blockSize);
        if (pass.duration)
            o.access.durationSeconds = *pass.duration;
        if (pass.ops)
            o.access.ops = *pass.ops;
        if (o.access.fileBytes < o.access.blockBytes)
            return QStringLiteral("--size: %1 byte er mindre enn blokkstørrelsen på %2 byte")
                .arg(o.access.fileBytes)
                .arg(o.access.blockBytes);
    }

    // The numbers given win over the preset's.
    if (pass.files)
        o.files = *pass.files;
    if (pass.blocks)
        o.blocks = *pass.blocks;
    if (pass.blockSize && !access)
        o.blockSize = static_cast<int32_t>(*pass.blockSize);
    if (pass.rounds)
        o.rounds = *pass.rounds;
    if (o.sweep) {
        if (const QString chosen = first([](const OptionRow& r) { return r.sweepChooses; }); !chosen.isEmpty())
            return QStringLiteral("--sweep velger selv filer, blokker, blokkstørrelse og runder; ") + chosen
                   + QStringLiteral(" kan ikke brukes sammen med den");
    }

    if (const QString e = verifyError(o); !e.isEmpty())
        return e;

    if (dirs.isEmpty() || (dirs.size() == 1 && dirs.first().isEmpty()))
        return QStringLiteral("mappen DIR mangler");
    if (dirs.size() > 1)
        return QStringLiteral("bare én mappe kan testes; ") + quoted(dirs[1]) + QStringLiteral(" er for mye");
    o.dir = dirs.first();
    return {};
}

}  // namespace

RunnerParse parseRunnerOptions(const QStringList& params)
{
    RunnerParse out;
    Pass pass{out.options};
    QList<const OptionRow*> given;
    QList<std::pair<const OptionRow*, Value>> rangeLater;  // the last value of each, checked after the pass
    QStringList dirs;
    bool optionsEnd = false;

    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString& p = params[i];
        if (optionsEnd || !p.startsWith(QLatin1String("-")) || p == QLatin1String("-")) {
            dirs << p;
            continue;
        }
        if (p == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        // "--name=value" or "--name value".
        QString name = p;
        std::optional<QString> text;
        if (const qsizetype eq = p.indexOf(u'='); eq > 0 && p.startsWith(QLatin1String("--"))) {
            name = p.left(eq);
            text = p.mid(eq + 1);
        }
        const OptionRow* row = optionNamed(name);
        if (!row) {
            out.error = QStringLiteral("ukjent valg ") + quoted(p);
            return out;
        }
        if (row->kind == Kind::Switch && text) {
            out.error = name + QStringLiteral(" tar ingen verdi");
            return out;
        }
        if (row->kind != Kind::Switch && !text && i + 1 < params.size())
            text = params[++i];
        Value v;
        if (const QString e = readValue(*row, name, text, v); !e.isEmpty()) {
            out.error = e;
            return out;
        }
        row->set(pass, v);
        given << row;
        if (!row->accessRange.isEmpty()) {
            const auto same = std::find_if(rangeLater.begin(), rangeLater.end(),
                                           [row](const auto& later) { return later.first == row; });
            if (same != rangeLater.end())
                same->second = v;
            else
                rangeLater.append({row, v});
        }
    }
    out.error = settle(pass, given, rangeLater, dirs);
    return out;
}
QStringList cutValueWarnings(const RunnerOptions& o)
{
    QStringList out;
    auto cut = [&out](const QString& option, qlonglong given, const QString& why, qlonglong used) {
        out << QStringLiteral("Advarsel: %1 %2 %3; kjøringen bruker %4").arg(option).arg(given).arg(why).arg(used);
    };
    if (!o.pattern.isEmpty()) {
        const int64_t whole = o.access.blocksPerFile() * o.access.blockBytes;
        if (whole != o.access.fileBytes)
            cut(QStringLiteral("--size"), o.access.fileBytes,
                QStringLiteral("er ikke et helt antall blokker på %1 byte").arg(o.access.blockBytes), whole);
        return out;
    }
    if (o.sweep)
        return out;  // the sweep chooses the files itself
    const int32_t files = std::min<int32_t>(o.files, TestFileSet::kSlots);
    if (o.files > files)
        cut(QStringLiteral("--files"), o.files, QStringLiteral("er over grensen på %1").arg(TestFileSet::kSlots), files);
    if (o.runOptions.streams > files)
        cut(QStringLiteral("--streams"), o.runOptions.streams, QStringLiteral("er flere enn filene"), files);
    return out;
}

namespace {

bool takenBy(const OptionRow& row, Run run) { return row.run == run || row.run == Run::Both; }

// "--files N", "--preset standard|stor|…": an option with its value as the
// synopsis shows it.
QString synopsisPart(const OptionRow& row)
{
    QString part = QLatin1String(row.name);
    if (row.value)
        part += u' ' + (row.choices && row.choicesInSynopsis ? row.choices().join(u'|') : QString::fromUtf8(row.value));
    return part;
}

// The parts of the synopsis of `run`, those lynmaler-mpi refuses left out
// for it.
QStringList synopsisParts(Run run, bool mpi)
{
    QStringList parts;
    for (const OptionRow& row : kOptions) {
        if (!takenBy(row, run) || (mpi && row.mpiRefuses))
            continue;
        const QString part = synopsisPart(row);
        if (row.shown == Shown::Required)
            parts << part;
        else if (row.shown == Shown::OrBefore && !parts.isEmpty() && parts.last().endsWith(u']'))
            parts.last() = parts.last().chopped(1) + QStringLiteral(" | ") + part + u']';
        else
            parts << u'[' + part + u']';
    }
    return parts;
}

QString usageLine(const QString& program, bool mpi)
{
    return QStringLiteral("Bruk: ") + program + u' ' + synopsisParts(Run::Transfer, mpi).join(u' ')
           + QStringLiteral(" DIR");
}

// The parts after `head`, broken into lines of at most `width` characters,
// the lines after the first indented under the first part.
QString wrapped(const QString& head, const QStringList& parts, qsizetype width)
{
    const QString indent(head.size(), u' ');
    QString text = head;
    qsizetype lineStart = 0;
    bool lineEmpty = true;
    for (const QString& part : parts) {
        if (!lineEmpty && text.size() - lineStart + 1 + part.size() > width) {
            text += u'\n';
            lineStart = text.size();
            text += indent;
            lineEmpty = true;
        }
        text += (lineEmpty ? QString() : QStringLiteral(" ")) + part;
        lineEmpty = false;
    }
    return text + u'\n';
}

// The lines of the list: the option with its value, and beside it the text,
// whose line breaks begin lines of their own in the same column.
QString listLines(const QList<std::pair<const OptionRow*, const char*>>& entries)
{
    constexpr qsizetype kColumn = 18;
    QString text;
    for (const auto& [row, help] : entries) {
        QString tag = QLatin1String(row->name);
        if (row->value)
            tag += u' ' + QString::fromUtf8(row->value);
        QString body = QString::fromUtf8(help);
        if (body.contains(QLatin1String("%1")))
            body = body.arg(row->choices().join(QStringLiteral(", ")));
        body.replace(u'\n', u'\n' + QString(2 + kColumn + 1, u' '));
        text += QStringLiteral("  ") + tag.leftJustified(kColumn) + u' ' + body + u'\n';
    }
    return text;
}

QString listOf(Run run)
{
    QList<std::pair<const OptionRow*, const char*>> entries;
    for (const OptionRow& row : kOptions) {
        if (run == Run::Access ? row.accessHelp != nullptr : (row.run == Run::Info) == (run == Run::Info) && row.help)
            entries.append({&row, run == Run::Access ? row.accessHelp : row.help});
    }
    return listLines(entries);
}

}  // namespace

QString runnerUsageLine() { return usageLine(QStringLiteral("lynmaler-run"), false); }

QString mpiUsageLine() { return usageLine(QStringLiteral("lynmaler-mpi"), true); }

QString mpiRefusal(const RunnerOptions& o)
{
    for (const OptionRow& row : kOptions)
        if (row.mpiRefuses && row.mpiRefuses(o))
            return QLatin1String(row.name) + QStringLiteral(" kan ikke brukes med lynmaler-mpi");
    return {};
}

QList<RunnerOptionDoc> runnerOptionDocs()
{
    QList<RunnerOptionDoc> docs;
    for (const OptionRow& row : kOptions) {
        RunnerOptionDoc d;
        d.name = QLatin1String(row.name);
        d.alias = row.alias ? QString::fromLatin1(row.alias) : QString();
        d.value = row.value ? QString::fromUtf8(row.value) : QString();
        d.choices = row.choices && row.choicesInSynopsis ? row.choices() : QStringList();
        d.mpi = row.mpiRefuses == nullptr;
        docs << d;
    }
    return docs;
}

QString runnerHelpText()
{
    return runnerUsageLine()
           + QStringLiteral("\n\n"
                            "Måler overføringshastigheten til mappen DIR: skriver filene FIL1 … FILn, leser dem "
                            "tilbake og sletter dem,\n"
                            "med de samme systemkallene som Lynmaler.\n"
                            "\n")
           + listOf(Run::Transfer) + u'\n'
           + wrapped(QStringLiteral("       lynmaler-run "), synopsisParts(Run::Access, false) << QStringLiteral("DIR"), 110)
           + QStringLiteral(
               "\n"
               "Tilfeldig tilgang (--pattern): én testfil per tråd, skrevet helt før målingen og slettet etterpå; "
               "blokker\n"
               "på tilfeldige steder (eller etter hverandre) med flere operasjoner underveis, gjennom io_uring der "
               "kjernen\n"
               "tillater det, ellers like mange tråder. Gir IOPS, MB/s og ventetid (p50, p99, p99,9, maks) per "
               "retning.\n"
               "\n")
           + listOf(Run::Access) + u'\n' + listOf(Run::Info)
           + QStringLiteral("\n"
                            "Bare én kjøring om gangen kan bruke en mappe; en ny kjøring i en mappe som er i bruk, "
                            "avvises.\n"
                            "\n"
                            "Avslutningsstatus: 0 fullført, 1 I/O-feil, 2 feil bruk, 128 + signalets nummer avbrutt "
                            "(130 for Ctrl+C).\n");
}
