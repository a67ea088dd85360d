// Temporary bodies until the real ones land.
#include "common/hs_reg.h"
#include "common/textfil.h"

// Both clear and parse leave sections_ empty, so a document never holds any section here.
void IniDocument::clear() { sections_.clear(); }
void IniDocument::parse(const QByteArray&) {}
QByteArray IniDocument::serialize() const { return {}; }
// The key is always reported as not found, through `found` when it is given, and the result is an
// empty string; only `found` tells a missing key from an empty value.
QString IniDocument::read(const QString&, const QString&, bool* found) const { if (found) *found = false; return {}; }
void IniDocument::write(const QString&, const QString&, const QString&) {}
// One function-local static is built on the first call, and every call returns that same object.
SettingsStore& settingsStore() { static SettingsStore s; return s; }
void resetSettingsForTests() {}
void SetSection(const QString&) {}
void ResetSection() {}
// The result is "STANDARD" whatever SetSection or ResetSection were given, since neither of them
// keeps anything.
QString CurrentSection() { return QStringLiteral("STANDARD"); }
QString ReadString(const QString&) { return {}; }
void WriteString(const QString&, const QString&) {}
bool ReadBool(const QString&) { return false; }
void WriteBool(const QString&, bool) {}
int32_t ReadInteger(const QString&) { return 0; }
void WriteInteger(const QString&, int32_t) {}
void AddRecentEntry(const QString&, const QString&) {}
QString GetRecentEntry(const QString&, int) { return {}; }
void SaveWindowPlacement(QWidget*, const QString&, const QString&) {}
QString LoadWindowPlacement(QWidget*, const QString&, const QString&) { return {}; }
void FlushSettings() {}
void OpenSettings(const QString&) {}
void CloseSettings() {}
QString SettingsFilePath() { return {}; }
QString SettingsFolder() { return {}; }
QString UserSettingsFilePath() { return {}; }
// The result is false for every path, existing or not.
bool IsReadOnlyFile(const QString&) { return false; }
QString AppDataFolder() { return {}; }
const QStringList& FolderTreeNames() { static QStringList l; return l; }
QString norvaldepath(const QString&) { return {}; }
void SetFolder(const QString&, const QString&) {}
QString ProgramFolder() { return {}; }
void mkdirsafe(const QString&) {}
void BuildFolderTree() {}
QString EnsureLogFolder() { return {}; }
void CleanTemporaryFiles(bool) {}
void EmptyFolder(const QString&) {}
// Like settingsStore, one function-local static is handed out on every call.
SystemQueryState& systemQueries() { static SystemQueryState s; return s; }
void resetSystemQueriesForTests() {}
QString WindowsVersionText() { return {}; }
// The result is always the fixed text "BRUKER"; systemQueries().UserOverride is not looked at.
QString UserName() { return QStringLiteral("BRUKER"); }
QString LogonUserName() { return {}; }
QString ComputerName() { return {}; }
QString DomainName() { return {}; }
QString IpAddress() { return {}; }
QString SpoolFolder() { return {}; }
QString HostsFolder() { return {}; }
QString NotesDataFolder() { return {}; }
void LoginLine() {}
QString ProgramFilePath() { return {}; }
// The parameters are ignored, and the result is a value-initialised CommandLineOptions.
CommandLineOptions ParseCommandLine(const QStringList&) { return {}; }
void ApplicationStartup(const QStringList&) {}
void ApplicationStartup(int, char**) {}
void ApplicationShutdown() {}
QString XmlApiName() { return QStringLiteral("Norvalde XMLAPI"); }
QString XmlApiVersion() { return QStringLiteral("1.30"); }
// One function-local static ProgramLog is handed out on every call.
ProgramLog& programLog() { static ProgramLog l; return l; }
void resetProgramLogForTests() {}
void InitLog() {}
void LogLine(const QString&) {}
void ClearLog() {}
void LoadLog() {}
void SaveLog() {}
QString ProgramLogPath() { return {}; }
// Both LogEnabled and VerboseEnabled give false, whatever the switches in programLog() hold.
bool LogEnabled() { return false; }
bool VerboseEnabled() { return false; }
int32_t ErrorCount() { return 0; }
int32_t WarningCount() { return 0; }
int32_t HintCount() { return 0; }
