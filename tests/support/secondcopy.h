#pragma once

// A second running copy of the game, as far as the table's lock goes, and a store that
// notes when it meets that copy's lock.

#include "settingsstorage.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The table's lock held through an open file of its own, so that this process's store
// meets it as it would meet another process's.
class SecondCopyLock {
public:
    explicit SecondCopyLock(const QByteArray& lockPath) {
        QDir().mkpath(QFile::decodeName(lockPath.left(lockPath.lastIndexOf('/'))));
        fd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~SecondCopyLock() { Release(); }
    SecondCopyLock(const SecondCopyLock&) = delete;
    SecondCopyLock& operator=(const SecondCopyLock&) = delete;
    bool Held() const { return held_; }
    void Release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        held_ = false;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

// A store that counts, from whatever thread it runs on, the times it found the lock held.
class BusyCountingStorage : public SettingsStorage {
public:
    using SettingsStorage::SettingsStorage;
    std::atomic<int> Busy{0};
    std::function<void()> OnBusy; // runs on the store's thread, when it finds the lock held

protected:
    void LockBusy() override {
        ++Busy;
        if (OnBusy)
            OnBusy();
    }
};

// Runs the loop until it is quit; false when it is not within `limit` ms, which only keeps
// a broken test from hanging.
inline bool RunUntilQuit(QEventLoop& loop, int limit = 30000) {
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        loop.quit();
    });
    guard.start(limit);
    loop.exec();
    return !timedOut;
}
