// SPDX-License-Identifier: MIT
#include "benchmarks/searchwalk.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "benchmarks/mainhost.h"
#include "engine/offthread.h"
#include "platform/clock.h"
#include "platform/pathbytes.h"
#include "platform/quitsignals.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// True once a frame has passed since the last paint. The coarse reading
// is enough for frames and costs a fraction of the precise one per entry.
bool paintDue(SearchRun& run)
{
    const double now = platform::clock().coarseSteadySeconds();
    if (now < run.nextPaint)
        return false;
    run.nextPaint = now + kFrameSeconds;
    return true;
}

void paintStatus(SearchRun& run, const QString& text)
{
    run.host->setStatusPanel(3, text);
    if (!run.onWorker)
        run.host->repaintStatus();
}

// The empty text that closes each folder's listing.
void showStatus(SearchRun& run, const QString& text)
{
    if (!run.host)
        return;
    if (paintDue(run))
        paintStatus(run, text);
    else
        run.host->setStatusPanel(3, text);
}

// One more step; false once the count cannot grow (it then stays at the
// largest value, which ends the walk like a reached limit).
bool countStep(SearchRun& run)
{
    if (run.steps == INT32_MAX)
        return false;
    ++run.steps;
    return true;
}

std::function<void(const QString&)>& readdirHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

dirent* nextEntry(DIR* dir, const QString& folder)
{
    if (readdirHook())
        readdirHook()(folder);
    return ::readdir(dir);
}

// True once the application quits or the window is closed: the walk then
// lists nothing more.
bool stopping(const SearchRun& run)
{
    return (run.quitting && run.quitting->load(std::memory_order_relaxed))
           || (run.closing && run.closing->load(std::memory_order_relaxed));
}

// prefix + name in one allocation; names are mostly plain ASCII.
QString entryPath(const QString& prefix, const char* name)
{
    const std::size_t len = std::strlen(name);
    bool ascii = true;
    for (std::size_t i = 0; i < len && ascii; ++i)
        ascii = static_cast<unsigned char>(name[i]) < 0x80;
    QString path;
    path.reserve(prefix.size() + static_cast<qsizetype>(len));
    path.append(prefix);
    if (ascii)
        path.append(QLatin1String(name, static_cast<qsizetype>(len)));
    else
        path.append(platform::pathFromBytes(name, static_cast<qsizetype>(len)));
    return path;
}

bool isDots(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

void walkOpen(int dirFd, const QString& folder, SearchRun& run);

void walkAt(int parentFd, const char* name, const QString& folder, SearchRun& run)
{
    int fd;
    do {
        fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    walkOpen(fd, folder, run);
}

void walkOpen(int dirFd, const QString& folder, SearchRun& run)
{
    DIR* dir = dirFd >= 0 ? ::fdopendir(dirFd) : nullptr;
    if (!dir && dirFd >= 0)
        ::close(dirFd);
    const bool more = countStep(run);  // the first step counts, found or not
    dirent* entry = dir && !stopping(run) ? nextEntry(dir, folder) : nullptr;
    if (more && entry) {
        const int fd = ::dirfd(dir);
        const QString prefix = joinPath(folder, QString());
        for (;;) {
            // The entry's path is made only when it is due on screen (once
            // a frame), so that what is shown is the entry in progress and
            // the walk does not pay for a path per entry.
            QString path;
            if (run.host && paintDue(run)) {
                path = entryPath(prefix, entry->d_name);
                paintStatus(run, path);
            }

            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                isFolder = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            if (!isFolder) {
                struct stat st {};
                if (run.dateFlag)  // the date is read for its cost only
                    (void)::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
                if (run.attrFlag)  // so is the attribute word, through a link
                    (void)::fstatat(fd, entry->d_name, &st, 0);
            } else if (!isDots(entry->d_name)) {
                if (path.isNull())
                    path = entryPath(prefix, entry->d_name);
                walkAt(fd, entry->d_name, path, run);
            }

            // A close waits for the entry in progress only, not for the next
            // one from a share that answers slowly.
            if (stopping(run))
                break;
            entry = nextEntry(dir, folder);
            if (!countStep(run))
                break;
            if (run.stopFlag && run.steps >= run.limit)
                break;
            if (stopping(run))
                break;
            if (!entry)
                break;
        }
    }
    if (dir)
        ::closedir(dir);
    showStatus(run, QString());
}

}  // namespace

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

void WalkFolder(const QString& folder, SearchRun& run)
{
    // An empty target stands for the root, as the test files of an empty
    // target land there.
    const QByteArray path = folder.isEmpty() ? QByteArray("/") : platform::pathBytes(folder);
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    walkOpen(fd, folder, run);
}

void setReaddirHook(std::function<void(const QString& folder)> hook) { readdirHook() = std::move(hook); }

void RunWalk(const QString& folder, SearchRun& run)
{
    if (run.host)
        run.closing = &run.host->state().CloseRequested;
    run.onWorker = run.host && run.host->stepsOnWorker();
    // A listing that never returns: a second signal ends the program.
    const platform::ForcedQuitScope forcedQuit{QString()};
    if (!run.onWorker) {
        WalkFolder(folder, run);
        return;
    }
    // A stalled share blocks the worker, not the window, which still
    // answers and paints.
    std::atomic<bool> quitting{false};
    run.quitting = &quitting;
    MainHost* host = run.host;
    runOffThread([&] { WalkFolder(folder, run); }, [host] { host->showPendingStatus(); }, [&quitting] { quitting = true; });
    run.quitting = nullptr;
}

bool parseWholeNumber(const QString& text, int32_t& value)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}
