#pragma once

#include "highscorestorage.h"
#include "safefile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <sys/types.h>

// The high-score table in the section [Highscores] of an INI file that QSettings reads and
// writes (the key exists while the section holds a value). Every read opens the file and
// reads its bytes afresh, so a save is always built on what another copy of the game stored
// last; nothing of an earlier read is kept. Only a regular file of at most MaxFileBytes is
// read. Writes build the whole new file, write it to a temporary file beside the table,
// check that every byte reached the disk and that it reads back as meant, and only then
// rename it over the table: a failed or killed save leaves the old file as it was. A table
// that is a symbolic link stays one: its target is replaced, in the target's folder.
class SettingsStorage : public HighscoreStorage {
public:
    // storePath: the INI file as the system's bytes, normally DefaultHighscoreStorePath().
    explicit SettingsStorage(const QByteArray& storePath);
    // A path given as text stands for its bytes in the system's encoding.
    explicit SettingsStorage(const QString& storePath);

    // The lock file that LockTable holds: beside the INI file, and never the
    // "Quobble.ini.lock" that QSettings takes for itself.
    const QByteArray& LockPath() const { return lockPath_; }
    const QByteArray& StorePath() const { return storePath_; }

    Table ReadTable() override;
    void DeleteKey() override;
    void CreateKey() override;
    void WriteValues(const Values& values) override;
    // A copy beside the table's file named "<file>.damaged-<local time>-<n>", with the
    // table's permissions; a file too large to be a table is moved there whole. Of the
    // copies the newest KeptDamagedCopies stay, by the order in which they were made, and
    // the one just made always stays.
    QString KeepDamagedCopy() override;
    // Holds an advisory lock on the lock file. The system lets go of it when its holder
    // dies, so a lock of a killed copy is free at once; leftovers of killed saves and a stray
    // ".rmlock" are removed once the lock is held. A lock held by a live copy is waited for
    // in the system, without polling, by the calling thread, which should not be the
    // window's (see StoreThread). The time limit is a timer of that thread whose real-time
    // signal (SIGRTMIN + 3, with a handler that does nothing, installed for the whole
    // process on the first wait) ends the wait.
    std::unique_ptr<Lock> LockTable() override;

    // How long LockTable waits for a live copy that holds the lock (a save holds it for
    // milliseconds). Set it before the store is used from another thread.
    void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
    static constexpr int DefaultLockWaitMs = 10000;
    // How many copies of damaged tables are kept beside the table.
    static constexpr int KeptDamagedCopies = 3;
    // The largest file that is read as a table. A table of ten places is under 400 bytes;
    // hand-added sections may make it larger, but nothing the game writes comes near.
    static constexpr qint64 MaxFileBytes = 1 << 20;

protected:
    // One write() of a save; tests put a full disk here. Returns what write() returns and
    // leaves errno set as it does.
    virtual ssize_t WriteSome(int fd, const char* data, size_t size);
    // Called once per LockTable when the lock is found held by another copy.
    virtual void LockBusy() {}
    // Called right after a save replaced the table's file, while the lock is still held.
    virtual void TableReplaced() {}

private:
    class FileLock;

    // The file that holds the table: the store's path with links followed.
    // @throws StorageError when the links cannot be followed.
    QByteArray TablePath() const;
    // The table's file as it is now. @throws StorageError (a read failure) when something
    // other than a regular file stands there or it cannot be read.
    FileReading ReadTableFile(const QByteArray& tablePath) const;
    // Replaces the section with the values, or removes it when values is null.
    void Replace(const Values* values);
    // Removes what killed saves left beside the table, and a stray ".rmlock"; only while the
    // lock is held.
    void RemoveLeftovers() const;
    // The table's folder, made when missing.
    // @throws StorageError when it cannot be made or a file stands in its place.
    void MakeFolder() const;
    [[noreturn]] void FailWrite(const QString& reason) const;
    [[noreturn]] void FailRead(const QString& reason) const;
    QString StoreName() const;

    QByteArray storePath_;
    QByteArray lockPath_;
    int lockWaitMs_ = DefaultLockWaitMs;
};

// Where the high-score table lives for this user: <config dir>/Quobble/Quobble.ini, the
// config dir being $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. Call it
// once at start-up and hand the result to the store.
QByteArray DefaultHighscoreStorePath();
