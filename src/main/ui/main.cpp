// SPDX-License-Identifier: MIT
// Program entry: the application services come up first, then the main
// window runs the message loop, then the services shut down.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/hs_reg.h"
#include "info/ui/sysinfoform.h"
#include "lynversion.h"
#include "main/ui/filform.h"
#include "main/ui/qttranslation.h"
#include "platform/ui/guiservices.h"
#include "platform/ui/hiddenaccessibility.h"
#include "platform/messages.h"
#include "platform/ui/modaldialogs.h"
#include "platform/quitsignals.h"

namespace {

// What --version and --help print. They need no display: the program ends
// before the window system is asked for anything.
const char* kHelpText =
    "Bruk: Lynmaler [--debug] [-install] [-ip ADRESSE] [--user NAVN]\n"
    "Måler hvor raskt en mappe, et nettverksområde eller en disk tar imot og gir tilbake data.\n"
    "\n"
    "  --debug        skriv en utførlig programlogg\n"
    "  -install       som --debug, og bygg programmets mapper på nytt\n"
    "  -ip ADRESSE    bruk ADRESSE som maskinens IP-adresse\n"
    "  --user NAVN    bruk NAVN som brukernavn\n"
    "  --help         vis denne teksten\n"
    "  --version      vis versjonen\n"
    "\n"
    "Kjøringer uten vindu: lynmaler-run (se man lynmaler-run).\n";

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("Lynmaler " LYN_VERSION "\n", stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelpText, stdout);
            return 0;
        }
    }

    // A termination signal from here on is kept until the window can close
    // the normal way; none ends the program without saving.
    platform::catchTerminationSignals();
    // A port or pipe whose reader went away is an I/O error, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The parameters are the program's own: Qt gets the program name only.
    ProgramCommandLine commandLine(argc, argv);
    QApplication app(commandLine.qtArgc(), commandLine.qtArgv());
    installQtTranslation(app);
    // Messages as message boxes and the wait cursor, in place of the
    // standard error and nothing of the core.
    platform::installGuiServices();
    platform::dropUnseenAccessibilityChanges();
    // During start-up a signal closes any message box shown meanwhile and is
    // kept for the window, which closes as soon as it is up.
    platform::quitOnTerminationSignals(platform::closeModalDialogs);
    ApplicationStartup(commandLine.parameters());
    TSysInfoForm::SetProgramParameters(commandLine.parameters());
    platform::setApplicationTitle(QStringLiteral("Test av overføringshastighet"));
    QApplication::setDesktopFileName(QStringLiteral("no.norvalde.Lynmaler"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/lynmaler-48.png")));
    int rc = 0;
    {
        TFilForm FilForm;
        // A termination signal closes the window as the user would, so the
        // state and the log are saved; a test in progress is aborted first.
        // A dialog that is up is closed first, so that the handler waiting
        // for it returns and the window can close behind it.
        platform::quitOnTerminationSignals([&FilForm] {
            platform::closeModalDialogs();
            FilForm.close();
        });
        FilForm.show();
        if (platform::terminationRequested())
            QTimer::singleShot(0, &FilForm, &QWidget::close);
        rc = QApplication::exec();
    }
    ApplicationShutdown();
    return rc;
}
