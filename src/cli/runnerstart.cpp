// SPDX-License-Identifier: MIT
#include "cli/runnerstart.h"

#include <QLocale>
#include <csignal>

#include "cli/headlesshost.h"
#include "platform/quitsignals.h"

// Runs before commandLine_ and app_ are built, because signals_ is declared first and members are
// built in declaration order.
RunnerStart::Signals::Signals()
{
    platform::catchTerminationSignals();
    // Writing to a closed pipe then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

RunnerStart::RunnerStart(int argc, char** argv)
    : commandLine_(argc, argv), app_(commandLine_.qtArgc(), commandLine_.qtArgv())
{
    QLocale::setDefault(QLocale::system());
    // A parse error is kept in parsed_ and is not reported here.
    parsed_ = parseRunnerOptions(commandLine_.parameters());
}

void configureRun(HeadlessHost& host, const RunnerOptions& opt, const QString& folder, const QString& driveText)
{
    host.setTarget(folder, driveText);
    host.setReadBack(opt.readBack);
    host.setConfig(TestConfig{opt.files, opt.blocks, opt.blockSize, opt.rounds});
    host.state().options = opt.runOptions;
}
