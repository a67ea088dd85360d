// SPDX-License-Identifier: MIT
#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "engine/enginestate.h"

// One row of the results history, and one object of the command-line
// runner's JSON output.
struct ResultRecord {
    QDateTime start;          // local time the run began
    QString target;           // the test folder
    QString fileSystem;       // type from the mount table, empty when unknown
    TestConfig config;
    bool readBack = true;
    RunOptions options;
    int32_t rateKBs = 0;      // the KB per second of the status bar and log line
    double writeMBs = 0;      // MB/s (10^6 bytes)
    double readMBs = 0;       // 0 without read-back
    double fileOpSeconds = 0;
    double totalSeconds = 0;
    int errorCode = 0;        // DOS code of a failed run, 0 for none
    QString errorText;        // its text, empty for none
};

// The record of the run that just ended: the figures of a completed run, or
// the error of a failed one. `fileSystem` is the type of the target's mount.
ResultRecord makeResultRecord(const EngineState& st, const QString& fileSystem);
