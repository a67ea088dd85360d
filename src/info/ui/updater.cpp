// SPDX-License-Identifier: MIT
#include "info/ui/updater.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "common/hs_reg.h"
#include "common/inidocument.h"
#include "common/safefile.h"
#include "common/textfil.h"
#include "common/textfile.h"
#include "platform/environment.h"
#include "platform/messages.h"
#include "platform/ui/shellopen.h"

namespace {
std::function<void()>& quitSlot()
{
    static std::function<void()> h;
    return h;
}
}  // namespace

void SetOnlineUpdateQuitHandler(std::function<void()> handler) { quitSlot() = std::move(handler); }

QString updatesThroughPackagesText()
{
    return QStringLiteral("Lynmaler oppdateres gjennom pakkesystemet, for eksempel med «sudo apt update» og "
                          "«sudo apt upgrade». Programmet fortsetter.");
}

void StartOnlineUpdate()
{
    const QString updater = QString::fromLatin1(kUpdaterFileName);
    QString folder = norvaldepath(QStringLiteral("bin"));
    if (!QFileInfo::exists(folder + updater))
        folder = ProgramFolder();
    if (!QFileInfo::exists(folder + updater)) {
        // Installed from a package, the program has no updater of its own:
        // it is told where updates come from, and goes on running.
        LogLine(QStringLiteral("Ingen oppdateringsprogram «%1» er installert.").arg(folder + updater));
        platform::showMessage(updatesThroughPackagesText());
        return;
    }
    const QString program = ProgramFilePath();
    LogLine(QStringLiteral("Starter oppdatering av programmet..."));
    platform::ShellOpen(folder + updater, program, folder);
    LogLine(QStringLiteral("Avslutter ") + program + QStringLiteral(" for å oppdatere i fra internett."));
    if (const auto& quit = quitSlot())
        quit();
    else
        QCoreApplication::exit(0);
}

QString DesktopShortcutPath() { return DesktopFolder() + QFileInfo(ProgramFilePath()).fileName() + QStringLiteral(".URL"); }

bool CreateDesktopShortcut()
{
    const QString path = DesktopShortcutPath();
    const QString program = ProgramFilePath();

    IniDocument doc;
    QByteArray old;
    const int read = common::readFile(path, old);
    if (read != 0 && !common::isMissingFile(read)) {
        // Something is there that is not a shortcut file this program may
        // rewrite (a link, a folder, a pipe, a file far too large): left alone.
        platform::showMessage(QStringLiteral("Kan ikke lage snarveien «%1» på skrivebordet (feilkode %2).").arg(path).arg(read));
        return false;
    }
    doc.parse(old);
    const QString section = QStringLiteral("InternetShortcut");
    // A file URL of the absolute path: "file:///" and the path after its root.
    QString local = program;
    while (local.startsWith(QLatin1Char('/')))
        local.remove(0, 1);
    doc.write(section, QStringLiteral("URL"), QStringLiteral("file:///") + local);
    doc.write(section, QStringLiteral("IconIndex"), QStringLiteral("0"));
    doc.write(section, QStringLiteral("IconFile"), program);

    const int code = common::replaceFile(path, doc.serialize());
    if (code != 0) {
        platform::showMessage(QStringLiteral("Kan ikke lage snarveien «%1» på skrivebordet (feilkode %2).").arg(path).arg(code));
        return false;
    }
    return true;
}
