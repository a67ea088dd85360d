// SPDX-License-Identifier: MIT
#include "main/runoptions.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

#include "engine/blockcheck.h"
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
NumberRange rangeOf(const QString& option)
{
    if (option == QLatin1String("--block-size"))
        return {1, 65536};
    return {1, std::numeric_limits<int32_t>::max()};
}

// An ISO 8601 date and time, with or without an offset (local time without
// one); a blank in place of the "T" is taken as well.
QDateTime isoTime(const QString& text)
{
    QString t = text.trimmed();
    static const QRegularExpression blank(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d)"));
    t.replace(blank, QStringLiteral("\\1T\\2"));
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

QString quoted(const QString& s) { return QStringLiteral("«") + s + QStringLiteral("»"); }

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
    std::optional<int32_t> files, blocks, blockSize, rounds;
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
            || name == QLatin1String("--block-size") || name == QLatin1String("--rounds")) {
            const auto v = value();
            if (!v)
                return fail(name + QStringLiteral(" mangler et tall"));
            const auto whole = wholeNumber(*v);
            if (!whole)
                return fail(name + QStringLiteral(": ") + quoted(*v) + QStringLiteral(" er ikke et heltall"));
            const NumberRange range = rangeOf(name);
            if (*whole < range.low || *whole > range.high)
                return fail(name + QStringLiteral(": ") + quoted(*v) + QStringLiteral(" er utenfor området %1–%2")
                                                                           .arg(range.low)
                                                                           .arg(range.high));
            const auto n = static_cast<int32_t>(*whole);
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
        } else if (name == QLatin1String("--start-at")) {
            const auto v = value();
            if (!v)
                return fail(QStringLiteral("--start-at mangler en tid"));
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
        }
    }

    // Help and version need nothing else.
    if (o.help || o.version)
        return out;

    if (files)
        o.files = *files;
    if (blocks)
        o.blocks = *blocks;
    if (blockSize)
        o.blockSize = *blockSize;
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

QString runnerUsageLine()
{
    return QStringLiteral("Bruk: lynmaler-run [--preset ") + presetCommandNames(QStringLiteral("|")) + QStringLiteral(
        "] [--files N] [--blocks N] [--block-size BYTES] "
        "[--rounds N] [--no-read-back] [--random-data] [--uncached] [--direct] [--verify] [--block-latency] [--sweep] [--json] [--clean-leftovers] [--log FILE] "
        "[--start-at TIME] DIR");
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
        "  --sweep            blokktest: de tolv blokkstørrelsene 16 til 32768 byte\n"
        "  --json             ett JSON-objekt per kjøring på standard ut, ellers ingenting\n"
        "  --clean-leftovers  slett først testfiler som en tidligere kjøring etterlot i DIR\n"
        "  --log FILE         legg resultatlinjen til loggfilen FILE (kan åpnes med «Åpne logg»)\n"
        "  --start-at TIME    vent til tiden TIME (ISO 8601, for eksempel 2025-03-15T12:00:00+01:00)\n"
        "  --help             vis denne teksten\n"
        "  --version          vis versjonen\n"
        "\n"
        "Avslutningsstatus: 0 fullført, 1 I/O-feil, 2 feil bruk, 128 + signalets nummer avbrutt (130 for Ctrl+C).\n");
}
