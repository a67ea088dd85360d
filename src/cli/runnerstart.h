// SPDX-License-Identifier: MIT
#pragma once
// What the command-line runners share before their run: lynmaler-run and
// lynmaler-mpi start the same way and take the same options, and give a
// block transfer run to their host the same way.
#include <QCoreApplication>
#include <QString>

#include "common/hs_reg.h"
#include "cli/runoptions.h"

class HeadlessHost;

// The start of a runner's main(), kept as long as main() runs: Ctrl+C and
// SIGTERM caught, so that they stop a run at its next step instead of
// leaving the test files behind; SIGPIPE ignored; the application object,
// which gets the program name only, the parameters being the program's
// own; figures in the number format of the shell's locale, as other tools
// give theirs (a decimal point under LANG=C, a comma under nb_NO); and the
// parameters parsed.
class RunnerStart {
public:
    RunnerStart(int argc, char** argv);
    RunnerStart(const RunnerStart&) = delete;
    RunnerStart& operator=(const RunnerStart&) = delete;

    const RunnerParse& parsed() const { return parsed_; }

private:
    struct Signals {
        Signals();
    };
    Signals signals_;  // before anything else
    ProgramCommandLine commandLine_;
    QCoreApplication app_;
    RunnerParse parsed_;
};

// The run `opt` asks for, in `folder` (its mount shown as `driveText`),
// given to the host as the window's boxes would hold it.
void configureRun(HeadlessHost& host, const RunnerOptions& opt, const QString& folder, const QString& driveText);
