// SPDX-License-Identifier: MIT
#pragma once
// Norvalde common services: the settings store (norvalde.ini and the user
// settings file), the folder tree under the application-data folder, start-up
// and shutdown of the application services, and the system queries.
//
// Everything runs on the user-interface thread. None of these operations
// reports an error to its caller: missing settings give defaults and failed
// housekeeping becomes "FEIL: " / "ADVARSEL: " lines of the program log.
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/inidocument.h"

// ---------------------------------------------------------------------------
// Settings store

// The one settings store of the run. The free functions below act on it.
class SettingsStore {
public:
    QString SettingsFilePath = QStringLiteral("norvalde.ini");
    QString SettingsFolder;          // always ends in "/" once resolved
    IniDocument doc;                 // the open document
    QString openPath;                // file of the open document (empty: none)
    bool isOpen = false;
    // False when the file was there but could not be read (not a regular
    // file, a link, too large, unreadable): it is then never written over.
    bool writeBack = true;
    QString currentSection = QStringLiteral("STANDARD");
    // Primary screen size for window placement; the real screen unless set.
    std::optional<QSize> screenSizeOverride;
};

SettingsStore& settingsStore();
// Back to the state before start-up (tests only).
void resetSettingsForTests();

// The section the Read* and Write* calls below act on: "STANDARD" unless
// a scope has selected another. A scope selects its section for its
// lifetime and gives back the one selected before when it ends.
class SectionScope {
public:
    explicit SectionScope(const QString& section);
    ~SectionScope();
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    QString saved_;
};
QString CurrentSection();

QString ReadString(const QString& key);
void WriteString(const QString& key, const QString& value);
bool ReadBool(const QString& key);
void WriteBool(const QString& key, bool value);
int32_t ReadInteger(const QString& key);
void WriteInteger(const QString& key, int32_t value);

// Recent list of up to nine texts under "SISTEFIL1" .. "SISTEFIL9", newest first.
void AddRecentEntry(const QString& section, const QString& value);
QString GetRecentEntry(const QString& section, int position);

// Window placement (SaveWindowPlacement, LoadWindowPlacement, PlaceFrame)
// works on the windows and is in common/windowplacement.h.

// For its lifetime the functions above act on the user settings file
// (UserSettingsFilePath()) in place of norvalde.ini. The main document is
// kept aside meanwhile; when it could not be flushed, it is put back as it
// was, so that nothing of this run is lost.
class UserFileScope {
public:
    UserFileScope();
    ~UserFileScope();
    UserFileScope(const UserFileScope&) = delete;
    UserFileScope& operator=(const UserFileScope&) = delete;

private:
    QString mainPath_;
    IniDocument mainDoc_;
    bool mainWriteBack_ = true;
    bool mainFlushed_ = false;
};

void FlushSettings();
void OpenSettings(const QString& fullPath);
void CloseSettings();

QString SettingsFilePath();
QString SettingsFolder();
// SettingsFolder + UserName() + ".INI"
QString UserSettingsFilePath();
// True when the file exists and has no write permission bit (what
// read-only means here, also for root).
bool IsReadOnlyFile(const QString& path);

// ---------------------------------------------------------------------------
// Folder layout and housekeeping

// APPDATA + "/Norvalde/"
QString AppDataFolder();
// The 24 folders of the tree, parents first.
const QStringList& FolderTreeNames();

QString norvaldepath(const QString& name);
void SetFolder(const QString& name, const QString& path);
QString ProgramFolder();
void mkdirsafe(const QString& path);
void BuildFolderTree();
QString EnsureLogFolder();
void CleanTemporaryFiles(bool system);
void EmptyFolder(const QString& path);

// ---------------------------------------------------------------------------
// System queries

struct SystemQueryState {
    QString UserOverride;   // "--user"
    QString IpOverride;     // "-ip"
    QString chosenUserName; // fixed at the first UserName() call
};
SystemQueryState& systemQueries();
void resetSystemQueriesForTests();

QString WindowsVersionText();
QString UserName();
QString LogonUserName();
QString ComputerName();
QString DomainName();
QString IpAddress();
QString SpoolFolder();
QString HostsFolder();
QString NotesDataFolder();
void LoginLine();

// Full path of the running program, as it was when the program was loaded:
// a binary replaced or removed while it runs does not change it.
QString ProgramFilePath();
// The program path from a link text of /proc/self/exe: the kernel's
// " (deleted)" mark of a replaced binary is taken off.
QString ProgramPathFromLink(const QString& linkText);

// USERPROFILE + "/Skrivebord/" (HOME when USERPROFILE is not set).
QString DesktopFolder();

// ---------------------------------------------------------------------------
// Start-up and shutdown

struct CommandLineOptions {
    bool debug = false;    // "--debug" or "-install"
    bool install = false;  // "-install"
    QString ip;            // "-ip" ADDR
    QString user;          // "--user" NAME
};
// Parameters without the program name.
CommandLineOptions ParseCommandLine(const QStringList& params);

// Open files a run may need at once: the 1024 test files and what the
// window system, fonts and the settings take besides.
inline constexpr long kOpenFilesNeeded = 1024 + 512;
// Raises the soft limit of open files to kOpenFilesNeeded, as far as the
// hard limit allows; never lowers it. Returns the soft limit in force.
long RaiseOpenFileLimit();

// The command line as the program was started, copied before the
// application object exists. Qt takes the options it knows ("-reverse",
// "-style", "-platform" ...) out of the list it is handed and acts on them;
// the program compares its own parameters exactly and ignores every other
// one, so Qt is handed the program name alone. Qt's settings still come
// from its environment variables (QT_QPA_PLATFORM and the like).
class ProgramCommandLine {
public:
    ProgramCommandLine(int argc, const char* const* argv);
    ProgramCommandLine(const ProgramCommandLine&) = delete;
    ProgramCommandLine& operator=(const ProgramCommandLine&) = delete;

    // The parameters without the program name, in order.
    QStringList parameters() const;
    // What the application object is given; both stay valid as long as
    // this object lives, as the application object requires.
    int& qtArgc() { return qtArgc_; }
    char** qtArgv() { return qtArgv_; }

private:
    std::string program_;
    std::vector<std::string> params_;
    int qtArgc_ = 1;
    char* qtArgv_[2] = {nullptr, nullptr};
};

// Everything of start-up before the program entry, in order. `params` are
// the command-line parameters without the program name.
void ApplicationStartup(const QStringList& params);
void ApplicationStartup(int argc, char** argv);
// After the message loop has ended: settings written back, summary logged,
// program log written last.
void ApplicationShutdown();

// Name and version texts of the XML unit.
QString XmlApiName();     // "Norvalde XMLAPI"
QString XmlApiVersion();  // "1.30"
