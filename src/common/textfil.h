// SPDX-License-Identifier: MIT
#pragma once
// The program log: lines held in memory for the whole run, loaded from the
// log file of earlier runs at start-up and written back whole at the end.
#include <QString>
#include <QStringList>
#include <cstdint>

class ProgramLog {
public:
    QStringList lines;
    QString ProgramLogPath;      // fixed by InitLog()
    bool LogEnabled = false;     // LogLine records only while on
    bool VerboseEnabled = false; // extra detail lines
    int32_t ErrorCount = 0;      // "ERROR:" / "FEIL:"
    int32_t WarningCount = 0;    // "WARNING:" / "ADVARSEL:"
    int32_t HintCount = 0;       // "HINT:"
    // False when the log file was there but could not be read (not a
    // regular file, a link, too large): it is then left as it is.
    bool writeBack = true;
};

ProgramLog& programLog();
void resetProgramLogForTests();

// Empty list, ProgramLogPath = APPDATA + "/Norvalde/log/" + program name + ".log".
void InitLog();
// Appends "<date> <time> <text>" and counts the prefix; nothing while logging is off.
void LogLine(const QString& text);
// Empties the log and its file, leaving one entry that says so.
void ClearLog();
// Replaces the lines with those of the log file when it exists.
void LoadLog();
// Writes all lines to the log file, replacing it.
void SaveLog();
// Writes all lines to `path` as the log file holds them: 8-bit text, CR LF
// after each line. Returns 0 or a DOS result code (common::replaceFile).
int WriteLogFile(const QString& path);

QString ProgramLogPath();
bool LogEnabled();
bool VerboseEnabled();
int32_t ErrorCount();
int32_t WarningCount();
int32_t HintCount();
