#include "recordfolder.h"

#include "storageerror.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A note holds one reason; anything longer is not one of ours.
constexpr qint64 LargestNoteBytes = 4096;

} // namespace

RecordFolder::RecordFolder(const QByteArray& folder, int keep)
    : folder_(folder)
    , keep_(keep) {}

RecordFolder::RecordFolder(const QString& folder, int keep)
    : RecordFolder(QFile::encodeName(folder), keep) {}

RecordFolder::~RecordFolder() {
    {
        const std::lock_guard<std::mutex> lock(tidyMutex_);
        closing_ = true;
    }
    tidyChanged_.notify_all();
    if (hooks_.Closing)
        hooks_.Closing();
    if (tidier_.joinable())
        tidier_.join(); // a prune asked for is done whole first
}

QDateTime RecordFolder::Now() {
    // Local time to the second, as the record states it; the name is in UTC.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

QList<QByteArray> RecordFolder::Records() {
    TidyLeftovers(folder_);
    return RecordFilesIn(folder_);
}

QString RecordFolder::Record(const QByteArray& key, QString& reason) {
    const RecordFile file = ReadRecordFile(key);
    reason = file.Reason;
    return file.Text;
}

QList<QByteArray> RecordFolder::RecordFiles() const {
    return RecordFilesIn(folder_);
}

QByteArray RecordFolder::NotePath() const {
    return folder_ + '/' + LostNoteName;
}

void RecordFolder::Keep(const GameRecord& record) {
    bool noted = false;
    QByteArray path;
    try {
        path = KeepFile(record, noted);
    } catch (const StorageError& error) {
        if (!noted)
            WriteNote(error.Message, QByteArray());
        const std::lock_guard<std::mutex> lock(stateMutex_);
        lost_ = error.Message;
        ended_ = true;
        throw;
    }
    ::unlink(NotePath().constData()); // a later record is kept
    {
        const std::lock_guard<std::mutex> lock(stateMutex_);
        lost_.clear();
        lastKept_ = path;
        ended_ = true;
    }
    ScheduleTidy();
}

QByteArray RecordFolder::KeepFile(const GameRecord& record, bool& noted) {
    struct stat info {};
    if (::stat(folder_.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        throw StorageError(ShownPath(folder_) +
                           QStringLiteral(": dort steht eine Datei, kein Ordner"));
    if (const QString problem = MakeRecordFolder(folder_); !problem.isEmpty())
        throw StorageError(problem);
    // No tidy takes the reserved name or the temporary file while the lock is held.
    const RecordsLock lock(folder_, RecordsLock::Purpose::Writing);
    const QByteArray path = ReserveRecordName(folder_, record.Started);
    Protect(path); // before it holds a record that a prune could see
    const QString reason =
        ReplaceFileWhole(path, RecordText(record).toUtf8(), NewFileMode(), {}, writeSome_);
    if (!reason.isEmpty()) {
        const QString message = QStringLiteral("%1: %2").arg(ShownPath(path), reason);
        WriteNote(message, path); // while the reserved name, still empty, is safe from a tidy
        noted = true;
        throw StorageError(message);
    }
    return path;
}

void RecordFolder::WriteNote(const QString& reason, const QByteArray& reserved) {
    const QByteArray note = NotePath();
    const bool written =
        ReplaceFileWhole(note, reason.toUtf8(), NewFileMode(), {}, writeSome_).isEmpty();
    if (!reserved.isEmpty()) {
        // A disk too full for the reason still has the reserved name: it becomes the note,
        // empty, and a later start finds the reason again.
        if (written || ::rename(reserved.constData(), note.constData()) != 0)
            ::unlink(reserved.constData());
    } else if (!written) {
        const int fd =
            ::open(note.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, NewFileMode());
        if (fd >= 0)
            ::close(fd);
    }
}

QString RecordFolder::LostRecord() {
    {
        const std::lock_guard<std::mutex> lock(stateMutex_);
        if (ended_)
            return lost_;
    }
    return EarlierLoss();
}

QString RecordFolder::EarlierLoss() const {
    const FileReading note = ReadRegularFile(NotePath(), LargestNoteBytes);
    const bool noted = note.outcome == FileReading::Outcome::Read;
    if (noted && !note.content.trimmed().isEmpty())
        return QString::fromUtf8(note.content.trimmed());
    // Without a note only a folder that takes nothing tells of a loss; an empty note is one
    // whose reason the disk did not take.
    if (const QString problem = FolderProblem(folder_); !problem.isEmpty() || !noted)
        return problem;
    struct statvfs disk {};
    if (::statvfs(folder_.constData(), &disk) == 0 && disk.f_bavail == 0)
        return ShownPath(folder_) + QStringLiteral(": ") + SystemReason(ENOSPC);
    return ShownPath(folder_) + QStringLiteral(": der Grund ließ sich nicht festhalten");
}

void RecordFolder::Protect(const QByteArray& path) {
    const std::lock_guard<std::mutex> lock(tidyMutex_);
    tidyKeeps_ << path;
}

void RecordFolder::ScheduleTidy() {
    const std::lock_guard<std::mutex> lock(tidyMutex_);
    tidyWanted_ = true;
    if (!tidier_.joinable())
        tidier_ = std::thread([this] { TidyLoop(); });
    tidyChanged_.notify_all();
}

void RecordFolder::TidyLoop() {
    std::unique_lock<std::mutex> lock(tidyMutex_);
    for (;;) {
        tidyChanged_.wait(lock, [this] { return tidyWanted_ || closing_; });
        if (!tidyWanted_)
            return; // closing, and nothing is asked for
        tidyWanted_ = false;
        tidyRunning_ = true;
        // The records protected before this prune began are its own to protect; those kept
        // meanwhile stay protected for the prune that their Keep asked for.
        const qsizetype ownKeeps = tidyKeeps_.size();
        lock.unlock();
        if (hooks_.BeforeTidy)
            hooks_.BeforeTidy();
        TidyLeftovers(folder_);
        RemoveOldest();
        lock.lock();
        tidyKeeps_.remove(0, ownKeeps);
        tidyRunning_ = false;
        tidyChanged_.notify_all();
    }
}

void RecordFolder::WaitForTidy() {
    std::unique_lock<std::mutex> lock(tidyMutex_);
    tidyChanged_.wait(lock, [this] { return !tidyWanted_ && !tidyRunning_; });
}

void RecordFolder::RemoveOldest() {
    // A record that cannot be removed stays; the next game tries again. The order is by the
    // records' starts, which a clock set back makes lie: a record just kept stays whatever
    // it says. Protected is read after the listing, so every record listed that this
    // object wrote is in it (it was protected before it held anything).
    const QList<QByteArray> files = RecordFilesIn(folder_);
    // Records kept faster than the prunes ran are protected all at once; only the newest
    // that the folder keeps stay so, the rest take their turn by their starts.
    QList<QByteArray> justKept;
    {
        const std::lock_guard<std::mutex> lock(tidyMutex_);
        justKept = tidyKeeps_.mid(std::max<qsizetype>(0, tidyKeeps_.size() - keep_));
    }
    int others = keep_;
    for (const QByteArray& file : files)
        others -= justKept.contains(file) ? 1 : 0;
    for (const QByteArray& file : files) {
        if (justKept.contains(file))
            continue;
        if (others > 0)
            --others;
        else
            ::unlink(file.constData());
    }
}

QString RecordFolder::NewestRecord(QString& reason) {
    TidyLeftovers(folder_);
    QByteArray last;
    {
        const std::lock_guard<std::mutex> lock(stateMutex_);
        last = lastKept_;
    }
    if (!last.isEmpty()) {
        const RecordFile kept = ReadRecordFile(last);
        if (!kept.Text.isEmpty()) {
            reason.clear();
            return kept.Text;
        }
    }
    const RecordFile newest = ReadNewestRecord(folder_);
    reason = newest.Reason;
    return newest.Text;
}

QByteArray DefaultRecordFolder() {
    return XdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/Quobble/games";
}

RecordFile ReadRecordFile(const QByteArray& path) {
    RecordFile file;
    file.Path = path;
    const FileReading reading = ReadRegularFile(path, RecordFolder::LargestRecordBytes);
    switch (reading.outcome) {
    case FileReading::Outcome::Read:
        file.Text = QString::fromUtf8(reading.content);
        break;
    case FileReading::Outcome::Missing:
        file.Reason = ShownPath(path) + QStringLiteral(": die Datei ist verschwunden");
        break;
    case FileReading::Outcome::TooLarge:
        file.Reason = ShownPath(path) + QStringLiteral(": die Datei ist zu groß für einen Verlauf");
        break;
    case FileReading::Outcome::NotAFile:
        file.Reason = ShownPath(path) + QStringLiteral(": dort steht ") + KindOfFile(reading.type);
        break;
    case FileReading::Outcome::Failed:
        file.Reason = ShownPath(path) + QStringLiteral(": ") + SystemReason(reading.error);
        break;
    }
    return file;
}

RecordFile ReadNewestRecord(const QByteArray& folder) {
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        RecordFile newest;
        newest.Reason = ShownPath(folder) + QStringLiteral(": dort steht eine Datei, kein Ordner");
        return newest;
    }
    // An empty record is a name taken by a game whose record is being written, or was when
    // that copy of the game was killed: the one before it is the newest.
    const QList<QByteArray> files = RecordFilesIn(folder);
    for (const QByteArray& path : files) {
        const RecordFile file = ReadRecordFile(path);
        if (!file.Text.isEmpty() || !file.Reason.isEmpty())
            return file;
    }
    return RecordFile();
}
