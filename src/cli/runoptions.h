// SPDX-License-Identifier: MIT
#pragma once
// The command line of lynmaler-run: what to test, how, and how to report
// it. Parsing is a pure function from the parameters to the options or to
// a message that names the parameter at fault.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "kinds/random/randomaccess.h"
#include "kinds/transfer/testfileset.h"
#include "engine/runconfig.h"

struct RunnerOptions {
    // The four manual fields. The run brings them into the window's limits
    // (at most 1024 files, blocks of 1 to 65536 bytes).
    int32_t files = 32;
    int32_t blocks = 512;
    int32_t blockSize = 1024;
    int32_t rounds = 16;
    bool readBack = true;       // "Les filer tilbake"
    RunOptions runOptions;      // random data, uncached reads
    bool sweep = false;         // the twelve block sizes of "Blokktest"
    bool json = false;          // one JSON object per run on standard output
    // --format NAME: the results on standard output through that writer of
    // log/writers.h; empty: the text. --json is --format json (both set).
    QString format;
    bool cleanLeftovers = false;  // delete test files an earlier run left first
    bool ownFolder = false;     // work in DIR/<host>-<pid>, made and removed by the run
    QString logFile;            // empty: no log file
    QDateTime startAt;          // invalid: start at once
    QString dir;                // the folder the test files go into
    // --pattern random|sequential: "Tilfeldig tilgang" in place of the
    // block transfer run (empty), with its settings in `access`.
    QString pattern;
    AccessOptions access;
    bool help = false;
    bool version = false;
};

struct RunnerParse {
    RunnerOptions options;
    QString error;  // empty when the parameters were understood
    bool ok() const { return error.isEmpty(); }
};

// `params` are the parameters without the program name.
RunnerParse parseRunnerOptions(const QStringList& params);

// The values the run brings into its limits, one line each for standard
// error, naming the option, the value given and the value used: more than
// 1024 files, more streams than files, a --size that is not whole blocks.
// Empty when every value is used as given.
QStringList cutValueWarnings(const RunnerOptions& options);

// The one-line synopsis and the full help text, both made from the table
// of options.
QString runnerUsageLine();
QString runnerHelpText();

// One option of the table as its usage and its man page name it.
struct RunnerOptionDoc {
    QString name;         // "--files"
    QString alias;        // a second spelling ("-h"), or empty
    QString value;        // the value's name in the help list ("N", "NAVN"), empty for a switch
    QStringList choices;  // the names the value is one of, where the synopsis lists them
    bool mpi = true;      // taken by lynmaler-mpi
};
QList<RunnerOptionDoc> runnerOptionDocs();

// lynmaler-mpi takes the options of the block transfer run but for those
// it lines up itself or that are each rank's own (--sweep, --start-at,
// --log, --own-folder), and runs no --pattern. Its synopsis names only the
// options it takes; the refusal is the message for the first of the table's
// options given that it does not take, empty for none.
QString mpiUsageLine();
QString mpiRefusal(const RunnerOptions& options);
