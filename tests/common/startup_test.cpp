// SPDX-License-Identifier: MIT
#include "commonfixture.h"

#include <QLocale>

#include "platform/regional.h"

namespace {

// One parse case: the arguments, and the debug, install, ip and user values ParseCommandLine must
// give for them.
struct ArgsCase {
    const char* name;
    QStringList args;
    bool debug, install;
    QString ip, user;
};

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, Parse)
{
    const CommandLineOptions o = ParseCommandLine(GetParam().args);
    EXPECT_EQ(o.debug, GetParam().debug);
    EXPECT_EQ(o.install, GetParam().install);
    EXPECT_EQ(o.ip, GetParam().ip);
    EXPECT_EQ(o.user, GetParam().user);
}

// Option names are matched case-sensitively, so case_counts sets nothing, and -install also sets
// debug. A value option takes the next argument whatever it looks like, yet that argument is still
// checked as an option: in ip_then_debug, "--debug" becomes the ip and also sets debug. An option
// with no argument after it leaves the earlier value, so last_without_value keeps "ola" and
// ip_last gives "".
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(ArgsCase{"none", {}, false, false, "", ""},
                      ArgsCase{"debug", {"--debug"}, true, false, "", ""},
                      ArgsCase{"case_counts", {"--DEBUG", "-Install"}, false, false, "", ""},
                      ArgsCase{"install", {"-install"}, true, true, "", ""},
                      ArgsCase{"ip_then_debug", {"-ip", "--debug"}, true, false, "--debug", ""},
                      ArgsCase{"user_and_ip", {"--user", "ola", "-ip", "10.1.1.1", "x"}, false, false, "10.1.1.1", "ola"},
                      ArgsCase{"last_without_value", {"--user", "ola", "--user"}, false, false, "", "ola"},
                      ArgsCase{"ip_last", {"-ip"}, false, false, "", ""}),
    [](const ::testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

class Startup : public CommonTest {
protected:
    // Startup is followed by shutdown, then the settings, log and system-query state is reset, so
    // a second run() in the same test starts like a new program.
    void run(const QStringList& args = {})
    {
        ApplicationStartup(args);
        ApplicationShutdown();
        resetSettingsForTests();
        resetProgramLogForTests();
        resetSystemQueriesForTests();
    }
    // Parses a settings file into an IniDocument; an empty path means the default settingsPath().
    IniDocument settings(const QString& path = {}) const
    {
        IniDocument d;
        d.parse(readFile(path.isEmpty() ? settingsPath() : path));
        return d;
    }
    QString logPath() const
    {
        return appdata + "/Norvalde/log/" + QFileInfo(ProgramFilePath()).completeBaseName() + ".log";
    }
    // Blank lines are dropped, and the first two space-separated fields (the date and time stamp)
    // are cut off, so a line "D T BRUKER: OLA" yields "BRUKER: OLA".
    QStringList logFileTexts() const
    {
        QStringList out;
        for (const QByteArray& l : readFile(logPath()).split('\n'))
            if (!l.trimmed().isEmpty())
                out << QString::fromLatin1(l.trimmed()).section(' ', 2);
        return out;
    }
    void settingsText(const QByteArray& standard)
    {
        writeFile(settingsPath(), "[STANDARD]\n" + standard);
    }
};

TEST_F(Startup, FirstRunMakesTreeStampsAndLeavesEmptyLog)
{
    run();
    for (const QString& n : FolderTreeNames())
        EXPECT_TRUE(QFileInfo(appdata + "/Norvalde/" + n).isDir()) << n.toStdString();
    // INI_SELF holds five stamps, each with a CREATED_ and a MODIFIED_ key; the next test lists
    // them as TIME, NAME, PROGRAM, USER and INIVERSION. The log file exists but is empty, since
    // logging is off by default.
    const IniDocument d = settings();
    int created = 0, modified = 0;
    for (const auto& s : d.sections())
        if (s.name == "INI_SELF")
            for (const auto& e : s.entries) {
                created += e.key.startsWith("CREATED_");
                modified += e.key.startsWith("MODIFIED_");
            }
    EXPECT_EQ(created, 5);
    EXPECT_EQ(modified, 5);
    EXPECT_EQ(d.read("INI_SELF", "CREATED_INIVERSION"), "5.36");
    EXPECT_EQ(d.read("INI_SELF", "CREATED_NAME"), settingsPath());
    EXPECT_EQ(d.read("INI_SELF", "CREATED_USER"), "OLA");
    EXPECT_EQ(d.read("INI_SELF", "CREATED_TIME"), "15.03.2023 12:00:00");
    EXPECT_EQ(d.read("INI_SELF", "MODIFIED_PROGRAM"), ProgramFilePath());
    EXPECT_EQ(d.read("FOLDERS", "etc_folder"), appdata + "/Norvalde/etc/");
    EXPECT_EQ(d.read("FOLDERS", "log_folder"), appdata + "/Norvalde/log/");
    EXPECT_TRUE(QFileInfo::exists(logPath()));
    EXPECT_EQ(readFile(logPath()), "");
}

TEST_F(Startup, SecondRunChangesOnlyModifiedKeys)
{
    run();
    const IniDocument first = settings();
    // The fake wall clock counts in days, so adding 1.5 moves the first run's noon stamp to
    // midnight a day and a half later. run() resets the cached user name, so the new USERNAME is
    // read and upper-cased.
    fakeClock.wall += 1.5L;
    qputenv("USERNAME", "kari");
    run();
    const IniDocument second = settings();
    for (const QString k : {"TIME", "NAME", "PROGRAM", "USER", "INIVERSION"})
        EXPECT_EQ(second.read("INI_SELF", "CREATED_" + k), first.read("INI_SELF", "CREATED_" + k));
    EXPECT_EQ(second.read("INI_SELF", "MODIFIED_TIME"), "17.03.2023 00:00:00");
    EXPECT_EQ(second.read("INI_SELF", "MODIFIED_USER"), "KARI");
    EXPECT_EQ(second.read("INI_SELF", "CREATED_USER"), "OLA");
}

TEST_F(Startup, NumbersFollowTheUsersLocaleFromThen)
{
    run();
    // After startup, the default QLocale is the user's locale.
    EXPECT_EQ(QLocale(), platform::userLocale());
    // A system locale of C gives Norwegian numbers.
    if (QLocale::system().language() == QLocale::C) {
        EXPECT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
        EXPECT_EQ(QLocale().language(), QLocale::NorwegianBokmal);
    }
}

TEST_F(Startup, SettingsFileInCurrentFolderWins)
{
    // A norvalde.ini in the current folder is used instead of the one under application data, and
    // SettingsFolder becomes that folder.
    writeFile("norvalde.ini", "[STANDARD]\n");
    ApplicationStartup({});
    const QString here = QDir::currentPath() + "/";
    EXPECT_EQ(SettingsFilePath(), here + "norvalde.ini");
    EXPECT_EQ(SettingsFolder(), here);
    ApplicationShutdown();
    // The tree was built (first run), so "etc" now names the application-data one.
    EXPECT_EQ(settings(here + "norvalde.ini").read("FOLDERS", "etc_folder"), appdata + "/Norvalde/etc/");
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));

    QDir().mkpath(appdata + "/Norvalde/data");  // tree exists: no rebuild
    resetSettingsForTests();
    resetProgramLogForTests();
    ApplicationStartup({});
    ApplicationShutdown();
    EXPECT_EQ(settings(here + "norvalde.ini").read("FOLDERS", "etc_folder"), here);
}

TEST_F(Startup, DebugLogsStartLinesLoginAndSummary)
{
    systemQueries();
    // With --debug the log gets the start, settings-file, user and login lines. The -ip value
    // appears in the LOGIN line, and the empty computer name and domain leave "node: ." there.
    run({"--debug", "-ip", "10.2.3.4"});
    const QStringList t = logFileTexts();
    ASSERT_GE(t.size(), 6);
    EXPECT_TRUE(t.contains("START: " + ProgramFilePath()));
    EXPECT_TRUE(t.contains("INIFIL: " + settingsPath()));
    EXPECT_TRUE(t.contains("BRUKER: OLA"));
    EXPECT_TRUE(t.contains("LOGIN: ola  node: . IP:10.2.3.4"));
    // The line before the last reports the settings file being written, and the last line gives
    // the error and warning counts.
    EXPECT_EQ(t[t.size() - 2], "Oppdaterer " + settingsPath());
    // The settings folder "etc" was made before the tree: its mkdirsafe is the one error.
    EXPECT_EQ(t.filter("FEIL: "), QStringList{"FEIL: [mkdirsafe:183] kan ikke opprette mappen " + appdata + "/Norvalde/etc"});
    EXPECT_EQ(t.last(), "AVSLUTTER PROGRAM. 1 feilmeldinger og 0 advarsler");
}

// One row: the STANDARD section text, and whether the start lines, the LOGIN line and the closing
// summary are expected.
struct SwitchCase {
    const char* name;
    QByteArray standard;
    bool startLines, loginLine, summary;
};

class LogSwitches : public Startup, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LogSwitches, FromSettings)
{
    // An existing data folder marks the tree as built, so no first-run build adds lines or errors.
    QDir().mkpath(appdata + "/Norvalde/data");
    settingsText(GetParam().standard);
    run();
    const QStringList t = logFileTexts();
    EXPECT_EQ(t.contains("BRUKER: OLA"), GetParam().startLines);
    EXPECT_EQ(!t.filter("LOGIN: ").isEmpty(), GetParam().loginLine);
    EXPECT_EQ(!t.filter("AVSLUTTER PROGRAM. ").isEmpty(), GetParam().summary);
}

// LogToFile alone gives only the start lines, and VerboseLogging has an effect only together with
// it. Key names are matched without regard to case.
INSTANTIATE_TEST_SUITE_P(Cases, LogSwitches,
                         ::testing::Values(SwitchCase{"verbose_alone_logs_nothing", "VerboseLogging=1\n", false, false, false},
                                           SwitchCase{"log_to_file_only", "LogToFile=1\n", true, false, false},
                                           SwitchCase{"both", "logtofile=1\nVerboseLogging=1\n", true, true, true}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(Startup, ReadOnlySettingsKeepContentsAndCountOneMoreWarning)
{
    QDir().mkpath(appdata + "/Norvalde/data");
    settingsText("LogToFile=1\nVerboseLogging=1\n");
    run();  // writable: the file gains its stamps and folder keys
    const QByteArray before = readFile(settingsPath());
    makeReadOnly(settingsPath());
    // Removing the log leaves only the second run's lines. Moving the clock on by one would make
    // any rewritten stamp differ, so equal bytes show the file was not written.
    QFile::remove(logPath());
    fakeClock.wall += 1;
    run();
    EXPECT_EQ(readFile(settingsPath()), before);
    const QStringList t = logFileTexts();
    ASSERT_GE(t.size(), 2);
    EXPECT_EQ(t[t.size() - 2], "ADVARSEL: " + settingsPath() + " er skrivebeskyttet og vil ikke bli lagret.");
    EXPECT_EQ(t.last(), "AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler");
}

TEST_F(Startup, LogOffKeepsEarlierLogFileUnchanged)
{
    QDir().mkpath(appdata + "/Norvalde/log");
    writeFile(logPath(), "01.01.2020 10:00:00 earlier\r\n");
    // With no switches set, the run leaves the earlier log byte for byte as it was.
    run();
    EXPECT_EQ(readFile(logPath()), "01.01.2020 10:00:00 earlier\r\n");
}

TEST_F(Startup, ClearLogAndTemporaryFilesWhenAsked)
{
    QDir().mkpath(appdata + "/Norvalde/data");
    writeFile(logPath(), "old\r\n");
    writeFile(appdata + "/Norvalde/tmp/junk", "x");
    // DeleteTemporaryFiles empties tmp but keeps the folder. ClearLogFileOnStartup replaces the
    // old log with the single clear-log line, so the file holds exactly one line break.
    settingsText("ClearLogFileOnStartup=1\nDeleteTemporaryFiles=1\n");
    run();
    EXPECT_FALSE(QFileInfo::exists(appdata + "/Norvalde/tmp/junk"));
    EXPECT_TRUE(QFileInfo(appdata + "/Norvalde/tmp").isDir());
    const QByteArray log = readFile(logPath());
    EXPECT_TRUE(log.endsWith("LOGGFIL T\xd8MT (TextFile.ClearLog).\r\n"));
    EXPECT_EQ(log.count('\n'), 1);
}

TEST_F(Startup, UserOptionNamesUserFile)
{
    // The user name is upper-cased and each slash becomes an underscore, so "ola/../x" names
    // OLA_.._X.INI inside etc.
    ApplicationStartup({"--user", "ola/../x"});
    EXPECT_EQ(UserSettingsFilePath(), appdata + "/Norvalde/etc/OLA_.._X.INI");
    ApplicationShutdown();
}

TEST(XmlUnit, NameAndVersion)
{
    EXPECT_EQ(XmlApiName(), "Norvalde XMLAPI");
    EXPECT_EQ(XmlApiVersion(), "1.30");
}

}  // namespace

// Qt's own option names reach the program untouched and Qt is handed none
// of them.
TEST(ProgramCommandLineTest, QtOptionsStayTheProgramsParameters)
{
    // Everything after the program name goes to parameters(), including option names Qt itself
    // knows. Qt gets an argc of 1, and its argv ends with a null pointer after the name.
    const char* argv[] = {"/usr/bin/Lynmaler", "--user", "-reverse", "--debug", "-platform", "xcb",
                          "-style", "fusion", "-qwindowgeometry", "10x10", "-session", "x", "Ærlig"};
    ProgramCommandLine cmd(int(std::size(argv)), argv);
    const QStringList params = cmd.parameters();
    EXPECT_EQ(params, (QStringList{"--user", "-reverse", "--debug", "-platform", "xcb", "-style", "fusion",
                                   "-qwindowgeometry", "10x10", "-session", "x", "Ærlig"}));
    const CommandLineOptions o = ParseCommandLine(params);
    // "-reverse" follows --user, so it is taken as the user name.
    EXPECT_EQ(o.user, "-reverse");
    EXPECT_TRUE(o.debug);

    ASSERT_EQ(cmd.qtArgc(), 1);
    EXPECT_STREQ(cmd.qtArgv()[0], "/usr/bin/Lynmaler");
    EXPECT_EQ(cmd.qtArgv()[1], nullptr);
    // The caller's list is not changed either.
    EXPECT_STREQ(argv[2], "-reverse");
}

TEST(ProgramCommandLineTest, AStartWithoutANameStillGivesQtOne)
{
    // With argc 0, the list handed to Qt still holds one non-empty name followed by a null
    // pointer.
    const char* none[] = {nullptr};
    ProgramCommandLine empty(0, none);
    EXPECT_TRUE(empty.parameters().isEmpty());
    ASSERT_EQ(empty.qtArgc(), 1);
    ASSERT_NE(empty.qtArgv()[0], nullptr);
    EXPECT_STRNE(empty.qtArgv()[0], "");
    EXPECT_EQ(empty.qtArgv()[1], nullptr);
}
