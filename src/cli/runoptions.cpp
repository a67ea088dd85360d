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

// The values each number option takes. More than 1024 files are brought
// down to 1024 by the run, as the window's field is.
struct NumberRange {
    qlonglong low;
    qlonglong high;
};
NumberRange rangeOf(const QString& option, bool access = false)
{
    if (option == QLatin1String("--block-size"))
        return access ? NumberRange{1, qlonglong{1} << 26} : NumberRange{1, 65536};
    if (option == QLatin1String("--threads"))
        return {1, AccessOptions::kMaxThreads};
    if (option == QLatin1String("--queue-depth"))
        return {1, AccessOptions::kMaxQueueDepth};
    if (option == QLatin1String("--read-percent"))
        return {0, 100};
    if (option == QLatin1String("--seed"))
        return {0, qlonglong{1} << 53};
    if (option == QLatin1String("--ops"))
        return {1, qlonglong{1} << 53};
    if (option == QLatin1String("--size"))
        return {1, qlonglong{1} << 50};
    if (option == QLatin1String("--streams"))
        return {1, kMaxStreams};
    return {1, std::numeric_limits<int32_t>::max()};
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

}  // namespace

RunnerParse parseRunnerOptions(const QStringList& params)
{
    RunnerParse out;
    RunnerOptions& o = out.options;
    std::optional<int32_t> files, blocks, rounds;
    std::optional<qlonglong> blockSize;
    QString blockSizeText;
    QString accessOption;    // the first option of "Tilfeldig tilgang" alone
    QString transferOption;  // the first option of the block transfer run alone
    std::optional<double> duration;
    std::optional<qlonglong> opsCount;
    QString configOption;  // the first option that sets the configuration, for --sweep
    QStringList dirs;
    bool optionsEnd = false;

    auto fail = [&out](const QString& message) {
        out.error = message;
        return out;
    };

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
        std::optional<QString> inlineValue;
        if (const qsizetype eq = p.indexOf(u'='); eq > 0 && p.startsWith(QLatin1String("--"))) {
            name = p.left(eq);
            inlineValue = p.mid(eq + 1);
        }
        auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 >= params.size())
                return std::nullopt;
            return params[++i];
        };
        auto flag = [&](bool& target) -> bool {
            if (inlineValue)
                return false;
            target = true;
            return true;
        };

        if (name == QLatin1String("--files") || name == QLatin1String("--blocks")
            || name == QLatin1String("--block-size") || name == QLatin1String("--rounds")
            || name == QLatin1String("--streams")) {
            const auto v = value();
            if (!v)
                return fail(name + QStringLiteral(" mangler et tall"));
            const auto whole = wholeNumber(*v);
            if (!whole)
                return fail(name + QStringLiteral(": ") + quoted(*v) + QStringLiteral(" er ikke et heltall"));
            if (name == QLatin1String("--block-size")) {
                // Its range depends on --pattern, which may come later.
                blockSize = *whole;
                blockSizeText = *v;
                if (configOption.isEmpty())
                    configOption = name;
                continue;
            }
            if (transferOption.isEmpty())
                transferOption = name;
            const NumberRange range = rangeOf(name);
            if (*whole < range.low || *whole > range.high)
                return fail(name + QStringLiteral(": ") + quoted(*v) + QStringLiteral(" er utenfor området %1–%2")
                                                                           .arg(range.low)
                                                                           .arg(range.high));
            const auto n = static_cast<int32_t>(*whole);
            if (name == QLatin1String("--streams")) {
                o.runOptions.streams = n;  // not a part of the configuration the sweep chooses
                continue;
            }
            if (name == QLatin1String("--files"))
                files = n;
            else if (name == QLatin1String("--blocks"))
                blocks = n;
            else
                rounds = n;
            if (configOption.isEmpty())
                configOption = name;
        } else if (name == QLatin1String("--pattern")) {
            const auto v = value();
            if (!v)
                return fail(QStringLiteral("--pattern mangler et navn"));
            if (*v != QLatin1String("random") && *v != QLatin1String("sequential"))
                return fail(QStringLiteral("--pattern: ") + quoted(*v) + QStringLiteral(" er ikke random eller sequential"));
            o.pattern = *v;
        } else if (name == QLatin1String("--threads") || name == QLatin1String("--queue-depth")
                   || name == QLatin1String("--read-percent") || name == QLatin1String("--seed")
                   || name == QLatin1String("--ops") || name == QLatin1String("--size")) {
            const bool bytes = name == QLatin1String("--size");
            const auto v = value();
            if (!v)
                return fail(name + (bytes ? QStringLiteral(" mangler et antall byte") : QStringLiteral(" mangler et tall")));
            const auto whole = bytes ? byteCount(*v) : wholeNumber(*v);
            if (!whole)
                return fail(name + QStringLiteral(": ") + quoted(*v)
                            + (bytes ? QStringLiteral(" er ikke et antall byte (for eksempel 1073741824 eller 1G)")
                                     : QStringLiteral(" er ikke et heltall")));
            const NumberRange range = rangeOf(name);
            if (*whole < range.low || *whole > range.high)
                return fail(name + QStringLiteral(": ") + quoted(*v) + QStringLiteral(" er utenfor området %1–%2")
                                                                           .arg(range.low)
                                                                           .arg(range.high));
            if (name == QLatin1String("--threads"))
                o.access.threads = static_cast<int32_t>(*whole);
            else if (name == QLatin1String("--queue-depth"))
                o.access.queueDepth = static_cast<int32_t>(*whole);
            else if (name == QLatin1String("--read-percent"))
                o.access.readPercent = static_cast<int32_t>(*whole);
            else if (name == QLatin1String("--seed"))
                o.access.seed = static_cast<uint64_t>(*whole);
            else if (name == QLatin1String("--ops"))
                opsCount = *whole;
            else
                o.access.fileBytes = *whole;
            if (accessOption.isEmpty())
                accessOption = name;
        } else if (name == QLatin1String("--duration")) {
            const auto v = value();
            if (!v)
                return fail(QStringLiteral("--duration mangler et antall sekunder"));
            duration = seconds(*v);
            if (!duration)
                return fail(QStringLiteral("--duration: ") + quoted(*v) + QStringLiteral(" er ikke et antall sekunder"));
            if (*duration <= 0 || *duration > 86400)
                return fail(QStringLiteral("--duration: ") + quoted(*v) + QStringLiteral(" er utenfor området 0–86400 sekunder"));
            if (accessOption.isEmpty())
                accessOption = name;
        } else if (name == QLatin1String("--preset")) {
            const auto v = value();
            if (!v)
                return fail(QStringLiteral("--preset mangler et navn"));
            const Preset* found = presetNamed(*v);
            if (!found)
                return fail(QStringLiteral("--preset: ") + quoted(*v) + QStringLiteral(" er ikke en av ")
                            + presetCommandNames(QStringLiteral(", ")));
            if (transferOption.isEmpty())
                transferOption = name;
            o.files = found->files;
            o.blocks = found->blocks;
            o.blockSize = found->blockSize;
            o.rounds = found->rounds;
            if (configOption.isEmpty())
                configOption = name;
        } else if (name == QLatin1String("--log")) {
            const auto v = value();
            if (!v || v->isEmpty())
                return fail(QStringLiteral("--log mangler et filnavn"));
            o.logFile = *v;
            if (transferOption.isEmpty())
                transferOption = name;
        } else if (name == QLatin1String("--format")) {
            const auto v = value();
            if (!v || v->isEmpty())
                return fail(QStringLiteral("--format mangler et navn"));
            if (!writers::named(*v))
                return fail(QStringLiteral("--format: ") + quoted(*v) + QStringLiteral(" er ikke en av ")
                            + writers::names(QStringLiteral(", ")));
            o.format = *v;
        } else if (name == QLatin1String("--start-at")) {
            const auto v = value();
            if (!v)
                return fail(QStringLiteral("--start-at mangler en tid"));
            // A local time the clock skips or shows twice is named as such.
            if (const QString problem = localTimeProblem(wallTime(*v), QTimeZone::systemTimeZone());
                !problem.isEmpty())
                return fail(problem);
            o.startAt = isoTime(*v);
            if (!o.startAt.isValid())
                return fail(QStringLiteral("--start-at: ") + quoted(*v)
                            + QStringLiteral(" er ikke en ISO 8601-tid (for eksempel 2025-03-15T12:00:00+01:00)"));
        } else {
            bool known = true;
            bool given = false;
            if (name == QLatin1String("--no-read-back")) {
                bool on = false;
                given = flag(on);
                if (given)
                    o.readBack = false;
            } else if (name == QLatin1String("--random-data")) {
                given = flag(o.runOptions.randomData);
            } else if (name == QLatin1String("--uncached")) {
                given = flag(o.runOptions.uncached);
            } else if (name == QLatin1String("--direct")) {
                given = flag(o.runOptions.direct);
            } else if (name == QLatin1String("--verify")) {
                given = flag(o.runOptions.verify);
            } else if (name == QLatin1String("--block-latency")) {
                given = flag(o.runOptions.blockLatency);
            } else if (name == QLatin1String("--sweep")) {
                given = flag(o.sweep);
            } else if (name == QLatin1String("--json")) {
                given = flag(o.json);
            } else if (name == QLatin1String("--clean-leftovers")) {
                given = flag(o.cleanLeftovers);
            } else if (name == QLatin1String("--own-folder")) {
                given = flag(o.ownFolder);
            } else if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
                given = flag(o.help);
            } else if (name == QLatin1String("--version")) {
                given = flag(o.version);
            } else {
                known = false;
            }
            if (!known)
                return fail(QStringLiteral("ukjent valg ") + quoted(p));
            if (!given)
                return fail(name + QStringLiteral(" tar ingen verdi"));
            static const QStringList kTransferFlags = {
                QStringLiteral("--no-read-back"), QStringLiteral("--random-data"), QStringLiteral("--uncached"),
                QStringLiteral("--verify"),       QStringLiteral("--block-latency"), QStringLiteral("--sweep"),
                QStringLiteral("--clean-leftovers")};
            if (transferOption.isEmpty() && kTransferFlags.contains(name))
                transferOption = name;
        }
    }

    // Help and version need nothing else.
    if (o.help || o.version)
        return out;

    // --json is --format json.
    if (o.json && !o.format.isEmpty() && o.format != QLatin1String("json"))
        return fail(QStringLiteral("--json og --format ") + o.format + QStringLiteral(" kan ikke brukes sammen"));
    if (o.format == QLatin1String("json"))
        o.json = true;
    else if (o.json)
        o.format = QStringLiteral("json");

    const bool access = !o.pattern.isEmpty();
    if (blockSize) {
        const NumberRange range = rangeOf(QStringLiteral("--block-size"), access);
        if (*blockSize < range.low || *blockSize > range.high)
            return fail(QStringLiteral("--block-size: ") + quoted(blockSizeText)
                        + QStringLiteral(" er utenfor området %1–%2").arg(range.low).arg(range.high));
    }
    if (!access && !accessOption.isEmpty())
        return fail(accessOption + QStringLiteral(" brukes bare med --pattern random eller --pattern sequential"));
    if (access) {
        if (!transferOption.isEmpty())
            return fail(transferOption + QStringLiteral(" kan ikke brukes sammen med --pattern"));
        if (duration && opsCount)
            return fail(QStringLiteral("--duration og --ops kan ikke brukes sammen: velg en fast tid eller et fast "
                                       "antall operasjoner"));
        o.access.sequential = o.pattern == QLatin1String("sequential");
        o.access.direct = o.runOptions.direct;
        if (blockSize)
            o.access.blockBytes = static_cast<int32_t>(*blockSize);
        if (duration)
            o.access.durationSeconds = *duration;
        if (opsCount)
            o.access.ops = *opsCount;
        if (o.access.fileBytes < o.access.blockBytes)
            return fail(QStringLiteral("--size: %1 byte er mindre enn blokkstørrelsen på %2 byte")
                            .arg(o.access.fileBytes)
                            .arg(o.access.blockBytes));
    }

    if (files)
        o.files = *files;
    if (blocks)
        o.blocks = *blocks;
    if (blockSize && !access)
        o.blockSize = static_cast<int32_t>(*blockSize);
    if (rounds)
        o.rounds = *rounds;
    if (o.sweep && !configOption.isEmpty())
        return fail(QStringLiteral("--sweep velger selv filer, blokker, blokkstørrelse og runder; ") + configOption
                    + QStringLiteral(" kan ikke brukes sammen med den"));

    if (const QString e = verifyError(o); !e.isEmpty())
        return fail(e);

    if (dirs.isEmpty() || (dirs.size() == 1 && dirs.first().isEmpty()))
        return fail(QStringLiteral("mappen DIR mangler"));
    if (dirs.size() > 1)
        return fail(QStringLiteral("bare én mappe kan testes; ") + quoted(dirs[1]) + QStringLiteral(" er for mye"));
    o.dir = dirs.first();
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

// The options of the block transfer run, in the order the synopsis shows
// them, each with its part of it.
QList<std::pair<QString, QString>> transferSynopsis()
{
    QList<std::pair<QString, QString>> parts{
        {QStringLiteral("--preset"), QStringLiteral("[--preset ") + presetCommandNames(QStringLiteral("|")) + u']'}};
    for (const char* p : {"--files N", "--blocks N", "--block-size BYTES", "--rounds N", "--no-read-back",
                          "--random-data", "--uncached", "--direct", "--verify", "--block-latency", "--sweep",
                          "--streams N", "--json", "--format NAME", "--clean-leftovers", "--own-folder", "--log FILE",
                          "--start-at TIME"}) {
        const QString part = QString::fromUtf8(p);
        parts.append({part.section(u' ', 0, 0), u'[' + part + u']'});
    }
    return parts;
}

// What lines the ranks up itself, or is each rank's own, and "Tilfeldig
// tilgang", which lynmaler-mpi does not run.
const QStringList& mpiRefusedOptions()
{
    static const QStringList names{QStringLiteral("--sweep"),      QStringLiteral("--start-at"),
                                   QStringLiteral("--log"),        QStringLiteral("--own-folder"),
                                   QStringLiteral("--pattern"),    QStringLiteral("--format")};
    return names;
}

QString usageLine(const QString& program, const QStringList& leftOut)
{
    QStringList parts;
    for (const auto& [option, part] : transferSynopsis())
        if (!leftOut.contains(option))
            parts << part;
    return QStringLiteral("Bruk: ") + program + u' ' + parts.join(u' ') + QStringLiteral(" DIR");
}

}  // namespace

QString runnerUsageLine() { return usageLine(QStringLiteral("lynmaler-run"), {}); }

QString mpiUsageLine() { return usageLine(QStringLiteral("lynmaler-mpi"), mpiRefusedOptions()); }

QString mpiRefusal(const RunnerOptions& o)
{
    const std::pair<bool, QString> given[] = {
        {o.sweep, QStringLiteral("--sweep")},
        {o.startAt.isValid(), QStringLiteral("--start-at")},
        {!o.logFile.isEmpty(), QStringLiteral("--log")},
        {o.ownFolder, QStringLiteral("--own-folder")},
        {!o.pattern.isEmpty(), QStringLiteral("--pattern")},
        {!o.format.isEmpty() && o.format != QLatin1String("json"), QStringLiteral("--format")},
    };
    for (const auto& [on, name] : given)
        if (on)
            return name + QStringLiteral(" kan ikke brukes med lynmaler-mpi");
    return {};
}

QString runnerHelpText()
{
    return runnerUsageLine() + QStringLiteral(
        "\n\n"
        "Måler overføringshastigheten til mappen DIR: skriver filene FIL1 … FILn, leser dem tilbake og sletter dem,\n"
        "med de samme systemkallene som Lynmaler.\n"
        "\n"
        "  --preset NAVN      oppsett som knappene på fanen «Manuell»: ") + presetCommandNames(QStringLiteral(", ")) + QStringLiteral("\n"
        "  --files N          antall filer (høyst 1024; standard 32)\n"
        "  --blocks N         antall blokker per fil (standard 512)\n"
        "  --block-size BYTES blokkstørrelse, 1 til 65536 byte (standard 1024)\n"
        "  --rounds N         antall ganger (standard 16)\n"
        "  --no-read-back     les ikke filene tilbake\n"
        "  --random-data      tilfeldige testdata (kan ikke komprimeres)\n"
        "  --uncached         les uten hurtigbuffer: fsync før lukking, hurtigbufferen tømt før lesing\n"
        "  --direct           direkte I/O (O_DIRECT) der blokkstørrelsen er hele sider på 4096 byte\n"
        "                     og filsystemet tillater det\n"
        "  --verify           kontroller dataene: hver blokk bærer kjøringen, plassen og en kontrollsum, som\n"
        "                     sjekkes ved tilbakelesing (blokker på minst 32 byte)\n"
        "  --block-latency    mål ventetid per blokk\n"
        "  --streams N        parallelle strømmer: filene deles på N tråder (1 til 64; standard 1), som\n"
        "                     skriver og leser hver sine filer samtidig, fase for fase\n"
        "  --sweep            blokktest: de tolv blokkstørrelsene 16 til 32768 byte\n"
        "  --json             ett JSON-objekt per kjøring på standard ut, ellers ingenting\n"
        "  --format NAME      resultatet på standard ut i formatet NAME: ") + writers::names(QStringLiteral(", ")) + QStringLiteral("\n"
        "                     (standard text; json er det samme som --json)\n"
        "  --clean-leftovers  slett først testfiler som en tidligere kjøring etterlot i DIR\n"
        "  --own-folder       bruk en egen mappe DIR/VERT-PID, som lages før og slettes etter kjøringen\n"
        "  --log FILE         legg resultatlinjen til loggfilen FILE (kan åpnes med «Åpne logg»)\n"
        "  --start-at TIME    vent til tiden TIME (ISO 8601, for eksempel 2025-03-15T12:00:00+01:00); uten\n"
        "                     tidssone lokal tid, og en lokal tid som klokken hopper over eller viser to\n"
        "                     ganger når den stilles om, avvises\n"
        "\n"
        "       lynmaler-run --pattern random|sequential [--size BYTES] [--block-size BYTES] [--read-percent P]\n"
        "                    [--threads N] [--queue-depth N] [--duration SECONDS | --ops N] [--seed N] [--direct]\n"
        "                    [--json] [--format NAME] [--start-at TIME] DIR\n"
        "\n"
        "Tilfeldig tilgang (--pattern): én testfil per tråd, skrevet helt før målingen og slettet etterpå; blokker\n"
        "på tilfeldige steder (eller etter hverandre) med flere operasjoner underveis, gjennom io_uring der kjernen\n"
        "tillater det, ellers like mange tråder. Gir IOPS, MB/s og ventetid (p50, p99, p99,9, maks) per retning.\n"
        "\n"
        "  --pattern NAVN     random: tilfeldige steder; sequential: blokk etter blokk\n"
        "  --size BYTES       størrelsen på hver testfil, også med K, M, G eller T (standard 1G)\n"
        "  --block-size BYTES blokkstørrelse, 1 til 67108864 byte med --pattern (standard 4096)\n"
        "  --read-percent P   andelen lesinger, 0 til 100 (standard 100; 0 bare skriving)\n"
        "  --threads N        antall tråder og testfiler, 1 til 64 (standard 1)\n"
        "  --queue-depth N    operasjoner underveis per tråd, 1 til 256 (standard 1)\n"
        "  --duration SECONDS målt tid etter en kort oppvarming som ikke telles (standard 10)\n"
        "  --ops N            et fast antall operasjoner i stedet for en fast tid\n"
        "  --seed N           frøet til de tilfeldige stedene og blandingen (standard 1), 0 til 2^53\n"
        "  --direct           O_DIRECT der blokkstørrelsen er hele sider og filsystemet tillater det; uten\n"
        "                     svarer sidebufferen på blokker som leses igjen\n"
        "\n"
        "  --help             vis denne teksten\n"
        "  --version          vis versjonen\n"
        "\n"
        "Bare én kjøring om gangen kan bruke en mappe; en ny kjøring i en mappe som er i bruk, avvises.\n"
        "\n"
        "Avslutningsstatus: 0 fullført, 1 I/O-feil, 2 feil bruk, 128 + signalets nummer avbrutt (130 for Ctrl+C).\n");
}
