#pragma once

#include "highscorestorage.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <array>
#include <memory>
#include <sys/types.h>

// The high-score table in the section [Highscores] of an INI file that QSettings reads
// (the key exists while the section does). Reads go through QSettings and see what other
// copies of the game stored. Writes build the whole new file, write it to a temporary file
// beside the table, check that every byte reached the disk and that it reads back as
// meant, and only then rename it over the table: a failed or killed save leaves the old
// file as it was.
class SettingsStorage : public HighscoreStorage {
public:
    // storePath: the INI file, normally DefaultHighscoreStorePath().
    explicit SettingsStorage(const QString& storePath);

    // The lock file that LockTable holds: beside the INI file, and never the
    // "Quobble.ini.lock" that QSettings takes for itself.
    QString LockPath() const { return lockPath_; }
    QString StorePath() const { return storePath_; }

    bool KeyExists() override;
    void DeleteKey() override;
    void CreateKey() override;
    bool ValueExists(const QString& name) override;
    std::optional<QString> ReadValue(const QString& name) override;
    void WriteValues(const Values& values) override;
    QString KeepDamagedCopy() override;
    // Holds an advisory lock on the lock file. The system lets go of it when its holder
    // dies, so a lock of a killed copy is free at once; leftovers of killed saves and of
    // earlier lock machinery are removed once the lock is held.
    std::unique_ptr<Lock> LockTable() override;

    // How long LockTable waits for a live copy that holds the lock (a save holds it for
    // milliseconds).
    void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
    static constexpr int DefaultLockWaitMs = 10000;
    // How many copies of damaged tables are kept beside the table.
    static constexpr int KeptDamagedCopies = 3;

protected:
    // One write() of a save; tests put a full disk here. Returns what write() returns and
    // leaves errno set as it does.
    virtual ssize_t WriteSome(int fd, const char* data, size_t size);
    // Called once per LockTable when the lock is found held by another copy.
    virtual void LockBusy() {}

private:
    class FileLock;

    // The table as it is now, parsed. @throws StorageError when it exists but cannot be read.
    QSettings& Reader();
    // The whole file as it is now; empty when there is none.
    QByteArray ReadFile() const;
    // Replaces the section with the values, or removes it when values is null.
    void Replace(const Values* values);
    // Writes content to path through a checked temporary file. verify gets the temporary
    // file's path and returns why it is not what was meant (empty when it is).
    void WriteWhole(const QString& path, const QByteArray& content,
                    const std::function<QString(const QString&)>& verify);
    // Removes what killed saves and earlier lock machinery left beside the table; only
    // while the lock is held.
    void RemoveLeftovers() const;
    // The table's folder, made when missing.
    // @throws StorageError when it cannot be made or a file stands in its place.
    void MakeFolder() const;
    [[noreturn]] void FailWrite(const QString& reason) const;
    [[noreturn]] void FailRead(const QString& reason) const;
    QString StoreName() const;

    QString storePath_;
    QString lockPath_;
    int lockWaitMs_ = DefaultLockWaitMs;
    bool lockHeld_ = false;
    std::unique_ptr<QSettings> reader_;
    std::array<qint64, 5> readerSignature_{}; // device, inode, size, time of the file read
    bool misread_ = false; // the last WriteWhole failed as its file read back otherwise
};

// Where the high-score table lives for this user: <config dir>/Quobble/Quobble.ini, the
// config dir being $XDG_CONFIG_HOME or ~/.config. Call it once at start-up and hand the
// result to the store.
QString DefaultHighscoreStorePath();

// "No space left on device": the system's words for an error number.
QString SystemReason(int error);
