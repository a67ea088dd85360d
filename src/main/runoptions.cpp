// SPDX-License-Identifier: MIT
#include "main/runoptions.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

#include "engine/blockcheck.h"
#include "main/presets.h"

namespace {

// A whole number in decimal digits, with an optional sign; one too large
// for 64 bits is held at the end of that range, which no option takes.
std::optional<qlonglong> wholeNumber(const QString& text)
{
    // Checked before conversion, so text such as "12abc", "0x10" or "1e3" is refused rather than
    // half read. Blanks at either end are trimmed first, and a leading "+" is allowed.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // Once the pattern has matched, a failed conversion is treated as overflow and the sign picks
    // the end. The clamped value lies outside every range from rangeOf, so "--files
    // 99999999999999999999" is reported as out of range, not as a non-number.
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
// --files, --blocks and --rounds fall through to 1 up to the int32_t maximum, so for them the cast
// after the range check cannot narrow.
NumberRange rangeOf(const QString& option)
{
    if (option == QLatin1String("--block-size"))
        return {1, 65536};
    if (option == QLatin1String("--streams"))
        return {1, kMaxStreams};
    return {1, std::numeric_limits<int32_t>::max()};
}

// A blank in place of the "T" of an ISO 8601 date and time is taken as well.
QString isoText(const QString& text)
{
    QString t = text.trimmed();
    // Only a blank that lies between a full date and a digit becomes "T", so "YYYY-MM-DD hh:mm"
    // becomes "YYYY-MM-DDThh:mm". Text in any other form passes unchanged.
    static const QRegularExpression blank(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d)"));
    t.replace(blank, QStringLiteral("\\1T\\2"));
    return t;
}

// An ISO 8601 date and time, with or without an offset (local time without
// one).
QDateTime isoTime(const QString& text)
{
    const QString t = isoText(text);
    // The form with milliseconds is tried first and plain ISODate is the fallback. The result
    // stays invalid when neither reads the text.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

QString quoted(const QString& s) { return QStringLiteral("«") + s + QStringLiteral("»"); }

// "+01:00" for 3600 s east of UTC.
QString offsetText(int seconds)
{
    // Seconds below a whole minute are dropped: -5400 gives 90 minutes and so "-01:30".
    const QChar sign = seconds < 0 ? u'-' : u'+';
    const int minutes = std::abs(seconds) / 60;
    return sign + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString wallText(const QDateTime& wall)
{
    // Milliseconds appear only when not zero, so a time written without them is echoed back the
    // same way.
    return wall.toString(wall.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                 : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A date and time without an offset, read as the clock on the wall (held
// as UTC to keep it as it was written); invalid when `text` is not one
// or carries an offset.
QDateTime wallTime(const QString& text)
{
    const QString t = isoText(text);
    // The first "T" splits date from time. Text without one, such as a bare date, is not a wall
    // time.
    const qsizetype sep = t.indexOf(u'T');
    if (sep < 0)
        return {};
    const QString timePart = t.mid(sep + 1);
    // A sign or "Z" in the time part means an offset was given. Returning invalid makes
    // localTimeProblem stay silent and leaves the text to isoTime.
    if (timePart.contains(u'+') || timePart.contains(u'-') || timePart.contains(u'Z', Qt::CaseInsensitive))
        return {};
    const QDate date = QDate::fromString(t.left(sep), Qt::ISODate);
    QTime time = QTime::fromString(timePart, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(timePart, Qt::ISODate);
    if (!date.isValid() || !time.isValid())
        return {};
    // Labelled UTC only so that toMSecsSinceEpoch yields the written digits with no zone applied.
    return QDateTime(date, time, QTimeZone::utc());
}

// A wall time the local zone skips (clocks put forward) or has twice
// (clocks put back) cannot say which moment is meant: the message that
// says so and what to write instead, empty for a wall time that is there
// once.
QString localTimeProblem(const QDateTime& wall, const QTimeZone& zone)
{
    // An invalid wall time covers both unreadable text and text with an offset. Neither can be
    // ambiguous here, so no message is given.
    if (!wall.isValid() || !zone.isValid())
        return {};
    const qint64 wallMs = wall.toMSecsSinceEpoch();
    constexpr qint64 kDayMs = 24 * 3600 * 1000LL;
    // The zone's offset at a real UTC instant, in seconds east of UTC.
    auto offsetAt = [&zone](qint64 ms) { return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())); };
    // The zone's offsets a day either side; each moment that shows this
    // wall time has one of them.
    const int before = offsetAt(wallMs - kDayMs);
    const int after = offsetAt(wallMs + kDayMs);
    QList<int> moments;  // the offsets of the moments, earliest first
    // Offset o maps the wall time to the instant wallMs - o, which shows that wall time only if
    // the zone really has offset o there. For a change from +01:00 to +02:00 at 02:00 local, take
    // wall 02:30. Read with +01:00 it is 01:30 UTC, already +02:00; read with +02:00 it is 00:30
    // UTC, still +01:00. Neither holds, so the list stays empty. Equal offsets are added once.
    for (const int o : {before, after}) {
        if (offsetAt(wallMs - o * 1000LL) == o && !moments.contains(o))
            moments << o;
    }
    // Larger offset first, because the same wall time with a larger offset is the earlier instant.
    std::sort(moments.begin(), moments.end(), std::greater<int>());
    const QString head = QStringLiteral("--start-at ") + wallText(wall) + QStringLiteral(": klokkeslettet finnes ");
    if (moments.isEmpty()) {
        // The first wall time after the gap: the change, on the clock as
        // it is after it. `early` (read with the later offset) falls before
        // the change, `late` (read with the earlier one) after it.
        const QDateTime early = QDateTime::fromMSecsSinceEpoch(wallMs - after * 1000LL, QTimeZone::utc());
        const QDateTime late = QDateTime::fromMSecsSinceEpoch(wallMs - before * 1000LL, QTimeZone::utc());
        // Used when the zone gives no transition: the wall time moved on by the size of the jump,
        // 03:30 in the example above.
        QDateTime resume = wall.addSecs(after - before);
        if (zone.hasTransitions()) {
            // Searched from `early`, before the gap, so the change found is the one that made it.
            // Its UTC instant plus the new offset is the first wall time after the gap, 03:00 in
            // the example.
            const QTimeZone::OffsetData change = zone.nextTransition(early);
            if (change.atUtc.isValid())
                resume = QDateTime::fromMSecsSinceEpoch(
                    change.atUtc.toMSecsSinceEpoch() + change.offsetFromUtc * 1000LL, QTimeZone::utc());
        }
        // Labelled summer time only when the gap leads into daylight time.
        const bool summer = zone.isDaylightTime(late) && !zone.isDaylightTime(early);
        // The offset suggested is the one in force before the change.
        return head + QStringLiteral("ikke i den lokale tidssonen") + (summer ? QStringLiteral(" (sommertid)") : QString())
               + QStringLiteral("; bruk for eksempel ") + wallText(resume) + QStringLiteral(" eller oppgi tidssonen (")
               + offsetText(before) + u')';
    }
    // One moment is the normal case and raises no message.
    if (moments.size() == 1)
        return {};
    // After sorting, `first` is the earlier instant. For a change from +02:00 back to +01:00 at
    // 03:00 local, wall 02:30 exists at 00:30 UTC with +02:00 and at 01:30 UTC with +01:00. The
    // message offers 02:30:00+02:00 and 02:30:00+01:00.
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(wallMs - moments[0] * 1000LL, QTimeZone::utc());
    const QDateTime second = QDateTime::fromMSecsSinceEpoch(wallMs - moments[1] * 1000LL, QTimeZone::utc());
    // Labelled only when the earlier moment is in daylight time and the later one is not.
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
    // Called after presets and number options are merged, so blockSize is the size the run will
    // use.
    if (!o.runOptions.verify)
        return {};
    // With --sweep the configured block size is not looked at; the sweep's own 16-byte start
    // decides.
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
    // Number options are held apart and applied after the loop, so an explicit value wins over a
    // preset in any order. "--files 8 --preset stor" gives 8 files with stor's other values.
    std::optional<int32_t> files, blocks, blockSize, rounds;
    // Only the first name is kept, for the --sweep message.
    QString configOption;  // the first option that sets the configuration, for --sweep
    QStringList dirs;
    // Set by "--". Every later argument, even one starting with "-", is a directory.
    bool optionsEnd = false;

    // The first error ends parsing, and later arguments are not examined.
    auto fail = [&out](const QString& message) {
        out.error = message;
        return out;
    };

    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString& p = params[i];
        // A lone "-" and an empty string are directories too. An empty one alone is refused later
        // as a missing DIR.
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
        // Only long options are split at "=", and only when a name precedes it. "-h=1" stays whole
        // and is then unknown.
        if (const qsizetype eq = p.indexOf(u'='); eq > 0 && p.startsWith(QLatin1String("--"))) {
            name = p.left(eq);
            inlineValue = p.mid(eq + 1);
        }
        // Takes the inline value, or else consumes the next argument whatever it looks like:
        // "--log --json" names the log file "--json". Only a missing next argument gives nullopt.
        auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 >= params.size())
                return std::nullopt;
            return params[++i];
        };
        // A flag written as "--json=1" is refused. The target stays unchanged and the caller
        // reports that the option takes no value.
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
            // An empty inline value, as in "--files=", fails here as not a whole number.
            if (!whole)
                return fail(name + QStringLiteral(": ") + quoted(*v) + QStringLiteral(" er ikke et heltall"));
            const NumberRange range = rangeOf(name);
            if (*whole < range.low || *whole > range.high)
                return fail(name + QStringLiteral(": ") + quoted(*v) + QStringLiteral(" er utenfor området %1–%2")
                                                                           .arg(range.low)
                                                                           .arg(range.high));
            const auto n = static_cast<int32_t>(*whole);
            // --streams never sets configOption, so it may be combined with --sweep.
            if (name == QLatin1String("--streams")) {
                o.runOptions.streams = n;  // not a part of the configuration the sweep chooses
                continue;
            }
            if (name == QLatin1String("--files"))
                files = n;
            else if (name == QLatin1String("--blocks"))
                blocks = n;
            else if (name == QLatin1String("--block-size"))
                blockSize = n;
            else
                rounds = n;
            if (configOption.isEmpty())
                configOption = name;
        } else if (name == QLatin1String("--preset")) {
            const auto v = value();
            if (!v)
                return fail(QStringLiteral("--preset mangler et navn"));
            const Preset* found = presetNamed(*v);
            if (!found)
                return fail(QStringLiteral("--preset: ") + quoted(*v) + QStringLiteral(" er ikke en av ")
                            + presetCommandNames(QStringLiteral(", ")));
            // Written straight into the options. A later --preset replaces an earlier one, and
            // explicit number options are applied over it after the loop.
            o.files = found->files;
            o.blocks = found->blocks;
            o.blockSize = found->blockSize;
            o.rounds = found->rounds;
            if (configOption.isEmpty())
                configOption = name;
        } else if (name == QLatin1String("--log")) {
            const auto v = value();
            // An empty name, as in "--log=", counts as missing.
            if (!v || v->isEmpty())
                return fail(QStringLiteral("--log mangler et filnavn"));
            o.logFile = *v;
        } else if (name == QLatin1String("--start-at")) {
            const auto v = value();
            if (!v)
                return fail(QStringLiteral("--start-at mangler en tid"));
            // A local time the clock skips or shows twice is named as such.
            if (const QString problem = localTimeProblem(wallTime(*v), QTimeZone::systemTimeZone());
                !problem.isEmpty())
                return fail(problem);
            // Reached only when the check above, made in the system time zone, found no skipped or
            // doubled local time. Without an offset, Qt reads the text as local time.
            o.startAt = isoTime(*v);
            if (!o.startAt.isValid())
                return fail(QStringLiteral("--start-at: ") + quoted(*v)
                            + QStringLiteral(" er ikke en ISO 8601-tid (for eksempel 2025-03-15T12:00:00+01:00)"));
        } else {
            bool known = true;
            bool given = false;
            if (name == QLatin1String("--no-read-back")) {
                // Goes through a local flag because this option clears readBack instead of setting
                // a field.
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
            // The message quotes the whole argument, including any "=value".
            if (!known)
                return fail(QStringLiteral("ukjent valg ") + quoted(p));
            if (!given)
                return fail(name + QStringLiteral(" tar ingen verdi"));
        }
    }

    // Help and version need nothing else.
    if (o.help || o.version)
        return out;

    // Only reached without help or version; those returned above, skipping every check below, even
    // the one for DIR.
    if (files)
        o.files = *files;
    if (blocks)
        o.blocks = *blocks;
    if (blockSize)
        o.blockSize = *blockSize;
    if (rounds)
        o.rounds = *rounds;
    // Refused even if the values match the sweep's. The message names the first configuration
    // option given, preset included.
    if (o.sweep && !configOption.isEmpty())
        return fail(QStringLiteral("--sweep velger selv filer, blokker, blokkstørrelse og runder; ") + configOption
                    + QStringLiteral(" kan ikke brukes sammen med den"));

    if (const QString e = verifyError(o); !e.isEmpty())
        return fail(e);

    // A single empty argument counts as no directory.
    if (dirs.isEmpty() || (dirs.size() == 1 && dirs.first().isEmpty()))
        return fail(QStringLiteral("mappen DIR mangler"));
    // Only the second name is quoted; any further ones go unmentioned.
    if (dirs.size() > 1)
        return fail(QStringLiteral("bare én mappe kan testes; ") + quoted(dirs[1]) + QStringLiteral(" er for mye"));
    o.dir = dirs.first();
    return out;
}

QString runnerUsageLine()
{
    // The preset list comes from the table, here "standard|stor|medium|sma|tele".
    return QStringLiteral("Bruk: lynmaler-run [--preset ") + presetCommandNames(QStringLiteral("|")) + QStringLiteral(
        "] [--files N] [--blocks N] [--block-size BYTES] "
        "[--rounds N] [--no-read-back] [--random-data] [--uncached] [--direct] [--verify] [--block-latency] [--sweep] [--streams N] [--json] [--clean-leftovers] [--own-folder] [--log FILE] "
        "[--start-at TIME] DIR");
}

QString runnerHelpText()
{
    // The preset names are taken from the table; the rest is fixed text.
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
        "  --clean-leftovers  slett først testfiler som en tidligere kjøring etterlot i DIR\n"
        "  --own-folder       bruk en egen mappe DIR/VERT-PID, som lages før og slettes etter kjøringen\n"
        "  --log FILE         legg resultatlinjen til loggfilen FILE (kan åpnes med «Åpne logg»)\n"
        "  --start-at TIME    vent til tiden TIME (ISO 8601, for eksempel 2025-03-15T12:00:00+01:00); uten\n"
        "                     tidssone lokal tid, og en lokal tid som klokken hopper over eller viser to\n"
        "                     ganger når den stilles om, avvises\n"
        "  --help             vis denne teksten\n"
        "  --version          vis versjonen\n"
        "\n"
        "Bare én kjøring om gangen kan bruke en mappe; en ny kjøring i en mappe som er i bruk, avvises.\n"
        "\n"
        "Avslutningsstatus: 0 fullført, 1 I/O-feil, 2 feil bruk, 128 + signalets nummer avbrutt (130 for Ctrl+C).\n");
}
