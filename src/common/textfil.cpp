#include "common/textfil.h"

#include <QFileInfo>

#include "common/hs_reg.h"
#include "common/safefile.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/messages.h"
#include "platform/regional.h"

namespace {

QString stamped(const QString& text)
{
    return platform::dateTimeText(platform::clock().now()) + QLatin1Char(' ') + text;
}

// Lines of an 8-bit text file; CR LF, LF and CR all end a line, and a
// final line ending does not make an empty last line.
QStringList splitLines(const QString& text)
{
    QStringList out;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        out << text.mid(pos, end - pos);
        if (end + 1 < n && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n'))
            pos = end + 2;
        else
            pos = end + 1;
    }
    return out;
}

QByteArray fileBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines) {
        out += platform::toAnsi(l);
        out += "\r\n";
    }
    return out;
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
    log.lines.clear();
    const QString program = QFileInfo(ProgramFilePath()).completeBaseName();
    log.ProgramLogPath = platform::envAppData() + QStringLiteral("/Norvalde/log/") + program + QStringLiteral(".log");
}

void LogLine(const QString& text)
{
    ProgramLog& log = programLog();
    if (!log.LogEnabled)
        return;
    log.lines << stamped(text);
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
    const QString entry = stamped(QStringLiteral("LOGGFIL TØMT (TextFile.ClearLog)."));
    log.lines.clear();
    log.lines << entry;
    const int code = common::replaceFile(log.ProgramLogPath, fileBytes(log.lines));
    if (code != 0)
        platform::showMessage(QStringLiteral("Feil under oppretting av ny fil: ") + log.ProgramLogPath +
                                  QStringLiteral("  (") + QString::number(code) + QLatin1Char(')'),
                              QStringLiteral("FEIL"));
    log.ErrorCount = 0;
}

void LoadLog()
{
    ProgramLog& log = programLog();
    QByteArray bytes;
    const int code = common::readFile(log.ProgramLogPath, bytes);
    log.writeBack = code == 0 || code == 2 || code == 3;
    if (code == 0)
        log.lines = splitLines(platform::fromAnsi(bytes));
    else if (!log.writeBack)
        LogLine(QStringLiteral("ADVARSEL: kan ikke lese ") + log.ProgramLogPath + QStringLiteral("  (") +
                QString::number(code) + QStringLiteral("), filen blir ikke endret"));
}

void SaveLog()
{
    const ProgramLog& log = programLog();
    if (log.ProgramLogPath.isEmpty() || !log.writeBack)
        return;
    // Nothing to tell anyone if this fails: the log is the last thing written.
    common::replaceFile(log.ProgramLogPath, fileBytes(log.lines));
}

QString ProgramLogPath() { return programLog().ProgramLogPath; }
bool LogEnabled() { return programLog().LogEnabled; }
bool VerboseEnabled() { return programLog().VerboseEnabled; }
int32_t ErrorCount() { return programLog().ErrorCount; }
int32_t WarningCount() { return programLog().WarningCount; }
int32_t HintCount() { return programLog().HintCount; }
