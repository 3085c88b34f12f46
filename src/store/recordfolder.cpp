/*
 * Keeps game records as text files in one folder and finds the newest again. Keep goes through
 * KeepFile, which claims a free name by creating an empty file, replaces that with the whole
 * record and only then clears out old ones. No index is stored: clearing out and reading back both
 * rely on the order RecordFiles takes from the names. A failure is thrown to the caller and also
 * remembered in lost_, which a mutex guards.
 */
#include "recordfolder.h"

#include "storageerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Group 1 is the copy number with its hyphen, empty for the first game of a second. RemoveOldest
// deletes only what matches here, so other files in the folder stay, and so does a temporary name,
// which goes on after ".txt".
const QRegularExpression& RecordName() {
    static const QRegularExpression name(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d(-\\d+)?\\.txt$"));
    return name;
}

} // namespace

RecordFolder::RecordFolder(const QString& folder, int keep)
    : folder_(folder)
    , keep_(keep) {}

QDateTime RecordFolder::Now() {
    // Local time to the second, as the record and the file name give it.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

QStringList RecordFolder::RecordFiles() const {
    // Newest first: by the start written in the name, then by the number of the game that
    // started in the same second ("-2", "-10" after the one without).
    struct Record {
        // The first 19 characters. Each part has a fixed width, so comparing as text compares by
        // time.
        QString stamp;
        // A number, because as text "-10" would sort before "-2".
        int copy;
        QString name;
    };
    std::vector<Record> records;
    const QStringList names = QDir(folder_).entryList(QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = RecordName().match(name);
        if (match.hasMatch())
            records.push_back({name.left(19),
                               match.captured(1).isEmpty() ? 1 : match.captured(1).mid(1).toInt(),
                               name});
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.stamp, a.copy) > std::tie(b.stamp, b.copy);
    });
    QStringList files;
    for (const Record& record : records)
        files << folder_ + QLatin1Char('/') + record.name;
    return files;
}

// O_EXCL makes looking and taking one step, so a name goes to one caller only. The empty file is
// then the caller's to fill or remove. The names tried are the plain one, then "-2" to "-99".
QString RecordFolder::ReserveName(const QDateTime& started) const {
    const QString stem =
        folder_ + QLatin1Char('/') + started.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    for (int copy = 1; copy < 100; ++copy) {
        const QString path =
            copy == 1 ? stem + QStringLiteral(".txt") : stem + QStringLiteral("-%1.txt").arg(copy);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode());
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another number; any other error ends the search.
        if (errno != EEXIST)
            throw StorageError(QStringLiteral("%1: %2").arg(path, SystemReason(errno)));
    }
    throw StorageError(stem + QStringLiteral(": zu viele Spiele in derselben Sekunde"));
}

// The lock covers just the message, not the file work, so LostRecord need not wait for the disk.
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
    const QFileInfo folder(folder_);
    if (folder.exists() && !folder.isDir())
        throw StorageError(folder_ + QStringLiteral(": dort steht eine Datei, kein Ordner"));
    // Must come before ReserveName, whose open creates a file but no folders.
    if (!QDir().mkpath(folder_))
        throw StorageError(folder_ + QStringLiteral(": der Ordner kann nicht angelegt werden"));
    const QString path = ReserveName(record.Started);
    const QString reason =
        ReplaceFileWhole(path, RecordText(record).toUtf8(), NewFileMode(), {}, writeSome_);
    if (!reason.isEmpty()) {
        QFile::remove(path); // the reserved name, still empty
        throw StorageError(QStringLiteral("%1: %2").arg(path, reason));
    }
    // Comes last, so a record that could not be written costs no older one.
    RemoveOldest();
}

void RecordFolder::RemoveOldest() const {
    // A record that cannot be removed stays; the next game tries again.
    const QStringList files = RecordFiles();
    // With keep_ at 200 and 203 files, indexes 200 to 202 go, the three oldest.
    for (int index = keep_; index < files.size(); ++index)
        QFile::remove(files[index]);
}

QString RecordFolder::NewestRecord(QString& reason) {
    const RecordFile newest = ReadNewestRecord(folder_);
    reason = newest.Reason;
    return newest.Text;
}

QString DefaultRecordFolder() {
    return XdgBaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) +
           QStringLiteral("/Quobble/games");
}

RecordFile ReadNewestRecord(const QString& folder) {
    RecordFile newest;
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        newest.Reason = folder + QStringLiteral(": dort steht eine Datei, kein Ordner");
        return newest;
    }
    // An empty record is a name taken by a game whose record is being written, or was when
    // that copy of the game was killed: the one before it is the newest.
    const QStringList files = RecordFolder(folder).RecordFiles();
    FileReading reading;
    for (const QString& path : files) {
        reading = ReadRegularFile(path, RecordFolder::LargestRecordBytes);
        newest.Path = path;
        // A file that cannot be read ends the search too, so its trouble is reported and no older
        // record passes for the newest.
        if (reading.outcome != FileReading::Outcome::Read || !reading.content.isEmpty())
            break;
    }
    // No name matched, so reading was never filled in.
    if (newest.Path.isEmpty())
        return newest;
    switch (reading.outcome) {
    case FileReading::Outcome::Read:
        newest.Text = QString::fromUtf8(reading.content);
        // The loop ran out without a break. Clearing Path as well gives the same answer as a
        // folder without records.
        if (newest.Text.isEmpty()) // every record is empty
            newest = RecordFile();
        break;
    // The name was listed above but was gone when it was to be read.
    case FileReading::Outcome::Missing:
        newest.Reason = newest.Path + QStringLiteral(": die Datei ist verschwunden");
        break;
    // The limit is 1048576 bytes; a record of exactly that size is still read.
    case FileReading::Outcome::TooLarge:
        newest.Reason = newest.Path + QStringLiteral(": die Datei ist zu groß für einen Verlauf");
        break;
    case FileReading::Outcome::NotAFile:
        newest.Reason = newest.Path + QStringLiteral(": dort steht ") + KindOfFile(reading.type);
        break;
    case FileReading::Outcome::Failed:
        newest.Reason = newest.Path + QStringLiteral(": ") + SystemReason(reading.error);
        break;
    }
    return newest;
}
