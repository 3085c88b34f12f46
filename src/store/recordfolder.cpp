#include "recordfolder.h"

#include "storageerror.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QRegularExpression& RecordName() {
    static const QRegularExpression name(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d(-\\d+)?\\.txt$"));
    return name;
}

} // namespace

RecordFolder::RecordFolder(const QByteArray& folder, int keep)
    : folder_(folder)
    , keep_(keep) {}

RecordFolder::RecordFolder(const QString& folder, int keep)
    : RecordFolder(QFile::encodeName(folder), keep) {}

QDateTime RecordFolder::Now() {
    // Local time to the second, as the record and the file name give it.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

QList<QByteArray> RecordFolder::RecordFiles() const {
    // Newest first: by the start written in the name, then by the number of the game that
    // started in the same second ("-2", "-10" after the one without).
    struct Record {
        QString stamp;
        int copy;
        QByteArray name;
    };
    std::vector<Record> records;
    for (const QByteArray& name : FileNames(folder_)) {
        const QRegularExpressionMatch match = RecordName().match(NameForMatching(name));
        if (match.hasMatch())
            records.push_back({QString::fromLatin1(name.left(19)),
                               match.captured(1).isEmpty() ? 1 : match.captured(1).mid(1).toInt(),
                               name});
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.stamp, a.copy) > std::tie(b.stamp, b.copy);
    });
    QList<QByteArray> files;
    for (const Record& record : records)
        files << folder_ + '/' + record.name;
    return files;
}

QByteArray RecordFolder::ReserveName(const QDateTime& started) const {
    const QByteArray stem =
        folder_ + '/' + started.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")).toLatin1();
    for (int copy = 1; copy < 100; ++copy) {
        const QByteArray path =
            copy == 1 ? stem + ".txt" : stem + '-' + QByteArray::number(copy) + ".txt";
        const int fd =
            ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode());
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            throw StorageError(QStringLiteral("%1: %2").arg(ShownPath(path), SystemReason(errno)));
    }
    throw StorageError(ShownPath(stem) + QStringLiteral(": zu viele Spiele in derselben Sekunde"));
}

void RecordFolder::Keep(const GameRecord& record) {
    try {
        KeepFile(record);
    } catch (const StorageError& error) {
        const std::lock_guard<std::mutex> lock(lostMutex_);
        lost_ = error.Message;
        throw;
    }
    const std::lock_guard<std::mutex> lock(lostMutex_);
    lost_.clear();
}

QString RecordFolder::LostRecord() {
    const std::lock_guard<std::mutex> lock(lostMutex_);
    return lost_;
}

void RecordFolder::KeepFile(const GameRecord& record) {
    struct stat info {};
    if (::stat(folder_.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        throw StorageError(ShownPath(folder_) +
                           QStringLiteral(": dort steht eine Datei, kein Ordner"));
    if (!MakeFolders(folder_))
        throw StorageError(ShownPath(folder_) +
                           QStringLiteral(": der Ordner kann nicht angelegt werden"));
    const QByteArray path = ReserveName(record.Started);
    const QString reason =
        ReplaceFileWhole(path, RecordText(record).toUtf8(), NewFileMode(), {}, writeSome_);
    if (!reason.isEmpty()) {
        ::unlink(path.constData()); // the reserved name, still empty
        throw StorageError(QStringLiteral("%1: %2").arg(ShownPath(path), reason));
    }
    RemoveOldest();
}

void RecordFolder::RemoveOldest() const {
    // A record that cannot be removed stays; the next game tries again.
    const QList<QByteArray> files = RecordFiles();
    for (qsizetype index = keep_; index < files.size(); ++index)
        ::unlink(files[index].constData());
}

QString RecordFolder::NewestRecord(QString& reason) {
    const RecordFile newest = ReadNewestRecord(folder_);
    reason = newest.Reason;
    return newest.Text;
}

QByteArray DefaultRecordFolder() {
    return XdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/Quobble/games";
}

RecordFile ReadNewestRecord(const QByteArray& folder) {
    RecordFile newest;
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        newest.Reason = ShownPath(folder) + QStringLiteral(": dort steht eine Datei, kein Ordner");
        return newest;
    }
    // An empty record is a name taken by a game whose record is being written, or was when
    // that copy of the game was killed: the one before it is the newest.
    const QList<QByteArray> files = RecordFolder(folder).RecordFiles();
    FileReading reading;
    for (const QByteArray& path : files) {
        reading = ReadRegularFile(path, RecordFolder::LargestRecordBytes);
        newest.Path = path;
        if (reading.outcome != FileReading::Outcome::Read || !reading.content.isEmpty())
            break;
    }
    if (newest.Path.isEmpty())
        return newest;
    switch (reading.outcome) {
    case FileReading::Outcome::Read:
        newest.Text = QString::fromUtf8(reading.content);
        if (newest.Text.isEmpty()) // every record is empty
            newest = RecordFile();
        break;
    case FileReading::Outcome::Missing:
        newest.Reason = ShownPath(newest.Path) + QStringLiteral(": die Datei ist verschwunden");
        break;
    case FileReading::Outcome::TooLarge:
        newest.Reason =
            ShownPath(newest.Path) + QStringLiteral(": die Datei ist zu groß für einen Verlauf");
        break;
    case FileReading::Outcome::NotAFile:
        newest.Reason =
            ShownPath(newest.Path) + QStringLiteral(": dort steht ") + KindOfFile(reading.type);
        break;
    case FileReading::Outcome::Failed:
        newest.Reason = ShownPath(newest.Path) + QStringLiteral(": ") + SystemReason(reading.error);
        break;
    }
    return newest;
}
