// SPDX-License-Identifier: MIT
#include "platform/dosresult.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/pathbytes.h"

namespace platform {

namespace {
// True when the folder that should hold `path` is missing.
bool parentMissing(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    struct stat st {};
    const std::string parent = path.substr(0, slash);
    return ::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// What the thing in a folder's place is, for "… er ikke en mappe, men …".
QString kindText(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("en vanlig fil");
    if (S_ISFIFO(mode))
        return QStringLiteral("et navngitt rør (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("en enhet");
    if (S_ISSOCK(mode))
        return QStringLiteral("en sokkel");
    return {};
}

}  // namespace

IoFailure folderFailure(const QString& target)
{
    const QString path = target.isEmpty() ? QStringLiteral("/") : target;
    struct stat st {};
    if (::stat(pathBytes(path).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? IoFailure{}
                                   : IoFailure{IoOp::Folder, path, ENOTDIR, kindText(st.st_mode)};
    const int err = errno;
    if (err == ENOENT)
        return {IoOp::Folder, path, ENOENT, {}};
    if (err != ENOTDIR)
        return {};
    // Something on the way is not a folder: the one nearest the target.
    QString below = path;
    for (QString up = parentPath(path); !up.isEmpty() && up != below && up != QStringLiteral("/");
         below = up, up = parentPath(up)) {
        if (::stat(pathBytes(up).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            break;
        return {IoOp::Folder, up, ENOTDIR, kindText(st.st_mode)};
    }
    return {IoOp::Folder, path, ENOTDIR, {}};
}

int dosCodeFromErrno(int err, const std::string& path, IoDirection dir)
{
    switch (err) {
    case 0: return 0;
    case ENOENT: return (!path.empty() && parentMissing(path)) ? 3 : 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case EMFILE:
    case ENFILE: return 4;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EROFS: return 19;
    case EIO: return dir == IoDirection::Read ? 30 : 29;
    case EBUSY:
    case ETXTBSY: return 32;
    case EXDEV: return 17;
    case EEXIST: return 183;
    case EINVAL: return 87;
    case ENOSPC:
    case EDQUOT: return 112;
    // A name the system cannot take: its folder cannot be found under it.
    case ENAMETOOLONG: return 3;
    case ENXIO:
    case ENODEV: return 21;
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH: return 53;
    case ETIMEDOUT: return 58;
    case ECONNRESET:
    case ECONNABORTED:
    case ESTALE: return 64;
    default: return 31;
    }
}

}  // namespace platform
