// SPDX-License-Identifier: MIT
#pragma once
// A run's hold on its test folder, and a folder of its own below one.
//
// FolderLock: while one is held, no other run (another lynmaler-run, the
// window, another rank) can hold one on the same folder; it is an flock on
// the folder itself, so nothing is created in it and the hold ends with the
// process, however that ends. Locks of one process on one folder nest, so
// that the runner can hold its folder from before it looks for leftovers
// until after its last run while each run takes its own.
//
// OwnFolder: "<parent>/<name>" made for one run and removed after it; a
// name that is already there, as anything (a link too), is refused.
#include <QString>
#include <cstdint>
#include <functional>

class FolderLock {
public:
    enum class State {
        Held,       // this run has the folder
        Busy,       // another run has it
        Unlockable, // not a folder we can open, or one whose file system
                    // cannot lock: the run goes on without the lock
    };
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    bool busy() const { return state_ == State::Busy; }
    // The errno of a lock the folder's file system refused (Unlockable, a
    // folder that could be opened), 0 otherwise: the run that goes on
    // without the lock says so (folderUnlockableText).
    int lockError() const { return lockError_; }
    // Lets go before the end of the object's life.
    void release();

private:
    State state_ = State::Unlockable;
    int lockError_ = 0;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
    bool counted_ = false;
};

// The error code of a run refused for a folder in use, and its text.
constexpr int kFolderBusyCode = 32;  // DOS: sharing violation
QString folderBusyText(const QString& folder);
// The text for a folder that cannot be locked, with the reason (`error`,
// an errno): the run goes on without the lock.
QString folderUnlockableText(const QString& folder, int error);

// Test hook: called in place of flock(2) on the folder; a non-zero errno
// fails the lock with it, as a file system without locks does. Empty: the
// system's flock.
void setFolderLockHook(std::function<int(const QString& folder)> hook);

class OwnFolder {
public:
    OwnFolder() = default;
    ~OwnFolder();
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    // Makes "<parent>/<name>"; 0, or a DOS code with `error` set to the
    // text to show.
    int make(const QString& parent, const QString& name, QString& error);
    const QString& path() const { return path_; }
    // Removes the folder if it is empty; false (and it stays) otherwise.
    bool remove();

private:
    QString path_;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
};

// "<host>-<n>" for a run's own folder: the host's name as the system has
// it (up to the first dot), and the process id or the rank.
QString ownFolderName(int64_t n);
