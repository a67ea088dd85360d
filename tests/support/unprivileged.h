// SPDX-License-Identifier: MIT
#pragma once
// Runs a piece of a test without the rights of root, so that a case about a
// refused permission is tried also where the tests run as root (CI). As root
// the body runs in a forked child that has become user and group 65534
// (nobody); the paths given are handed to that user first. Otherwise the
// body runs here. The child's failures are printed by the child and make
// its exit code non-zero, which fails the test here.
#include <QFile>
#include <QString>
#include <QStringList>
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

inline void runUnprivileged(const QStringList& ownPaths, const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    for (const QString& p : ownPaths)
        handOver(p, kNobody);
    // The folders above the paths must let the user through.
    for (const QString& p : ownPaths) {
        QString up = p;
        while (up.lastIndexOf(QLatin1Char('/')) > 0) {
            up.truncate(up.lastIndexOf(QLatin1Char('/')));
            struct stat st {};
            const QByteArray n = QFile::encodeName(up);
            if (::stat(n.constData(), &st) == 0 && (st.st_mode & S_IXOTH) == 0)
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
