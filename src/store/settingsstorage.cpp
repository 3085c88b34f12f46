#include "settingsstorage.h"

#include "damagedcopies.h"
#include "inifile.h"
#include "storageerror.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString KeyGroup = QStringLiteral("Highscores");

// Temporary files of a save are named like the file they replace (the table or a kept copy
// of it), a mark of their own and six more characters; a player's own "Quobble.ini.backup"
// is no such file.
QRegularExpression TemporaryName(const QByteArray& fileName) {
    return QRegularExpression(QStringLiteral("^%1(\\.damaged-[0-9-]+)?%2[A-Za-z0-9]{6}$")
                                  .arg(QRegularExpression::escape(NameForMatching(fileName)),
                                       QRegularExpression::escape(QLatin1String(TemporarySuffix))));
}

// Whether a repair of the table can lose nothing of this file: it has no section of the
// table and nothing that looks like one of its values, and every line of it stays in the
// rewritten file. So it is a new or cleared table, perhaps beside sections of others.
bool NothingToLose(const QByteArray& content) {
    static const QRegularExpression tableValue(QStringLiteral("(^|/)H([1-9]|10)$"));
    for (const auto& [name, text] : Ini::Parse(content))
        if (name.startsWith(KeyGroup + QLatin1Char('/')) || tableValue.match(name).hasMatch())
            return false;
    const auto lines = [](const QByteArray& text) {
        QList<QByteArray> kept;
        for (const QByteArray& line : text.split('\n'))
            if (!line.trimmed().isEmpty())
                kept << line.trimmed();
        return kept;
    };
    return lines(Ini::WithSection(content, KeyGroup, nullptr)) == lines(content);
}

// An exclusive lock on fd if it is free now: 0, or the errno of the attempt (EWOULDBLOCK
// while another open file holds it).
int TryLock(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// The signal that ends a lock wait whose time has run out. A timer of the waiting thread
// sends it to that thread alone; its handler does nothing and is installed without
// SA_RESTART, so the blocked flock returns with EINTR.
int WakeSignal() {
    return SIGRTMIN + 3;
}

extern "C" void IgnoreWake(int) {}

void InstallWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = IgnoreWake;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(WakeSignal(), &action, nullptr);
    });
}

// Waits in flock, without polling, until the lock on fd is had or `milliseconds` have
// passed: 0 when it is held, EWOULDBLOCK when the time ran out, else the errno of flock.
// The system wakes the wait when the lock is let go; a timer of this thread wakes it when
// the time is up, and keeps ringing every millisecond after, in case its first ring came
// just before the wait began.
int LockWithin(int fd, int milliseconds) {
    const QDeadlineTimer deadline(std::max(milliseconds, 0));
    if (deadline.hasExpired())
        return TryLock(fd) == 0 ? 0 : EWOULDBLOCK;
    InstallWakeHandler();
    sigset_t wake, before;
    sigemptyset(&wake);
    sigaddset(&wake, WakeSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &before);

    struct sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = WakeSignal();
    event._sigev_un._tid = ::gettid();
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return error;
    }
    const qint64 left = std::max<qint64>(deadline.remainingTimeNSecs(), 1);
    struct itimerspec ring = {};
    ring.it_value.tv_sec = time_t(left / 1'000'000'000);
    ring.it_value.tv_nsec = long(left % 1'000'000'000);
    ring.it_interval.tv_nsec = 1'000'000;
    ::timer_settime(timer, 0, &ring, nullptr);

    int result = 0;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            result = errno;
            break;
        }
        // Woken by the timer or by another signal: only the time decides.
        if (deadline.hasExpired()) {
            result = TryLock(fd) == 0 ? 0 : EWOULDBLOCK;
            break;
        }
    }
    // A ring already sent is taken at the latest as timer_delete returns, outside any wait:
    // it interrupts nothing that follows.
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

} // namespace

class SettingsStorage::FileLock : public HighscoreStorage::Lock {
public:
    explicit FileLock(int fd)
        : fd_(fd) {}
    ~FileLock() override {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }

private:
    int fd_;
};

SettingsStorage::SettingsStorage(const QByteArray& storePath)
    : storePath_(storePath)
    , lockPath_(FolderOf(storePath) + "/Quobble.highscores.lock") {}

SettingsStorage::SettingsStorage(const QString& storePath)
    : SettingsStorage(QFile::encodeName(storePath)) {}

QString SettingsStorage::StoreName() const {
    return ShownPath(storePath_);
}

void SettingsStorage::FailWrite(const QString& reason) const {
    throw StorageError(QStringLiteral("Die Highscore-Liste konnte nicht in %1 gespeichert "
                                      "werden: %2.")
                           .arg(StoreName(), reason));
}

void SettingsStorage::FailRead(const QString& reason) const {
    throw StorageError(QStringLiteral("Die Highscore-Liste konnte nicht aus %1 gelesen werden: %2.")
                           .arg(StoreName(), reason));
}

QByteArray SettingsStorage::TablePath() const {
    const QByteArray path = FinalPath(storePath_);
    if (path.isEmpty())
        FailRead(
            QStringLiteral("der Verweis lässt sich nicht auflösen (%1)").arg(SystemReason(errno)));
    return path;
}

FileReading SettingsStorage::ReadTableFile(const QByteArray& tablePath) const {
    FileReading reading = ReadRegularFile(tablePath, MaxFileBytes);
    switch (reading.outcome) {
    case FileReading::Outcome::NotAFile:
        FailRead(QStringLiteral("dort steht %1 statt einer Datei").arg(KindOfFile(reading.type)));
    case FileReading::Outcome::Failed:
        FailRead(SystemReason(reading.error));
    default:
        return reading;
    }
}

HighscoreStorage::Table SettingsStorage::ReadTable() {
    const FileReading reading = ReadTableFile(TablePath());
    Table table;
    if (reading.outcome == FileReading::Outcome::TooLarge) {
        table.TooLarge = true;
        return table;
    }
    const QString prefix = KeyGroup + QLatin1Char('/');
    for (const auto& [name, text] : Ini::Parse(reading.content)) {
        if (!name.startsWith(prefix))
            continue;
        table.KeyExists = true;
        const QString key = name.mid(prefix.size());
        if (!key.contains(QLatin1Char('/')))
            table.Texts[key] = text;
    }
    return table;
}

void SettingsStorage::DeleteKey() {
    if (ReadTable().KeyExists)
        Replace(nullptr);
}

void SettingsStorage::CreateKey() {
    // An INI file keeps no empty section: the key comes into being with the first write.
}

void SettingsStorage::MakeFolder() const {
    const QByteArray folder = FolderOf(storePath_);
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        FailWrite(QStringLiteral("%1 ist kein Ordner").arg(ShownPath(folder)));
    if (!MakeFolders(folder))
        FailWrite(SystemReason(errno));
}

void SettingsStorage::WriteValues(const Values& values) {
    Replace(&values);
}

ssize_t SettingsStorage::WriteSome(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}

void SettingsStorage::Replace(const Values* values) {
    MakeFolder();
    const QByteArray tablePath = TablePath();
    const FileReading old = ReadTableFile(tablePath);
    if (!MayChange(tablePath))
        FailWrite(QStringLiteral("die Datei ist schreibgeschützt"));
    const mode_t mode = old.outcome == FileReading::Outcome::Missing ? NewFileMode() : old.mode;

    // What was written must read back as meant, through the game's own reader and through
    // QSettings, whose format the file keeps.
    bool misread = false;
    const auto verify = [values, &misread](const QByteArray& written) -> QString {
        const FileReading back = ReadRegularFile(written, MaxFileBytes);
        const Ini::Values ours = Ini::Parse(back.content);
        const QtOpenableName openable(written);
        QSettings check(openable.Name(), QSettings::IniFormat);
        QString wrong;
        const QString prefix = KeyGroup + QLatin1Char('/');
        const auto inOurs = [&](const QString& name) {
            return std::any_of(ours.begin(), ours.end(),
                               [&](const auto& value) { return value.first.startsWith(name); });
        };
        if (openable.Name().isEmpty() || check.status() != QSettings::NoError) {
            wrong = QStringLiteral("die geschriebene Datei lässt sich nicht lesen");
        } else if (!values) {
            if (check.childGroups().contains(KeyGroup) || inOurs(prefix))
                wrong = QStringLiteral("die Liste ließ sich nicht entfernen");
        } else {
            check.beginGroup(KeyGroup);
            const qsizetype ourCount =
                std::count_if(ours.begin(), ours.end(),
                              [&](const auto& value) { return value.first.startsWith(prefix); });
            if (check.childKeys().size() != qsizetype(values->size()) ||
                ourCount != qsizetype(values->size()))
                wrong = QStringLiteral("die geschriebene Liste ist unvollständig");
            for (const auto& [name, text] : *values) {
                const QVariant stored = check.value(name);
                const auto it = ours.find(prefix + name);
                if (wrong.isEmpty() &&
                    (stored.typeId() != QMetaType::QString || stored.toString() != text ||
                     it == ours.end() || it->second != text))
                    wrong = QStringLiteral("die geschriebene Liste liest sich anders als gemeint");
            }
        }
        misread = !wrong.isEmpty();
        return wrong;
    };
    const WriteSomeFunction writeSome = [this](int fd, const char* data, size_t size) {
        return WriteSome(fd, data, size);
    };
    QString failure = ReplaceFileWhole(tablePath, Ini::WithSection(old.content, KeyGroup, values),
                                       mode, verify, writeSome);
    // Lines of other sections that QSettings reads in a way of its own must not keep the
    // table from being stored: without them, or not at all.
    if (!failure.isEmpty() && misread)
        failure = ReplaceFileWhole(tablePath, Ini::WithSection(QByteArray(), KeyGroup, values),
                                   mode, verify, writeSome);
    if (!failure.isEmpty())
        FailWrite(failure);
    TableReplaced();
}

QString SettingsStorage::KeepDamagedCopy() {
    const QByteArray tablePath = TablePath();
    const FileReading reading = ReadTableFile(tablePath);
    if (reading.outcome == FileReading::Outcome::Missing ||
        (reading.outcome == FileReading::Outcome::Read && NothingToLose(reading.content)))
        return QString();

    const QByteArray copy = NewDamagedCopyPath(tablePath);

    const auto fail = [&copy](const QString& reason) {
        throw StorageError(QStringLiteral("Die beschädigte Highscore-Liste konnte nicht nach %1 "
                                          "kopiert werden: %2.")
                               .arg(ShownPath(copy), reason));
    };
    if (reading.outcome == FileReading::Outcome::TooLarge) {
        // Copying a file of any size could fill the disk: it is moved aside whole.
        if (::rename(tablePath.constData(), copy.constData()) != 0)
            fail(SystemReason(errno));
    } else if (const QString failure =
                   ReplaceFileWhole(copy, reading.content, reading.mode, {},
                                    [this](int fd, const char* data, size_t size) {
                                        return WriteSome(fd, data, size);
                                    });
               !failure.isEmpty()) {
        fail(failure);
    }
    PruneDamagedCopies(tablePath, copy, KeptDamagedCopies);
    return ShownPath(copy);
}

void SettingsStorage::RemoveLeftovers() const {
    // Beside the store's path and, for a linked table, beside the file it names.
    QList<QByteArray> places{storePath_};
    const QByteArray tablePath = FinalPath(storePath_);
    if (!tablePath.isEmpty() && tablePath != storePath_)
        places << tablePath;
    for (const QByteArray& place : std::as_const(places)) {
        const QByteArray folder = FolderOf(place);
        const QRegularExpression temporary = TemporaryName(FileNameOf(place));
        for (const QByteArray& name : FileNames(folder))
            if (temporary.match(NameForMatching(name)).hasMatch())
                ::unlink((folder + '/' + name).constData());
    }
    // No lock the game takes is called ".rmlock": one found beside the lock file is a
    // leftover, and goes while the lock is held.
    ::unlink((lockPath_ + ".rmlock").constData());
}

std::unique_ptr<HighscoreStorage::Lock> SettingsStorage::LockTable() {
    MakeFolder();

    const QByteArray& lockName = lockPath_;
    int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        // A read-only folder still lets an existing lock file be locked; the save then
        // fails with the reason of its own.
        const int error = errno;
        fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            FailWrite(SystemReason(error));
    }
    // The lock belongs to an open file, so the system frees it when its holder dies:
    // only a live copy can keep the next one waiting.
    int error = TryLock(fd);
    if (error == EWOULDBLOCK) {
        LockBusy();
        error = LockWithin(fd, lockWaitMs_);
    }
    if (error == EWOULDBLOCK) {
        ::close(fd);
        FailWrite(QStringLiteral("eine andere laufende Kopie des Spiels hält %1 gesperrt")
                      .arg(ShownPath(lockPath_)));
    }
    if (error != 0) {
        ::close(fd);
        FailWrite(QStringLiteral("die Sperrdatei %1 lässt sich nicht sperren (%2)")
                      .arg(ShownPath(lockPath_), SystemReason(error)));
    }
    auto lock = std::make_unique<FileLock>(fd);
    RemoveLeftovers();
    return lock;
}

QByteArray DefaultHighscoreStorePath() {
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/Quobble/Quobble.ini";
}
