// SPDX-License-Identifier: MIT
#include "platform/dosresult.h"

#include <cerrno>
#include <sys/stat.h>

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
}  // namespace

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
    case ENAMETOOLONG: return 206;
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
