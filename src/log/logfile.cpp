#include "log/logfile.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/dosresult.h"

namespace logfile {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString current;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
        ++i;
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

QString decodeWith(QStringConverter::Encoding enc, QByteArrayView bytes)
{
    QStringDecoder dec(enc, QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

QByteArray encodeWith(QStringConverter::Encoding enc, const QString& text)
{
    QStringEncoder e(enc, QStringConverter::Flag::Stateless);
    return e.encode(text);
}

int codeFor(int err, const QString& path, platform::IoDirection dir)
{
    // A folder where a file should be is refused access, as on the share.
    if (err == EISDIR)
        err = EACCES;
    return platform::dosCodeFromErrno(err, path.toStdString(), dir);
}

int writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

int writeInPlace(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return codeFor(errno, path, platform::IoDirection::Write);
    int err = writeAll(fd, bytes);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return err == 0 ? 0 : codeFor(err, path, platform::IoDirection::Write);
}

}  // namespace

DecodedText decode(const QByteArray& bytes)
{
    DecodedText out;
    QString text;
    if (bytes.startsWith(kUtf8Bom)) {
        out.encoding = TextEncoding::Utf8;
        text = decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    } else if (bytes.startsWith(kUtf16LEBom)) {
        out.encoding = TextEncoding::Utf16LE;
        text = decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith(kUtf16BEBom)) {
        out.encoding = TextEncoding::Utf16BE;
        text = decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    } else {
        text = platform::fromAnsi(bytes);
    }
    out.lines = splitLines(text);
    return out;
}

QByteArray encode(const QStringList& lines, TextEncoding encoding)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    switch (encoding) {
    case TextEncoding::Utf8:
        return kUtf8Bom + encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf16LE:
        return kUtf16LEBom + encodeWith(QStringConverter::Utf16LE, text);
    case TextEncoding::Utf16BE:
        return kUtf16BEBom + encodeWith(QStringConverter::Utf16BE, text);
    case TextEncoding::Ansi:
        break;
    }
    return platform::toAnsi(text);
}

int readFile(const QString& path, QByteArray& out)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return codeFor(errno, path, platform::IoDirection::Read);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return codeFor(EISDIR, path, platform::IoDirection::Read);
    }
    QByteArray data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return codeFor(err, path, platform::IoDirection::Read);
        }
        if (n == 0)
            break;
        data.append(buf, n);
    }
    ::close(fd);
    out = data;
    return 0;
}

int writeFile(const QString& path, const QByteArray& bytes)
{
    // Write through a link to the file it names, as an in-place write would.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();
    const QFileInfo tinfo(target);
    if (tinfo.isDir())
        return codeFor(EISDIR, path, platform::IoDirection::Write);

    // A file that may not be written keeps its contents, as it would with a
    // write in place.
    if (tinfo.exists() && ::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return codeFor(errno, path, platform::IoDirection::Write);

    const QString dir = tinfo.absolutePath();
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.") + tinfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM || err == EROFS || err == ENAMETOOLONG)
            return writeInPlace(target, bytes);
        return codeFor(err, path, platform::IoDirection::Write);
    }
    int err = writeAll(fd, bytes);
    if (err == 0) {
        struct stat st {};
        mode_t mode;
        if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tmpl.constData(), QFile::encodeName(target).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(tmpl.constData());
        return codeFor(err, path, platform::IoDirection::Write);
    }
    return 0;
}

}  // namespace logfile
