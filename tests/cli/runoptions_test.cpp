// SPDX-License-Identifier: MIT
// The command line of lynmaler-run: every option, the presets, numbers the
// run must limit itself, and the messages for what it cannot take.
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "cli/runoptions.h"
#include "support/testsupport.h"

namespace {

// Splits on spaces and drops empty pieces, so it can never produce an empty argument or one
// containing a blank; cases that need those build the list by hand.
QStringList split(const char* line) { return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts); }

// One accepted command line with the four block transfer numbers the parse must yield for it.
struct Accepted {
    const char* params;
    int32_t files, blocks, blockSize, rounds;
};

// Every row must parse, and the four counts must come out as listed; the directory is always the
// single positional argument.
TEST(RunOptions, ConfigurationFromPresetsAndNumbers)
{
    // The top of the int32 range, used to show that --blocks accepts its upper end exactly.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The first row gives the defaults with no options at all. The preset rows show that "små" and
    // "sma" give the same numbers and that "TELE" is taken in capitals. A number given explicitly
    // overrides the preset on either side of it, and of two --files the last one wins. "+4" reads
    // as 4.
    const Accepted cases[] = {
        // The window's fields at start.
        {"/tmp", 32, 512, 1024, 16},
        // The five preset buttons.
        {"--preset standard /tmp", 8, 1024, 4096, 16},
        {"--preset stor /tmp", 1, 512, 65536, 16},
        {"--preset medium /tmp", 32, 256, 4096, 16},
        {"--preset sma /tmp", 1024, 256, 128, 16},
        {"--preset små /tmp", 1024, 256, 128, 16},
        {"--preset TELE /tmp", 1, 256, 64, 16},
        // A number given wins over the preset, before or after it.
        {"--files 3 --preset stor /tmp", 3, 512, 65536, 16},
        {"--preset stor --rounds 2 /tmp", 1, 512, 65536, 2},
        {"--files=5 --blocks=6 --block-size=7 --rounds=8 /tmp", 5, 6, 7, 8},
        {"--files 1 --files 2 /tmp", 2, 512, 1024, 16},
        // More than 1024 files are passed on: the run brings them down as
        // it does the field's. The ends of the ranges are taken.
        {"--files 2000 --block-size 65536 /tmp", 2000, 512, 65536, 16},
        {"--files 1 --blocks 2147483647 --block-size 1 --rounds 1 /tmp", 1, kMax, 1, 1},
        {"--files +4 /tmp", 4, 512, 1024, 16},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.params);
        // ASSERT rather than EXPECT, so a refused row does not go on to compare fields of a failed
        // parse.
        const RunnerParse p = parseRunnerOptions(split(c.params));
        ASSERT_TRUE(p.ok()) << p.error.toStdString();
        EXPECT_EQ(p.options.files, c.files);
        EXPECT_EQ(p.options.blocks, c.blocks);
        EXPECT_EQ(p.options.blockSize, c.blockSize);
        EXPECT_EQ(p.options.rounds, c.rounds);
        EXPECT_EQ(p.options.dir, QStringLiteral("/tmp"));
    }
}

TEST(RunOptions, SwitchesLogAndFolder)
{
    // With no options, read-back is on, every other switch is off, there is no log, and the start
    // time is invalid, meaning no delayed start.
    RunnerParse p = parseRunnerOptions(split("/tmp"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(p.options.readBack);
    EXPECT_FALSE(p.options.runOptions.randomData || p.options.runOptions.uncached || p.options.sweep
                 || p.options.json || p.options.help || p.options.cleanLeftovers);
    EXPECT_TRUE(p.options.logFile.isEmpty());
    EXPECT_FALSE(p.options.startAt.isValid());

    // --sweep without --verify leaves verify off, while the same line with --verify in place of
    // --sweep turns it on.
    p = parseRunnerOptions(
        split("--no-read-back --random-data --uncached --sweep --json --log /var/log/x.LOG /mnt/nas"));
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    EXPECT_FALSE(p.options.runOptions.verify);
    p = parseRunnerOptions(
        split("--no-read-back --random-data --uncached --verify --json --log /var/log/x.LOG /mnt/nas"));
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    EXPECT_TRUE(p.options.runOptions.verify);
    // The --sweep line is parsed again so that the field checks below apply to it and not to the
    // --verify line.
    p = parseRunnerOptions(
        split("--no-read-back --random-data --uncached --sweep --json --log /var/log/x.LOG /mnt/nas"));
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    EXPECT_FALSE(p.options.readBack);
    EXPECT_TRUE(p.options.runOptions.randomData);
    EXPECT_TRUE(p.options.runOptions.uncached);
    EXPECT_TRUE(p.options.sweep);
    EXPECT_TRUE(p.options.json);
    EXPECT_EQ(p.options.logFile, QStringLiteral("/var/log/x.LOG"));
    EXPECT_EQ(p.options.dir, QStringLiteral("/mnt/nas"));
    EXPECT_TRUE(parseRunnerOptions(split("--clean-leftovers /mnt/nas")).options.cleanLeftovers);
    // --direct sets its own flag; --uncached alone does not imply it.
    EXPECT_TRUE(parseRunnerOptions(split("--direct /mnt/nas")).options.runOptions.direct);
    EXPECT_FALSE(parseRunnerOptions(split("--uncached /mnt/nas")).options.runOptions.direct);
    // A switch given with "=value" is refused, and the message names the switch.
    EXPECT_EQ(parseRunnerOptions(split("--clean-leftovers=yes /mnt/nas")).error,
              QStringLiteral("--clean-leftovers tar ingen verdi"));

    // After "--" a folder may start with a dash.
    p = parseRunnerOptions({QStringLiteral("--json"), QStringLiteral("--"), QStringLiteral("-dir")});
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(p.options.json);
    EXPECT_EQ(p.options.dir, QStringLiteral("-dir"));

    // Help and version need no folder.
    EXPECT_TRUE(parseRunnerOptions(split("--help")).options.help);
    EXPECT_TRUE(parseRunnerOptions(split("-h")).ok());
    EXPECT_TRUE(parseRunnerOptions(split("--version")).options.version);
}

TEST(RunOptions, StartTimes)
{
    // An input text and the instant it must denote.
    struct Case {
        const char* text;
        QDateTime expected;
    };
    const QDate day(2025, 3, 15);
    // An offset or Z converts to UTC: "12:00+01:00" is 11:00 UTC, and "12:00:00.250-02:30" is
    // 14:30:00.250 UTC, milliseconds kept. Without an offset the text is local time, and a space
    // instead of "T" without seconds is also taken.
    const Case cases[] = {
        {"2025-03-15T12:00:00+01:00", QDateTime(day, QTime(11, 0), QTimeZone::utc())},
        {"2025-03-15T12:00:00Z", QDateTime(day, QTime(12, 0), QTimeZone::utc())},
        {"2025-03-15T12:00:00.250-02:30", QDateTime(day, QTime(14, 30, 0, 250), QTimeZone::utc())},
        // Without an offset: the local time.
        {"2025-03-15T12:00:00", QDateTime(day, QTime(12, 0))},
        {"2025-03-15 12:00", QDateTime(day, QTime(12, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RunnerParse p = parseRunnerOptions({QStringLiteral("--start-at"), QString::fromUtf8(c.text),
                                                  QStringLiteral("/tmp")});
        ASSERT_TRUE(p.ok()) << p.error.toStdString();
        // Milliseconds since the epoch are compared, so only the instant matters, not which zone
        // the QDateTime carries.
        EXPECT_EQ(p.options.startAt.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
    }
}

// The process's local time zone set to `zone` for one test, and put back.
class LocalZoneScope {
public:
    // Keeps the previous TZ, if any, then overwrites it; tzset makes the C library reread it
    // before the parse converts local times.
    explicit LocalZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts the saved TZ back, or removes TZ when none was set before, and calls tzset again so
    // later tests see the original zone.
    ~LocalZoneScope()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Not copyable, so the restore in the destructor runs exactly once.
    LocalZoneScope(const LocalZoneScope&) = delete;
    LocalZoneScope& operator=(const LocalZoneScope&) = delete;

private:
    // Empty when TZ was unset at construction.
    std::optional<std::string> old_;
};

TEST(RunOptions, LocalStartTimesTheClockSkipsOrShowsTwiceAreNamed)
{
    const LocalZoneScope oslo("Europe/Oslo");
    // Stops the test if Qt did not pick up the zone, since every expectation below depends on the
    // Oslo change hours.
    ASSERT_EQ(QTimeZone::systemTimeZone().id(), QByteArray("Europe/Oslo"));
    struct Case {
        const char* text;
        // The exact message, or empty when the text must be taken at `expected`.
        const char* error;  // empty: taken, at `expected`
        QDateTime expected;
    };
    const QTimeZone utc = QTimeZone::utc();
    // Local times in the hour skipped in spring are refused, with a suggestion of the first valid
    // time and the winter offset; "02:00" is echoed with seconds added. Times in the autumn hour
    // that occurs twice are refused, offering +02:00 for the first occurrence and +01:00 for the
    // second, milliseconds kept. Around the changes the offset follows the clock: 01:59:59 before
    // spring is +01 (00:59:59 UTC), 03:00 after it is +02 (01:00 UTC), and 03:00 after autumn is
    // +01 (02:00 UTC). With an explicit offset, even a skipped or doubled time is taken.
    const Case cases[] = {
        // The hour the clocks are put forward in spring: not on the clock.
        {"2026-03-29T02:30:00",
         "--start-at 2026-03-29T02:30:00: klokkeslettet finnes ikke i den lokale tidssonen (sommertid); bruk for "
         "eksempel 2026-03-29T03:00:00 eller oppgi tidssonen (+01:00)",
         {}},
        {"2026-03-29 02:00",
         "--start-at 2026-03-29T02:00:00: klokkeslettet finnes ikke i den lokale tidssonen (sommertid); bruk for "
         "eksempel 2026-03-29T03:00:00 eller oppgi tidssonen (+01:00)",
         {}},
        // The hour they are put back in autumn: on the clock twice.
        {"2026-10-25T02:30:00",
         "--start-at 2026-10-25T02:30:00: klokkeslettet finnes to ganger i den lokale tidssonen (sommertiden "
         "slutter); oppgi tidssonen, 2026-10-25T02:30:00+02:00 for det første eller 2026-10-25T02:30:00+01:00 for "
         "det andre",
         {}},
        {"2026-10-25T02:00:00.500",
         "--start-at 2026-10-25T02:00:00.500: klokkeslettet finnes to ganger i den lokale tidssonen (sommertiden "
         "slutter); oppgi tidssonen, 2026-10-25T02:00:00.500+02:00 for det første eller "
         "2026-10-25T02:00:00.500+01:00 for det andre",
         {}},
        // Either side of the changes, and with an offset, as before.
        {"2026-03-29T01:59:59", "", QDateTime(QDate(2026, 3, 29), QTime(0, 59, 59), utc)},
        {"2026-03-29T03:00:00", "", QDateTime(QDate(2026, 3, 29), QTime(1, 0), utc)},
        {"2026-10-25T03:00:00", "", QDateTime(QDate(2026, 10, 25), QTime(2, 0), utc)},
        {"2026-07-01T12:00:00", "", QDateTime(QDate(2026, 7, 1), QTime(10, 0), utc)},
        {"2026-03-29T02:30:00+01:00", "", QDateTime(QDate(2026, 3, 29), QTime(1, 30), utc)},
        {"2026-10-25T02:30:00+01:00", "", QDateTime(QDate(2026, 10, 25), QTime(1, 30), utc)},
        {"2026-10-25T02:30:00Z", "", QDateTime(QDate(2026, 10, 25), QTime(2, 30), utc)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RunnerParse p = parseRunnerOptions({QStringLiteral("--start-at"), QString::fromUtf8(c.text),
                                                  QStringLiteral("/tmp")});
        // The error is compared exactly, the empty string included, so any change to these
        // messages fails here.
        EXPECT_EQ(p.error, QString::fromUtf8(c.error));
        // Only accepted rows have an instant to check.
        if (p.ok()) {
            EXPECT_EQ(p.options.startAt.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
        }
    }
}

// "Tilfeldig tilgang": every setting, its defaults, and the block transfer
// run untouched without --pattern.
TEST(RunOptions, AccessPatternSettings)
{
    // The parsed access settings expected for one command line; ops 0 means none was given.
    struct Case {
        const char* params;
        const char* pattern;
        int64_t fileBytes;
        int32_t blockBytes, readPercent, threads, depth;
        double duration;
        int64_t ops;
        uint64_t seed;
        bool direct;
    };
    // The first row gives the defaults: a 1 GiB file, 4096-byte blocks, all reads, one thread,
    // depth 1, 10 seconds, seed 1. Sizes take suffixes ("256M" is 256 << 20, "4G" is 4 << 30,
    // "64KiB" is 65536) or plain bytes. The duration accepts a decimal comma ("1,5" is 1.5).
    // --size may come before --pattern. A seed larger than 32 bits is kept whole.
    const Case cases[] = {
        {"--pattern random /tmp", "random", int64_t{1} << 30, 4096, 100, 1, 1, 10, 0, 1, false},
        {"--pattern random --size 256M --block-size 8192 --read-percent 70 --threads 8 --queue-depth 32 "
         "--duration 2.5 --seed 42 --direct /tmp",
         "random", int64_t{256} << 20, 8192, 70, 8, 32, 2.5, 0, 42, true},
        {"--pattern=sequential --block-size=1048576 --queue-depth=8 --ops=500 --size=4G /tmp", "sequential",
         int64_t{4} << 30, 1048576, 100, 1, 8, 10, 500, 1, false},
        {"--size 12345 --pattern random --read-percent 0 --threads 64 --queue-depth 256 --duration 1,5 /tmp", "random",
         12345, 4096, 0, 64, 256, 1.5, 0, 1, false},
        {"--pattern random --size 64KiB --block-size 512 --seed 9007199254740992 /tmp", "random", 65536, 512, 100, 1, 1,
         10, 0, 9007199254740992ULL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const RunnerParse p = parseRunnerOptions(split(c.params));
        ASSERT_TRUE(p.ok()) << p.error.toStdString();
        const AccessOptions& a = p.options.access;
        EXPECT_EQ(p.options.pattern, QString::fromUtf8(c.pattern));
        // The sequential flag follows the pattern name; it is never set separately.
        EXPECT_EQ(a.sequential, p.options.pattern == QLatin1String("sequential"));
        EXPECT_EQ(a.fileBytes, c.fileBytes);
        EXPECT_EQ(a.blockBytes, c.blockBytes);
        EXPECT_EQ(a.readPercent, c.readPercent);
        EXPECT_EQ(a.threads, c.threads);
        EXPECT_EQ(a.queueDepth, c.depth);
        EXPECT_DOUBLE_EQ(a.durationSeconds, c.duration);
        EXPECT_EQ(a.ops, c.ops);
        EXPECT_EQ(a.seed, c.seed);
        EXPECT_EQ(a.direct, c.direct);
        EXPECT_EQ(p.options.dir, QStringLiteral("/tmp"));
    }
    // Without --pattern, --block-size and --direct go to the block transfer run and the pattern
    // stays empty.
    const RunnerParse plain = parseRunnerOptions(split("--block-size 4096 --direct /tmp"));
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(plain.options.pattern.isEmpty());
    EXPECT_EQ(plain.options.blockSize, 4096);
    EXPECT_TRUE(runnerHelpText().contains(QStringLiteral("  --pattern NAVN ")));
    EXPECT_TRUE(runnerHelpText().contains(QStringLiteral("[--duration SECONDS | --ops N]")));
}

TEST(RunOptions, PresetNamesInTheUsageHelpAndMessage)
{
    EXPECT_TRUE(runnerUsageLine().startsWith(
        QStringLiteral("Bruk: lynmaler-run [--preset standard|stor|medium|sma|tele] [--files N] ")));
    EXPECT_TRUE(runnerHelpText().contains(
        QStringLiteral("\n  --preset NAVN      oppsett som knappene på fanen «Manuell»: standard, stor, medium, sma, tele\n"
                       "  --files N ")));
    // An unknown preset is refused with the value in guillemets and the full list of names.
    EXPECT_EQ(parseRunnerOptions(split("--preset Små2 /tmp")).error,
              QStringLiteral("--preset: «Små2» er ikke en av standard, stor, medium, sma, tele"));
}

// A value the run brings into its limits is said in one line that names
// the option, the value given and the value used; values used as given,
// and those the sweep chooses itself, are not.
TEST(RunOptions, ValuesTheRunCutsAreNamed)
{
    struct Case {
        const char* params;
        // The warning lines cutValueWarnings must return, in order; empty when nothing is cut.
        QStringList said;
    };
    // --files above 1024 is cut to 1024. --streams above the file count is cut to the file count.
    // With 5000 files and 64 streams only the files warning appears, because 64 streams fit in the
    // 1024 files used. Under --sweep the streams are not warned about. --size is rounded down to
    // whole blocks: 10000 over 4096 is 2 blocks, so 8192; 1048576 over 3000 is 349 blocks, so
    // 1047000.
    const Case cases[] = {
        {"--files 2000 /tmp", {"Advarsel: --files 2000 er over grensen på 1024; kjøringen bruker 1024"}},
        {"--files 1024 --streams 64 /tmp", {}},
        {"--files 4 --streams 8 /tmp", {"Advarsel: --streams 8 er flere enn filene; kjøringen bruker 4"}},
        {"--files 5000 --streams 64 /tmp", {"Advarsel: --files 5000 er over grensen på 1024; kjøringen bruker 1024"}},
        {"--sweep --streams 8 /tmp", {}},
        {"--pattern random --size 10000 /tmp",
         {"Advarsel: --size 10000 er ikke et helt antall blokker på 4096 byte; kjøringen bruker 8192"}},
        {"--pattern random --size 1M --block-size 3000 /tmp",
         {"Advarsel: --size 1048576 er ikke et helt antall blokker på 3000 byte; kjøringen bruker 1047000"}},
        {"--pattern random --size 1M /tmp", {}},
        {"/tmp", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const RunnerParse p = parseRunnerOptions(split(c.params));
        ASSERT_TRUE(p.ok()) << p.error.toStdString();
        // The parse itself accepts these values; the warnings are computed from the parsed options
        // afterwards.
        EXPECT_EQ(cutValueWarnings(p.options), c.said);
    }
}

// lynmaler-mpi's synopsis names each option it takes and none it refuses:
// every option of lynmaler-run's synopsis is either in it and taken, or
// left out of it and refused.
TEST(RunOptions, TheMpiUsageNamesOnlyWhatItTakes)
{
    EXPECT_TRUE(mpiUsageLine().startsWith(QStringLiteral("Bruk: lynmaler-mpi [--preset standard|")));
    EXPECT_TRUE(mpiUsageLine().endsWith(QStringLiteral(" DIR")));
    // Captures each bracketed option and its value word, letters and bars only, so "[--preset
    // standard|stor|…]" yields the whole name list as its value and "[--files N]" yields "N".
    static const QRegularExpression option(QStringLiteral("\\[(--[a-z-]+)( ([A-Za-z|]+))?\\]"));
    auto options = [](const QString& line) {
        QList<std::pair<QString, QString>> out;
        for (auto it = option.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append({m.captured(1), m.captured(3)});
        }
        return out;
    };
    const auto mpi = options(mpiUsageLine());
    const auto all = options(runnerUsageLine());
    // Guards against the pattern silently matching too few of lynmaler-run's options.
    ASSERT_GE(all.size(), 15);
    // A value each option takes.
    const std::map<QString, QString> values{{"--preset", "stor"},    {"--files", "4"},        {"--blocks", "4"},
                                            {"--block-size", "4096"}, {"--rounds", "2"},      {"--streams", "2"},
                                            {"--log", "x.log"},       {"--start-at", "2030-01-01T00:00:00Z"},
                                            {"--format", "csv"}};
    int taken = 0;
    for (const auto& [name, value] : all) {
        SCOPED_TRACE(name.toStdString());
        QStringList params{name};
        if (!value.isEmpty())
            params << values.at(name);
        const RunnerParse p = parseRunnerOptions(params << QStringLiteral("/tmp"));
        ASSERT_TRUE(p.ok()) << p.error.toStdString();
        // Counts as listed only when lynmaler-mpi shows the option with the same value text.
        const bool listed = std::find(mpi.begin(), mpi.end(), std::pair{name, value}) != mpi.end();
        // An empty refusal means lynmaler-mpi accepts the parsed options, which must hold exactly
        // for the options its usage line lists.
        EXPECT_EQ(mpiRefusal(p.options).isEmpty(), listed) << mpiRefusal(p.options).toStdString();
        taken += listed ? 1 : 0;
    }
    // Each option in lynmaler-mpi's usage line must also appear in lynmaler-run's usage line.
    EXPECT_EQ(taken, mpi.size());
    for (const char* refused : {"--sweep", "--start-at", "--log", "--own-folder", "--pattern"})
        EXPECT_FALSE(mpiUsageLine().contains(QLatin1String(refused))) << refused;
    EXPECT_EQ(mpiRefusal(parseRunnerOptions(split("--pattern random /tmp")).options),
              QStringLiteral("--pattern kan ikke brukes med lynmaler-mpi"));
}

// --format takes a writer's name; --json is --format json, either way.
TEST(RunOptions, FormatNamesAWriter)
{
    // --json and --format json both yield format "json" with the json flag set, and may be given
    // together; any other format leaves the flag off. No option leaves the format empty.
    const struct {
        const char* params;
        const char* format;
        bool json;
    } cases[] = {
        {"/tmp", "", false},
        {"--json /tmp", "json", true},
        {"--format json /tmp", "json", true},
        {"--format=json --json /tmp", "json", true},
        {"--format csv /tmp", "csv", false},
        {"--format spreadsheet-csv --pattern random /tmp", "spreadsheet-csv", false},
        {"--format text /tmp", "text", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const RunnerParse p = parseRunnerOptions(split(c.params));
        ASSERT_TRUE(p.ok()) << p.error.toStdString();
        EXPECT_EQ(p.options.format, QString::fromUtf8(c.format));
        EXPECT_EQ(p.options.json, c.json);
    }
    EXPECT_TRUE(runnerHelpText().contains(
        QStringLiteral("  --format NAME      resultatet på standard ut i formatet NAME: csv, json, spreadsheet-csv, "
                       "jsonl, tsv, text\n")));
    // lynmaler-mpi accepts json output but refuses tsv.
    EXPECT_TRUE(mpiRefusal(parseRunnerOptions(split("--format json /tmp")).options).isEmpty());
    EXPECT_EQ(mpiRefusal(parseRunnerOptions(split("--format tsv /tmp")).options),
              QStringLiteral("--format kan ikke brukes med lynmaler-mpi"));
}

TEST(RunOptions, UsageErrorsNameTheOption)
{
    // A command line that must be refused, and a piece of text its message must contain.
    struct Refused {
        QStringList params;
        const char* named;  // what the message must contain
    };
    const QString dir = QStringLiteral("/tmp");
    // Block counts and sizes take only plain decimal integers, so "1.5", "64K", "0x10" and an
    // empty value are refused. An option at the end with no value is named. Under --sweep an
    // explicit block size or preset is refused. --verify needs blocks of at least 32 bytes, in
    // either order. A missing directory names DIR, and a second positional is named. Numbers
    // beyond int32 give the range message, not a parse error. Access options without --pattern are
    // refused, and block transfer options with it are refused. Under --pattern the block size goes
    // up to 67108864, and --size must be at least one block, so 1000 is refused against the 4096
    // default.
    const Refused cases[] = {
        {{"--files", "abc", dir}, "--files"},
        {{"--blocks", "1.5", dir}, "--blocks"},
        {{"--block-size", "64K", dir}, "--block-size"},
        {{"--rounds", "", dir}, "--rounds"},
        {{"--rounds=0x10", dir}, "--rounds"},
        {{dir, "--files"}, "--files"},
        {{"--preset", "huge", dir}, "huge"},
        {{dir, "--preset"}, "--preset"},
        {{"--start-at", "tomorrow", dir}, "--start-at"},
        {{"--start-at", "2025-13-40T25:00:00", dir}, "--start-at"},
        {{dir, "--log"}, "--log"},
        {{"--json=yes", dir}, "--json"},
        {{"--bogus", dir}, "--bogus"},
        {{"-x", dir}, "-x"},
        {{"--sweep", "--block-size", "512", dir}, "--block-size"},
        {{"--preset", "stor", "--sweep", dir}, "--preset"},
        // The check needs room for its header in every block.
        {{"--verify", "--block-size", "16", dir}, "den minste blokkstørrelsen er 32 byte"},
        {{"--block-size=31", "--verify", dir}, "Blokkstørrelsen 31 byte er for liten"},
        {{"--verify", "--sweep", dir}, "--sweep"},
        {{"--verify=yes", dir}, "--verify"},
        {{"--format", "CSV", dir}, "--format: «CSV» er ikke en av csv, json, spreadsheet-csv, jsonl, tsv, text"},
        {{dir, "--format"}, "--format mangler et navn"},
        {{"--format=", dir}, "--format: «» er ikke en av csv, json"},
        {{"--json", "--format", "csv", dir}, "--json og --format csv kan ikke brukes sammen"},
        {{"--json"}, "DIR"},
        {{""}, "DIR"},
        {{dir, "/var"}, "/var"},
        // Out of range: named with the range it must be in.
        {{"--files", "-5", dir}, "--files: «-5» er utenfor området 1–2147483647"},
        {{"--files", "0", dir}, "--files: «0» er utenfor området 1–2147483647"},
        {{"--blocks", "0", dir}, "--blocks"},
        {{"--rounds", "99999999999", dir}, "--rounds: «99999999999» er utenfor området 1–2147483647"},
        {{"--blocks=99999999999999999999", dir}, "--blocks"},
        {{"--block-size", "0", dir}, "--block-size: «0» er utenfor området 1–65536"},
        {{"--block-size", "65537", dir}, "--block-size: «65537» er utenfor området 1–65536"},
        // "Tilfeldig tilgang": its options only with --pattern, and in their ranges.
        {{"--pattern", "zigzag", dir}, "--pattern: «zigzag» er ikke random eller sequential"},
        {{dir, "--pattern"}, "--pattern mangler"},
        {{"--threads", "4", dir}, "--threads brukes bare med --pattern random eller --pattern sequential"},
        {{"--duration", "5", dir}, "--duration brukes bare med --pattern"},
        {{"--pattern", "random", "--threads", "0", dir}, "--threads: «0» er utenfor området 1–64"},
        {{"--pattern", "random", "--threads", "65", dir}, "--threads: «65» er utenfor området 1–64"},
        {{"--pattern", "random", "--queue-depth", "257", dir}, "--queue-depth: «257» er utenfor området 1–256"},
        {{"--pattern", "random", "--read-percent", "101", dir}, "--read-percent: «101» er utenfor området 0–100"},
        {{"--pattern", "random", "--read-percent", "-1", dir}, "--read-percent: «-1» er utenfor området 0–100"},
        {{"--pattern", "random", "--seed", "x", dir}, "--seed: «x» er ikke et heltall"},
        {{"--pattern", "random", "--ops", "0", dir}, "--ops: «0» er utenfor området"},
        {{"--pattern", "random", "--size", "1Q", dir}, "--size: «1Q» er ikke et antall byte"},
        {{"--pattern", "random", "--size", "1000", dir}, "--size: 1000 byte er mindre enn blokkstørrelsen på 4096 byte"},
        {{"--pattern", "random", "--duration", "0", dir}, "--duration: «0» er utenfor området"},
        {{"--pattern", "random", "--duration", "ti", dir}, "--duration: «ti» er ikke et antall sekunder"},
        {{"--pattern", "random", "--duration", "5", "--ops", "10", dir}, "--duration og --ops kan ikke brukes sammen"},
        {{"--pattern", "random", "--block-size", "0", dir}, "--block-size: «0» er utenfor området 1–67108864"},
        {{"--pattern", "random", "--files", "3", dir}, "--files kan ikke brukes sammen med --pattern"},
        {{"--verify", "--pattern", "random", dir}, "--verify kan ikke brukes sammen med --pattern"},
        {{"--pattern", "random", "--log", "x.log", dir}, "--log kan ikke brukes sammen med --pattern"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.params.join(u' ').toStdString());
        const RunnerParse p = parseRunnerOptions(c.params);
        // Every row must be refused; only part of the message is matched, so its wording may grow.
        ASSERT_FALSE(p.ok());
        EXPECT_TRUE(p.error.contains(QString::fromUtf8(c.named))) << p.error.toStdString();
    }
}

}  // namespace
