// SPDX-License-Identifier: MIT
// The folder tree under the application-data folder, the folder keys of
// section "FOLDERS", and the deletion of temporary files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "common/hs_reg.h"
#include "common/textfil.h"
#include "platform/dosresult.h"
#include "platform/waitcursor.h"
#include "platform/environment.h"
#include "platform/regional.h"

namespace {

const QString kFolders = QStringLiteral("FOLDERS");

QString withSlash(QString p)
{
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

bool folderExists(const QString& p)
{
    return !p.isEmpty() && QFileInfo(p).isDir();
}


// Where a folder lies: its file system, and the mount it is reached through.
// A bind mount of a folder of the same file system has the same device
// number, so the mount id is compared too where the kernel gives one.
struct Place {
    dev_t dev = 0;
    uint64_t mount = 0;
    bool hasMount = false;
};

bool placeOf(int dirfd, const char* name, int flags, Place& out)
{
    struct statx sx {};
    if (::statx(dirfd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &sx) != 0)
        return false;
    out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.hasMount = (sx.stx_mask & STATX_MNT_ID) != 0;
    out.mount = out.hasMount ? sx.stx_mnt_id : 0;
    return true;
}

bool samePlace(const Place& a, const Place& b)
{
    return a.dev == b.dev && (!a.hasMount || !b.hasMount || a.mount == b.mount);
}

QString nameText(const char* name)
{
    return QFile::decodeName(name);
}

// Deletes everything inside the open folder `fd` (shown as `folder`, with a
// final "/"). Never follows a link: sub-folders are opened relative to their
// parent with O_NOFOLLOW, so a link, or a folder swapped for one meanwhile,
// is removed as the link it is. Never leaves the mount `start` it
// started on: a file system mounted inside (a share, a bind mount) is not
// entered, and its mount point stays.
void walk(int fd, const QString& folder, const Place& start)
{
    if (VerboseEnabled())
        LogLine(QStringLiteral("Sletter mappen ") + folder);

    QList<QByteArray> names;
    if (const int listFd = ::dup(fd); listFd >= 0) {
        if (DIR* d = ::fdopendir(listFd)) {
            while (const dirent* e = ::readdir(d)) {
                const QByteArray n(e->d_name);
                if (n != "." && n != "..")
                    names << n;
            }
            ::closedir(d);
        } else {
            ::close(listFd);
        }
    }

    for (const QByteArray& n : names) {
        const QString name = nameText(n.constData());
        struct stat st {};
        const bool isDir = ::fstatat(fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        const QString sub = folder + name + QLatin1Char('/');
        Place here;
        if (isDir && (!placeOf(fd, n.constData(), 0, here) || !samePlace(here, start))) {
            LogLine(QStringLiteral("FEIL: kan ikke slette mappen ") + sub);
            continue;
        }
        int child = -1;
        if (isDir)
            child = ::openat(fd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            // Looked at again on the open folder: something may have been
            // mounted there since.
            Place opened;
            if (!placeOf(child, "", AT_EMPTY_PATH, opened) || !samePlace(opened, start)) {
                ::close(child);
                LogLine(QStringLiteral("FEIL: kan ikke slette mappen ") + sub);
                continue;
            }
        }
        if (child < 0 && (!isDir || errno == ELOOP || errno == ENOTDIR)) {
            // A file, or a link to anything: remove the entry itself.
            if (VerboseEnabled())
                LogLine(QStringLiteral("Sletter ") + folder + name);
            if (::unlinkat(fd, n.constData(), 0) != 0)
                LogLine(QStringLiteral("FEIL: kan ikke slette filen ") + folder + name);
            continue;
        }
        if (child >= 0) {
            walk(child, sub, start);
            ::close(child);
        }
        if (::unlinkat(fd, n.constData(), AT_REMOVEDIR) != 0)
            LogLine(QStringLiteral("FEIL: kan ikke slette mappen ") + sub);
    }
}

}  // namespace

QString AppDataFolder()
{
    return platform::envAppData() + QStringLiteral("/Norvalde/");
}

const QStringList& FolderTreeNames()
{
    static const QStringList names = {
        QStringLiteral("archive"),     QStringLiteral("backup"),       QStringLiteral("data"),
        QStringLiteral("data/gridvarp"), QStringLiteral("data/tavlo"), QStringLiteral("data/kvern"),
        QStringLiteral("data/docs"),   QStringLiteral("data/losje"),   QStringLiteral("etc"),
        QStringLiteral("export"),      QStringLiteral("export/xml"),   QStringLiteral("export/pdf"),
        QStringLiteral("export/csv"),  QStringLiteral("export/html"),  QStringLiteral("export/html/varer"),
        QStringLiteral("import"),      QStringLiteral("images"),       QStringLiteral("spool"),
        QStringLiteral("tmp"),         QStringLiteral("xml"),          QStringLiteral("log"),
        QStringLiteral("maler"),       QStringLiteral("maler/docs"),   QStringLiteral("maler/kvern"),
    };
    return names;
}

QString norvaldepath(const QString& name)
{
    const QString base = AppDataFolder();
    if (name.isEmpty())
        return base;
    const SectionScope section(kFolders);
    QString folder = ReadString(name + QStringLiteral("_folder"));
    if (folder.isEmpty())
        folder = base + name + QLatin1Char('/');
    if (!folderExists(folder) && name != QLatin1String("bin") && folder.contains(base)) {
        LogLine(QStringLiteral("hs_reg.norvaldepath(") + name + QStringLiteral("): Lager mappen ") + folder);
        QDir().mkpath(folder);
    }
    folder = withSlash(folder);
    SetFolder(name, folder);
    FlushSettings();
    return folder;
}

void SetFolder(const QString& name, const QString& path)
{
    const SectionScope section(kFolders);
    WriteString(name + QStringLiteral("_folder"), withSlash(path));
}

QString ProgramFolder()
{
    SetFolder(QStringLiteral("bin"), QFileInfo(ProgramFilePath()).absolutePath());
    return norvaldepath(QStringLiteral("bin"));
}

void mkdirsafe(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) == 0) {
        LogLine(QStringLiteral("Oppretter mappen ") + path);
        return;
    }
    const int code = platform::dosCodeFromErrno(errno, native.toStdString());
    LogLine(QStringLiteral("FEIL: [mkdirsafe:") + QString::number(code) + QStringLiteral("] kan ikke opprette mappen ") +
            path);
}

void BuildFolderTree()
{
    const QString p = ProgramFolder();
    SetFolder(QStringLiteral("doc"), QDir::cleanPath(p + QStringLiteral("../doc")));
    const QString base = AppDataFolder();
    if (!folderExists(base))
        QDir().mkpath(base);
    for (const QString& name : FolderTreeNames()) {
        mkdirsafe(base + name);
        SetFolder(name, base + name);
    }
}

QString EnsureLogFolder()
{
    const QString folder = norvaldepath(QStringLiteral("log"));
    if (!folderExists(folder)) {
        SetFolder(QStringLiteral("log"), AppDataFolder() + QStringLiteral("log/"));
        QDir().mkpath(norvaldepath(QStringLiteral("log")));
    }
    return norvaldepath(QStringLiteral("log"));
}

void CleanTemporaryFiles(bool system)
{
    const QLocale locale = platform::userLocale();
    LogLine(QStringLiteral("Sletter midlertidige filer opprettet av Norvalde programmer"));
    const QString t = norvaldepath(QStringLiteral("tmp"));
    if (t.size() > 3 && locale.toUpper(t).contains(QLatin1String("TMP")))
        EmptyFolder(t);
    if (!system)
        return;
    const QString temp = platform::envTemp() + QLatin1Char('/');
    if (temp.size() > 3 && locale.toUpper(temp).contains(QLatin1String("TEMP"))) {
        LogLine(QStringLiteral("Sletter midlertidige filer i Windows"));
        EmptyFolder(temp);
        EmptyFolder(platform::envWinDir() + QStringLiteral("/temp/"));
    }
    const QString spool = SpoolFolder();
    if (locale.toUpper(spool).contains(QLatin1String("SPOOL"))) {
        LogLine(QStringLiteral("Sletter skriverkøer"));
        EmptyFolder(spool);
    }
}

void EmptyFolder(const QString& path)
{
    const QString folder = withSlash(path);
    if (folder.size() < 7 || !folderExists(folder))
        return;
    // Open without the final "/": with it, a link would be followed.
    QString open = folder;
    while (open.size() > 1 && open.endsWith(QLatin1Char('/')))
        open.chop(1);
    const int fd = ::open(QFile::encodeName(open).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;  // a link in place of the folder: not ours to empty
    Place start;
    if (!placeOf(fd, "", AT_EMPTY_PATH, start)) {
        ::close(fd);
        return;
    }
    platform::WaitCursor busy;
    walk(fd, folder, start);
    ::close(fd);
}
