// SPDX-License-Identifier: MIT
// Start-up and shutdown of the application services.
#include <QDir>
#include <QFileInfo>
#include <sys/resource.h>

#include "common/hs_reg.h"
#include "common/safefile.h"
#include "common/textfil.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/pathbytes.h"
#include "platform/regional.h"

CommandLineOptions ParseCommandLine(const QStringList& params)
{
    CommandLineOptions o;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString& p = params[i];
        const QString next = i + 1 < params.size() ? params[i + 1] : QString();
        if (p == QLatin1String("--debug")) {
            o.debug = true;
        } else if (p == QLatin1String("-install")) {
            o.debug = true;
            o.install = true;
        } else if (p == QLatin1String("-ip")) {
            if (!next.isEmpty())
                o.ip = next;
        } else if (p == QLatin1String("--user")) {
            if (!next.isEmpty())
                o.user = next;
        }
        // The value after "-ip" or "--user" is looked at as an option too.
    }
    return o;
}

long RaiseOpenFileLimit()
{
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return -1;
    if (rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur >= static_cast<rlim_t>(kOpenFilesNeeded))
        return rl.rlim_cur == RLIM_INFINITY ? kOpenFilesNeeded : static_cast<long>(rl.rlim_cur);
    const rlim_t wanted = static_cast<rlim_t>(kOpenFilesNeeded);
    const rlim_t raised = rl.rlim_max == RLIM_INFINITY || rl.rlim_max > wanted ? wanted : rl.rlim_max;
    if (raised > rl.rlim_cur) {
        rl.rlim_cur = raised;
        if (::setrlimit(RLIMIT_NOFILE, &rl) != 0)
            return -1;
    }
    return static_cast<long>(rl.rlim_cur);
}

ProgramCommandLine::ProgramCommandLine(int argc, const char* const* argv)
{
    if (argc > 0 && argv && argv[0])
        program_ = argv[0];
    if (program_.empty())
        program_ = "Lynmaler";  // started without a name: Qt needs one
    for (int i = 1; argv && i < argc; ++i)
        params_.emplace_back(argv[i] ? argv[i] : "");
    qtArgv_[0] = program_.data();
}

QStringList ProgramCommandLine::parameters() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(params_.size()));
    for (const std::string& p : params_)
        out << platform::pathFromBytes(p.data(), static_cast<qsizetype>(p.size()));  // a name as given
    return out;
}

void ApplicationStartup(int argc, char** argv)
{
    QStringList params;
    for (int i = 1; i < argc; ++i)
        params << platform::pathFromBytes(QByteArray(argv[i]));
    ApplicationStartup(params);
}

void ApplicationStartup(const QStringList& params)
{
    // Numbers are shown in the user's format everywhere: QLocale() is the
    // user's locale from here on, Norwegian when the system's is C.
    QLocale::setDefault(platform::userLocale());

    // A run of 1024 test files must not meet the usual soft limit of 1024.
    RaiseOpenFileLimit();

    // The program log first, so that everything after can log.
    InitLog();

    // The command line: --debug and -install turn full logging on before
    // the settings are read; -ip and --user stand in for what the system
    // reports.
    const CommandLineOptions opt = ParseCommandLine(params);
    ProgramLog& log = programLog();
    if (opt.debug) {
        log.LogEnabled = true;
        log.VerboseEnabled = true;
    }
    if (!opt.ip.isEmpty())
        systemQueries().IpOverride = opt.ip;
    if (!opt.user.isEmpty())
        systemQueries().UserOverride = opt.user;

    // The settings file: one in the current folder wins; else the one in
    // the user's application data, whose folder is made when missing.
    const QString etc = platform::envAppData() + QStringLiteral("/Norvalde/etc/");
    QString folder;
    if (QFileInfo(QDir::current().filePath(QStringLiteral("norvalde.ini"))).isFile())
        folder = QDir::currentPath() + QLatin1Char('/');
    else
        folder = etc;
    if (!QFileInfo(folder).isDir()) {
        folder = etc;
        QDir().mkpath(folder);
    }
    const QString file = QFileInfo(folder + QStringLiteral("norvalde.ini")).absoluteFilePath();

    // What a write cut short by a kill left beside the files this program
    // writes is removed before they are read.
    for (const QString& f : {folder, QFileInfo(ProgramLogPath()).absolutePath(), DesktopFolder()})
        common::removeStaleTemporaryFiles(f);

    // Whether the file existed decides below whether it gets a creation stamp.
    const bool existed = QFileInfo::exists(file);
    OpenSettings(file);

    // Who made and who last changed the settings file, and with what.
    const QString now = platform::dateTimeText(platform::clock().now());
    const QString program = ProgramFilePath();
    const QString user = UserName();
    const QString version = QStringLiteral("5.36");
    {
        const SectionScope section(QStringLiteral("INI_SELF"));
        for (const QString& prefix : {QStringLiteral("CREATED_"), QStringLiteral("MODIFIED_")}) {
            if (prefix == QLatin1String("CREATED_") && existed)
                continue;
            WriteString(prefix + QStringLiteral("TIME"), now);
            WriteString(prefix + QStringLiteral("NAME"), SettingsFilePath());
            WriteString(prefix + QStringLiteral("PROGRAM"), program);
            WriteString(prefix + QStringLiteral("USER"), user);
            WriteString(prefix + QStringLiteral("INIVERSION"), version);
        }
    }

    // The program's folders, built on an install or when the data folder
    // is missing.
    SetFolder(QStringLiteral("etc"), SettingsFolder());
    if (opt.install || !QFileInfo(AppDataFolder() + QStringLiteral("data")).isDir())
        BuildFolderTree();
    // The results history is written in the data folder the same way.
    common::removeStaleTemporaryFiles(norvaldepath(QStringLiteral("data")));

    // The logging switches and the housekeeping the settings ask for.
    log.LogEnabled = opt.debug || ReadBool(QStringLiteral("LogToFile"));
    if (ReadBool(QStringLiteral("ClearLogFileOnStartup")))
        ClearLog();
    LoadLog();
    if (ReadBool(QStringLiteral("DeleteTemporaryFiles")))
        CleanTemporaryFiles(ReadBool(QStringLiteral("DeleteSystemTemporaryFiles")));
    EnsureLogFolder();
    if (!log.VerboseEnabled)
        log.VerboseEnabled = ReadBool(QStringLiteral("VerboseLogging")) && log.LogEnabled;

    // With logging on, the log tells who started which program on which settings.
    if (log.LogEnabled) {
        LogLine(QStringLiteral("START: ") + program);
        LogLine(QStringLiteral("INIFIL: ") + SettingsFilePath());
        LogLine(QStringLiteral("BRUKER: ") + UserName());
        if (log.VerboseEnabled)
            LoginLine();
    }
}

void ApplicationShutdown()
{
    const QString path = SettingsFilePath();
    const bool readOnly = IsReadOnlyFile(path);
    try {
        CloseSettings();
    } catch (...) {
        LogLine(QStringLiteral("INI-CRASH i HS_REG: ") + path);
    }
    if (VerboseEnabled()) {
        if (readOnly)
            LogLine(QStringLiteral("ADVARSEL: ") + path + QStringLiteral(" er skrivebeskyttet og vil ikke bli lagret."));
        else
            LogLine(QStringLiteral("Oppdaterer ") + path);
        LogLine(QStringLiteral("AVSLUTTER PROGRAM. ") + QString::number(ErrorCount()) + QStringLiteral(" feilmeldinger og ") +
                QString::number(WarningCount()) + QStringLiteral(" advarsler"));
        if (HintCount() > 0)
            LogLine(QStringLiteral("Det ble gitt ") + QString::number(HintCount()) + QStringLiteral(" hint i programmet"));
    }
    SaveLog();
    programLog().lines.clear();
}

QString XmlApiName() { return QStringLiteral("Norvalde XMLAPI"); }
QString XmlApiVersion() { return QStringLiteral("1.30"); }
