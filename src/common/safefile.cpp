#include "common/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dosresult.h"

namespace common {

namespace {
std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
}  // namespace

bool isReadOnlyFile(const QString& path)
{
    struct stat st {};
    if (::stat(native(path).c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int replaceFile(const QString& path, const QByteArray& data)
{
    // Write through a link to the file it names, so the link stays a link.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString t = info.symLinkTarget();
        if (!t.isEmpty())
            target = t;
    }
    const std::string final = native(target);

    struct stat old {};
    const bool existed = ::stat(final.c_str(), &old) == 0;
    if (existed && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return 5;
    if (existed && !S_ISREG(old.st_mode))
        return 5;

    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = final + ".~" + std::to_string(::getpid()) + "." + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return platform::dosCodeFromErrno(errno, final, platform::IoDirection::Write);

    int err = 0;
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0 && err == 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno != EINTR)
                err = errno;
            continue;
        }
        p += n;
        left -= n;
    }
    if (err == 0 && existed && ::fchmod(fd, old.st_mode & 07777) != 0)
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.c_str(), final.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return platform::dosCodeFromErrno(err, final, platform::IoDirection::Write);
    }
    return 0;
}

QByteArray readWholeFile(const QString& path, bool* exists)
{
    if (exists)
        *exists = false;
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    if (exists)
        *exists = true;
    return f.readAll();
}

}  // namespace common
