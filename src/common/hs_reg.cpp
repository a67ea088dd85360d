// SPDX-License-Identifier: MIT
// The settings store: norvalde.ini held in memory, written back whole at
// the flush points; the user settings file for window placements.
#include "common/hs_reg.h"

#include <QFileInfo>

#include "common/safefile.h"
#include "common/textfil.h"
#include "common/textfile.h"

namespace {

QString folderOf(const QString& file)
{
    QString f = QFileInfo(file).absolutePath();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

void openDocument(const QString& path)
{
    SettingsStore& s = settingsStore();
    QByteArray bytes;
    const int code = common::readFile(path, bytes);
    // A missing file starts empty; one that is there but cannot be read is
    // left as it is for the whole run.
    s.writeBack = code == 0 || common::isMissingFile(code);
    if (!s.writeBack)
        LogLine(QStringLiteral("ADVARSEL: kan ikke lese ") + path + QStringLiteral("  (") + QString::number(code) +
                QStringLiteral("), filen blir ikke endret"));
    s.doc.parse(bytes);
    s.openPath = path;
    s.isOpen = true;
}

// Writes the open document to its file. A read-only file is left alone;
// a file that cannot be written keeps its old contents and costs a warning.
// Returns true when the file now holds the document.
bool flushOpenDocument()
{
    SettingsStore& s = settingsStore();
    if (!s.isOpen || s.openPath.isEmpty() || !s.writeBack)
        return false;
    if (common::isReadOnlyFile(s.openPath))
        return false;
    const int code = common::replaceFile(s.openPath, s.doc.serialize());
    if (code != 0) {
        LogLine(QStringLiteral("ADVARSEL: kan ikke lagre ") + s.openPath + QStringLiteral("  (") +
                QString::number(code) + QLatin1Char(')'));
        return false;
    }
    return true;
}

// Parse a whole number the way the settings store reads one: optional
// sign and decimal digits, blanks around allowed; anything else is `def`.
int32_t toInteger(const QString& text, int32_t def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

QString recentKey(int position)
{
    return QStringLiteral("SISTEFIL") + QString::number(position);
}

}  // namespace

UserFileScope::UserFileScope()
{
    SettingsStore& s = settingsStore();
    mainPath_ = s.openPath;
    mainFlushed_ = flushOpenDocument();
    mainDoc_ = s.doc;
    mainWriteBack_ = s.writeBack;
    openDocument(UserSettingsFilePath());
}

UserFileScope::~UserFileScope()
{
    SettingsStore& s = settingsStore();
    flushOpenDocument();
    if (mainFlushed_) {
        openDocument(mainPath_);
    } else {
        s.doc = mainDoc_;
        s.openPath = mainPath_;
        s.writeBack = mainWriteBack_;
    }
}


SettingsStore& settingsStore()
{
    static SettingsStore store;
    return store;
}

void resetSettingsForTests()
{
    settingsStore() = SettingsStore{};
}

SectionScope::SectionScope(const QString& section) : saved_(CurrentSection())
{
    settingsStore().currentSection = section;
}

SectionScope::~SectionScope() { settingsStore().currentSection = saved_; }

QString CurrentSection() { return settingsStore().currentSection; }

QString ReadString(const QString& key)
{
    const SettingsStore& s = settingsStore();
    return s.doc.read(s.currentSection, key);
}

void WriteString(const QString& key, const QString& value)
{
    SettingsStore& s = settingsStore();
    s.doc.write(s.currentSection, key, value);
}

bool ReadBool(const QString& key)
{
    return toInteger(ReadString(key), 0) != 0;
}

void WriteBool(const QString& key, bool value)
{
    WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int32_t ReadInteger(const QString& key)
{
    return toInteger(ReadString(key), 0);
}

void WriteInteger(const QString& key, int32_t value)
{
    WriteString(key, QString::number(value));
}

void AddRecentEntry(const QString& section, const QString& value)
{
    SectionScope scope(section);
    QString entry[10];
    for (int i = 1; i <= 9; ++i) {
        entry[i] = ReadString(recentKey(i));
        if (entry[i] == value)
            entry[i].clear();
    }
    WriteString(recentKey(1), value);
    int k = 2;
    for (int i = 1; i <= 8; ++i) {
        if (entry[i].isEmpty())
            continue;
        WriteString(recentKey(k), entry[i]);
        ++k;
    }
}

QString GetRecentEntry(const QString& section, int position)
{
    const int p = position < 1 ? 1 : (position > 9 ? 9 : position);
    SectionScope scope(section);
    return ReadString(recentKey(p));
}

void FlushSettings()
{
    flushOpenDocument();
}

void OpenSettings(const QString& fullPath)
{
    SettingsStore& s = settingsStore();
    s.SettingsFilePath = fullPath;
    s.SettingsFolder = folderOf(fullPath);
    openDocument(fullPath);
}

void CloseSettings()
{
    SettingsStore& s = settingsStore();
    if (s.isOpen && !common::isReadOnlyFile(s.SettingsFilePath))
        flushOpenDocument();
    s.doc.clear();
    s.isOpen = false;
    s.openPath.clear();
}

QString SettingsFilePath() { return settingsStore().SettingsFilePath; }
QString SettingsFolder() { return settingsStore().SettingsFolder; }

QString UserSettingsFilePath()
{
    // The name comes from the command line or the environment; it names a
    // file in the settings folder and nothing else.
    QString user = UserName();
    user.replace(QLatin1Char('/'), QLatin1Char('_'));
    user.remove(QChar(0));
    return SettingsFolder() + user + QStringLiteral(".INI");
}

bool IsReadOnlyFile(const QString& path)
{
    return common::isReadOnlyFile(path);
}
