#include "settingsstorage.h"

#include "storageerror.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

namespace {

#ifdef Q_OS_WIN
constexpr QSettings::Format StoreFormat = QSettings::NativeFormat;
const char* const KeyName = "Quobble";
#else
constexpr QSettings::Format StoreFormat = QSettings::IniFormat;
const char* const KeyName = "Highscores";
#endif

QString KeyGroup() {
    return QString::fromLatin1(KeyName);
}

class FileLock : public HighscoreStorage::Lock {
public:
    explicit FileLock(std::unique_ptr<QLockFile> file)
        : file_(std::move(file)) {}

private:
    std::unique_ptr<QLockFile> file_; // unlocks when destroyed
};

} // namespace

SettingsStorage::SettingsStorage(const QString& storePath)
    : storePath_(storePath) {
#ifdef Q_OS_WIN
    // The registry has no folder beside the key; the user's temporary folder is theirs alone.
    lockPath_ = QDir::temp().filePath(QStringLiteral("Quobble.highscores.lock"));
#else
    lockPath_ = QFileInfo(storePath).dir().filePath(QStringLiteral("Quobble.highscores.lock"));
#endif
}

std::unique_ptr<QSettings> SettingsStorage::Open() const {
    auto settings = std::make_unique<QSettings>(storePath_, StoreFormat);
    // A save goes to a temporary file that then replaces the old one, so a copy killed in
    // the middle leaves the old table or the new one, never half a file.
    settings->setAtomicSyncRequired(true);
    return settings;
}

QString SettingsStorage::StoreName() const {
    return QDir::toNativeSeparators(storePath_);
}

bool SettingsStorage::KeyExists() {
    return Open()->childGroups().contains(KeyGroup());
}

void SettingsStorage::DeleteKey() {
    Commit([](QSettings& settings) { settings.remove(KeyGroup()); });
}

void SettingsStorage::CreateKey() {
    // An INI file keeps no empty section, and the registry key appears with its first value
    // too: the key comes into being with the first write.
}

bool SettingsStorage::ValueExists(const QString& name) {
    const auto settings = Open();
    settings->beginGroup(KeyGroup());
    return settings->contains(name);
}

std::optional<QString> SettingsStorage::ReadValue(const QString& name) {
    const auto settings = Open();
    settings->beginGroup(KeyGroup());
    if (!settings->contains(name))
        return QString();
    const QVariant value = settings->value(name);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        // A hand-edited line with an unquoted comma reads as a list; QSettings has trimmed
        // the blanks around its items, so this is the text as near as it can be had.
        return value.toStringList().join(QLatin1Char(','));
    default:
        return std::nullopt;
    }
}

void SettingsStorage::WriteValues(const Values& values) {
    Commit([&values](QSettings& settings) {
        settings.beginGroup(KeyGroup());
        for (const auto& [name, text] : values)
            settings.setValue(name, text);
        settings.endGroup();
    });
}

void SettingsStorage::Commit(const std::function<void(QSettings&)>& change) {
    // QSettings tells of a failed write only by its status after sync(), and the status
    // keeps the first problem it met: a file with lines it cannot parse reports FormatError
    // and would hide a failed write behind it. A successful write leaves the file clean, so
    // making the same change once more then tells the truth.
    for (int attempt = 1;; ++attempt) {
        QSettings::Status status;
        {
            const auto settings = Open();
            change(*settings);
            settings->sync();
            status = settings->status();
        }
        if (status == QSettings::NoError)
            return;
        if (status == QSettings::FormatError && attempt == 1)
            continue;
        const QFileInfo folder(QFileInfo(storePath_).absolutePath());
        const QString reason =
            status == QSettings::FormatError
                ? QStringLiteral("die Datei ist beschädigt und lässt sich nicht ersetzen")
            : folder.exists() && !folder.isDir()
                ? QStringLiteral("%1 ist kein Ordner")
                      .arg(QDir::toNativeSeparators(folder.absoluteFilePath()))
                : QStringLiteral("kein Schreibzugriff (Ordner oder Datei gesperrt, nicht "
                                 "anzulegen oder kein Platz)");
        throw StorageError(QStringLiteral("Die Highscore-Liste konnte nicht in %1 gespeichert "
                                          "werden: %2.")
                               .arg(StoreName(), reason));
    }
}

std::unique_ptr<HighscoreStorage::Lock> SettingsStorage::LockTable() {
    const QString folder = QFileInfo(lockPath_).absolutePath();
    if (!QDir().mkpath(folder))
        throw StorageError(QStringLiteral("Die Highscore-Liste ist nicht zu erreichen: der Ordner "
                                          "%1 lässt sich nicht anlegen.")
                               .arg(QDir::toNativeSeparators(folder)));

    auto file = std::make_unique<QLockFile>(lockPath_);
    file->setStaleLockTime(StaleLockMs);
    // Short polls rather than tryLock's own waits, which grow to seconds: another copy holds
    // the lock only for one save. A lock whose owner has died is taken over at once.
    const QDeadlineTimer deadline(LockTimeoutMs);
    while (!file->tryLock(0)) {
        if (file->error() != QLockFile::LockFailedError)
            throw StorageError(QStringLiteral("Die Highscore-Liste ist nicht zu erreichen: die "
                                              "Sperrdatei %1 lässt sich nicht anlegen.")
                                   .arg(QDir::toNativeSeparators(lockPath_)));
        if (deadline.hasExpired())
            throw StorageError(QStringLiteral("Die Highscore-Liste ist nicht zu erreichen: eine "
                                              "andere Kopie des Spiels hält %1 gesperrt.")
                                   .arg(QDir::toNativeSeparators(lockPath_)));
        QThread::msleep(5);
    }
    return std::make_unique<FileLock>(std::move(file));
}

QString DefaultHighscoreStorePath() {
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\Software");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quobble/Quobble.ini");
#endif
}
