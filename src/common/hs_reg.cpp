// SPDX-License-Identifier: MIT
// The settings store: norvalde.ini held in memory, written back whole at
// the flush points; the user settings file for window placements.
#include "common/hs_reg.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

// Window placement works on the user settings file. The main document is
// kept aside while it does; when it could not be flushed, it is put back
// as it was, so that nothing of this run is lost.
class UserFileScope {
public:
    UserFileScope()
    {
        SettingsStore& s = settingsStore();
        mainPath_ = s.openPath;
        mainFlushed_ = flushOpenDocument();
        mainDoc_ = s.doc;
        mainWriteBack_ = s.writeBack;
        openDocument(UserSettingsFilePath());
    }
    ~UserFileScope()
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
    UserFileScope(const UserFileScope&) = delete;
    UserFileScope& operator=(const UserFileScope&) = delete;

private:
    QString mainPath_;
    IniDocument mainDoc_;
    bool mainWriteBack_ = true;
    bool mainFlushed_ = false;
};

QSize primaryScreenSize()
{
    const SettingsStore& s = settingsStore();
    if (s.screenSizeOverride)
        return *s.screenSizeOverride;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {};
}

QString recentKey(int position)
{
    return QStringLiteral("SISTEFIL") + QString::number(position);
}

}  // namespace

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

void SaveWindowPlacement(QWidget* window, const QString& name, const QString& extra)
{
    UserFileScope user;
    SectionScope scope(QStringLiteral("VINDU-") + name);
    const QRect outer = window ? window->frameGeometry() : QRect();
    WriteBool(QStringLiteral("Maximized"), window && window->isMaximized());
    WriteInteger(QStringLiteral("Left"), outer.x());
    WriteInteger(QStringLiteral("Top"), outer.y());
    WriteInteger(QStringLiteral("Height"), outer.height());
    WriteInteger(QStringLiteral("Width"), outer.width());
    WriteString(QStringLiteral("Diverse"), extra);
}

QString LoadWindowPlacement(QWidget* window, const QString& name, const QString& option)
{
    UserFileScope user;
    SectionScope scope(QStringLiteral("VINDU-") + name);
    if (window) {
        const QSize screen = primaryScreenSize();
        const QRect outer = window->frameGeometry();
        const QSize frame = outer.size() - window->size();  // frame around the client area
        int left = ReadInteger(QStringLiteral("Left"));
        if (left > screen.width())
            left = screen.width() - outer.width();
        int top = ReadInteger(QStringLiteral("Top"));
        if (top > screen.height())
            top = screen.height() - outer.height();
        if (option != QLatin1String("OnlyPos")) {
            const int height = ReadInteger(QStringLiteral("Height"));
            if (height > 0)
                window->resize(window->width(), qMax(0, height - frame.height()));
            const int width = ReadInteger(QStringLiteral("Width"));
            if (width > 0)
                window->resize(qMax(0, width - frame.width()), window->height());
        }
        // Left and Top are where the frame goes. A window the window
        // manager has not decorated yet has no frame to measure, and a
        // plain move would put the client area there, so the window would
        // creep up by the frame on every start; the platform window is told
        // the frame position instead and the window manager places it.
        // The size is set first: a later resize would place the client
        // area at the position again.
        PlaceFrame(window, QPoint(left, top));
        if (ReadBool(QStringLiteral("Maximized")))
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
    return ReadString(QStringLiteral("Diverse"));
}

void PlaceFrame(QWidget* window, const QPoint& framePosition)
{
    // The widget keeps the position for what it reports; the platform
    // window is told that it is the frame's.
    window->move(framePosition);
    if (QWindow* handle = window->windowHandle())
        handle->setFramePosition(framePosition);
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
