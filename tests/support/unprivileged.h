// SPDX-License-Identifier: MIT
#pragma once
// Runs a piece of a test without the rights of root, so that a case about a
// refused permission is tried also where the tests run as root (CI). As root
// the body runs in a forked child that has become user and group 65534
// (nobody); the paths given are handed to that user first. Otherwise the
// body runs here. The child's failures are printed by the child and make
// its exit code non-zero, which fails the test here.
//
// The checkout and its build may lie in a folder that user cannot enter
// (root's home is 0700 on Debian 12, and CI may clone there). What the user
// needs from them, a program to start or a sanitizer's suppression file, is
// brought to reachableFolder() with reachableCopy() and
// reachableSanitizerFiles(); no folder of the user's is opened for it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fts.h>
#include <grp.h>

namespace testsupport {

inline constexpr uid_t kNobody = 65534;

inline void handOver(const QString& path, uid_t uid)
{
    const QByteArray name = QFile::encodeName(path);
    char* const roots[] = {const_cast<char*>(name.constData()), nullptr};
    FTS* fts = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, nullptr);
    if (!fts)
        return;
    while (FTSENT* e = ::fts_read(fts))
        if (e->fts_info != FTS_DP)
            (void)::lchown(e->fts_accpath, uid, uid);
    ::fts_close(fts);
}

// A folder of this test process under /tmp that every user may enter
// (0755), removed when the process ends. Empty when it cannot be made.
inline QString reachableFolder()
{
    static QTemporaryDir dir(QStringLiteral("/tmp/lyn-reach-XXXXXX"));
    static const bool open = dir.isValid() && ::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0;
    return open ? dir.path() : QString();
}

// A copy of `file` in reachableFolder(), readable by all, and executable
// by all when the file is executable; one copy for each file name within a
// process. Empty when it cannot be made.
inline QString reachableCopy(const QString& file)
{
    const QString folder = reachableFolder();
    if (folder.isEmpty())
        return {};
    const QString to = folder + QLatin1Char('/') + QFileInfo(file).fileName();
    if (QFileInfo::exists(to))
        return to;
    const QString part = to + QStringLiteral(".part");
    if (!QFile::copy(file, part))
        return {};
    const bool exec = QFileInfo(file).isExecutable();
    if (::chmod(QFile::encodeName(part).constData(), exec ? 0755 : 0644) != 0 || !QFile::rename(part, to)) {
        QFile::remove(part);
        return {};
    }
    return to;
}

// Points each suppressions=FILE of the sanitizers' options in `env` at a
// reachable copy of FILE.
inline void reachableSanitizerFiles(QProcessEnvironment& env)
{
    static const QRegularExpression kSuppressions(QStringLiteral("(^|[ :])suppressions=([^ :]+)"));
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const QString var = QString::fromLatin1(name);
        QString options = env.value(var);
        QRegularExpressionMatch m;
        qsizetype from = 0;
        while ((m = kSuppressions.match(options, from)).hasMatch()) {
            const QString copy = reachableCopy(m.captured(2));
            if (copy.isEmpty())
                break;
            options.replace(m.capturedStart(2), m.capturedLength(2), copy);
            from = m.capturedStart(2) + copy.size();
        }
        if (env.contains(var))
            env.insert(var, options);
    }
}

// Whether `dir` is a folder below a temporary folder (a test's scratch
// folder), which may be opened for the user; the temporary folder itself and
// everything outside it are not.
inline bool isScratchFolder(const QString& dir)
{
    for (const QString& top : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/dev/shm")}) {
        const QString t = QDir(top).canonicalPath();
        if (!t.isEmpty() && t != QStringLiteral("/") && dir.startsWith(t + QLatin1Char('/')))
            return true;
    }
    return false;
}

inline void runUnprivileged(const QStringList& ownPaths, const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    for (const QString& p : ownPaths)
        handOver(p, kNobody);
    // The folders above the paths must let the user through: a test's own
    // scratch folders are opened for it, any other folder fails the test.
    for (const QString& p : ownPaths) {
        QString up = QFileInfo(p).canonicalFilePath();
        if (up.isEmpty())
            up = p;
        while (up.lastIndexOf(QLatin1Char('/')) > 0) {
            up.truncate(up.lastIndexOf(QLatin1Char('/')));
            struct stat st {};
            const QByteArray n = QFile::encodeName(up);
            if (::stat(n.constData(), &st) != 0 || (st.st_mode & S_IXOTH) != 0)
                continue;
            if (!isScratchFolder(up)) {
                for (const QString& q : ownPaths)
                    handOver(q, 0);
                FAIL() << "user " << kNobody << " cannot enter " << up.toStdString() << " to reach "
                       << p.toStdString() << ": make the test's files in a temporary folder";
            }
            ::chmod(n.constData(), st.st_mode | S_IXOTH);
        }
    }
    ::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        body();
        ::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (3: could not drop the rights)";
    for (const QString& p : ownPaths)
        handOver(p, 0);
}

}  // namespace testsupport
