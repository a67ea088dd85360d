// SPDX-License-Identifier: MIT
#include "common/textfil.h"

#include <QFileInfo>

#include "common/hs_reg.h"
#include "common/textfile.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/messages.h"
#include "platform/regional.h"

namespace {

QString stamped(const QString& text)
{
    // Each log line starts with the current date and time text and one space.
    return platform::dateTimeText(platform::clock().now()) + QLatin1Char(' ') + text;
}

}  // namespace

ProgramLog& programLog()
{
    static ProgramLog log;
    return log;
}

void resetProgramLogForTests()
{
    programLog() = ProgramLog{};
}

void InitLog()
{
    ProgramLog& log = programLog();
    // Only the lines are dropped here; the counters and flags keep their values.
    log.lines.clear();
    // completeBaseName drops only the last suffix, so a program file "/opt/hs/diskmal" gives the
    // log path "<APPDATA>/Norvalde/log/diskmal.log".
    const QString program = QFileInfo(ProgramFilePath()).completeBaseName();
    log.ProgramLogPath = platform::envAppData() + QStringLiteral("/Norvalde/log/") + program + QStringLiteral(".log");
}

void LogLine(const QString& text)
{
    ProgramLog& log = programLog();
    if (!log.LogEnabled)
        return;
    log.lines << stamped(text);
    // Prefixes are matched on the caller's text, not on the stamped line, and are case-sensitive;
    // one line adds to at most one counter.
    if (text.startsWith(QLatin1String("ERROR:")) || text.startsWith(QLatin1String("FEIL:")))
        ++log.ErrorCount;
    if (text.startsWith(QLatin1String("WARNING:")) || text.startsWith(QLatin1String("ADVARSEL:")))
        ++log.WarningCount;
    if (text.startsWith(QLatin1String("HINT:")))
        ++log.HintCount;
}

void ClearLog()
{
    ProgramLog& log = programLog();
    // The entry is stamped before the lines are dropped. The file is written at once, whatever
    // LogEnabled or writeBack say.
    const QString entry = stamped(QStringLiteral("LOGGFIL TØMT (TextFile.ClearLog)."));
    log.lines.clear();
    log.lines << entry;
    const int code = WriteLogFile(log.ProgramLogPath);
    if (code != 0)
        platform::showMessage(QStringLiteral("Feil under oppretting av ny fil: ") + log.ProgramLogPath +
                                  QStringLiteral("  (") + QString::number(code) + QLatin1Char(')'),
                              QStringLiteral("FEIL"));
    // Only ErrorCount is reset here; WarningCount and HintCount keep their values.
    log.ErrorCount = 0;
}

void LoadLog()
{
    ProgramLog& log = programLog();
    // The program writes its log as 8-bit text only, so the file's first
    // bytes never decide its encoding.
    common::TextLines file;
    const int code = common::readTextFile(log.ProgramLogPath, file, common::Links::Refuse, common::Marks::Ignore);
    // A missing file still lets SaveLog create one. Any other read failure leaves the file as it
    // is for the rest of the run.
    log.writeBack = code == 0 || common::isMissingFile(code);
    if (code == 0)
        log.lines = file.lines;
    else if (!log.writeBack)
        LogLine(QStringLiteral("ADVARSEL: kan ikke lese ") + log.ProgramLogPath + QStringLiteral("  (") +
                QString::number(code) + QStringLiteral("), filen blir ikke endret"));
}

void SaveLog()
{
    const ProgramLog& log = programLog();
    // An empty path means InitLog has not run, so there is nowhere to write.
    if (log.ProgramLogPath.isEmpty() || !log.writeBack)
        return;
    // Nothing to tell anyone if this fails: the log is the last thing written.
    WriteLogFile(log.ProgramLogPath);
}

int WriteLogFile(const QString& path)
{
    // The lines are written as 8-bit text without a mark, each ending in CR LF.
    return common::writeTextFile(path, programLog().lines, common::TextEncoding::Ansi);
}

QString ProgramLogPath() { return programLog().ProgramLogPath; }
bool LogEnabled() { return programLog().LogEnabled; }
bool VerboseEnabled() { return programLog().VerboseEnabled; }
int32_t ErrorCount() { return programLog().ErrorCount; }
int32_t WarningCount() { return programLog().WarningCount; }
int32_t HintCount() { return programLog().HintCount; }
