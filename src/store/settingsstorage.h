#pragma once

#include "highscorestorage.h"

#include <QSettings>
#include <QString>

#include <functional>
#include <memory>

// The high-score table in QSettings. Everywhere but on Windows it is the section
// [Highscores] of an INI file (the key exists while the section does); on Windows it is the
// registry key HKEY_CURRENT_USER\Software\Quobble. Every call opens its own QSettings and
// lets it go before it returns, so each one sees what other copies of the game stored.
class SettingsStorage : public HighscoreStorage {
public:
    // storePath: the INI file, normally DefaultHighscoreStorePath(). On Windows the registry
    // path of the key's parent, "HKEY_CURRENT_USER\Software".
    explicit SettingsStorage(const QString& storePath);

    // The lock file that AddHighscore holds: beside the INI file, and never the
    // "Quobble.ini.lock" that QSettings takes for itself while it writes.
    QString LockPath() const { return lockPath_; }

    bool KeyExists() override;
    void DeleteKey() override;
    void CreateKey() override;
    bool ValueExists(const QString& name) override;
    std::optional<QString> ReadValue(const QString& name) override;
    void WriteValues(const Values& values) override;
    std::unique_ptr<Lock> LockTable() override;

    // How long LockTable waits for another copy before it gives up, and the age at which
    // a lock counts as left behind (a save holds it for milliseconds).
    static constexpr int LockTimeoutMs = 10000;
    static constexpr int StaleLockMs = 5000;

private:
    std::unique_ptr<QSettings> Open() const;
    // Applies a change, stores it and checks that it was stored.
    // @throws StorageError naming the store and the reason.
    void Commit(const std::function<void(QSettings&)>& change);
    QString StoreName() const;

    QString storePath_;
    QString lockPath_;
};

// Where the high-score table lives for this user: <config dir>/Quobble/Quobble.ini, the
// config dir being $XDG_CONFIG_HOME or ~/.config on Linux. On Windows the registry path
// "HKEY_CURRENT_USER\Software". Call it once at start-up and hand the result to the store.
QString DefaultHighscoreStorePath();
