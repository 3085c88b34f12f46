#include "recordfiles.h"

#include "record.h"
#include "safefile.h"
#include "storageerror.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "<start>[Z][-<n>].txt": the start to the second, "Z" when it is in UTC, the number of a
// game begun in the same second from the second one on.
const QRegularExpression& RecordName() {
    static const QRegularExpression name(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d)(Z?)(?:-(\\d+))?\\.txt$"));
    return name;
}

const QString NameTimeFormat = QStringLiteral("yyyy-MM-ddTHH-mm-ss");

// A write's temporary file: the name it replaces, the mark of a save and six characters.
const QRegularExpression& TemporaryName() {
    static const QRegularExpression name(
        QStringLiteral("^(.+)%1[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(QLatin1String(TemporarySuffix))));
    return name;
}

// The header comes first; a few hundred bytes hold it for any name a seat can have.
constexpr qint64 HeaderBytes = 1024;

QByteArray Path(const QByteArray& folder, const QByteArray& name) {
    return folder + '/' + name;
}

// The name a write's temporary file replaces; empty when name is no such file.
QByteArray MeantName(const QByteArray& name) {
    if (!TemporaryName().match(NameForMatching(name)).hasMatch())
        return QByteArray();
    return name.chopped(qsizetype(std::strlen(TemporarySuffix)) + 6);
}

bool IsRecordName(const QByteArray& name) {
    return RecordName().match(NameForMatching(name)).hasMatch();
}

// Whether a regular file stands at path, and how long it is.
bool RegularFile(const QByteArray& path, qint64& size) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = qint64(info.st_size);
    return true;
}

// The first bytes of a regular file; empty for anything else. A pipe never blocks it.
QByteArray Head(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    QByteArray head;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.resize(HeaderBytes);
        qint64 done = 0;
        while (done < HeaderBytes) {
            const ssize_t got = ::read(fd, head.data() + done, size_t(HeaderBytes - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        head.truncate(done);
    }
    ::close(fd);
    return head;
}

// The start a record's header states; invalid when its first lines state none.
QDateTime HeaderStart(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("# started "))
            return QDateTime::fromString(QString::fromUtf8(line.mid(10).trimmed()), Qt::ISODate);
    }
    return QDateTime();
}

// The start a record's name gives: UTC with the "Z", the local time without.
QDateTime NameStart(const QRegularExpressionMatch& match) {
    const QDateTime local = QDateTime::fromString(match.captured(1), NameTimeFormat);
    return match.captured(2).isEmpty() ? local : QDateTime(local.date(), local.time(), Qt::UTC);
}

QString CannotMake(const QByteArray& folder, int error) {
    return QStringLiteral("%1: der Ordner kann nicht angelegt werden (%2)")
        .arg(ShownPath(folder), SystemReason(error));
}

QString LinksLoop(const QByteArray& folder) {
    return ShownPath(folder) +
           QStringLiteral(": die Verweise auf dem Weg zum Ordner führen im Kreis");
}

QString NotAFolder(const QByteArray& folder) {
    return ShownPath(folder) + QStringLiteral(": dort steht eine Datei, kein Ordner");
}

bool Writable(const QByteArray& folder, int& error) {
    // As the process's own user: a folder made read-only stops a player, not root.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return true;
    error = errno;
    return false;
}

// Makes path and what is missing above it; 0, or the errno that stopped it.
int FolderMade(const QByteArray& path) {
    if (!MakeFolders(path))
        return errno;
    // Another copy made it meanwhile, or a link stands there that leads nowhere.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Whether the temporary file holds a whole record; its text when it does.
bool WholeRecord(const QByteArray& path, QByteArray& content, QDateTime& started) {
    const FileReading reading = ReadRegularFile(path, LargestRecordBytes);
    if (reading.outcome != FileReading::Outcome::Read)
        return false;
    const RecordReading record = ReadRecord(QString::fromUtf8(reading.content));
    if (!record.HasHeader || !record.HasEnd || !record.Errors.isEmpty())
        return false;
    content = reading.content;
    started = record.Record.Started;
    return true;
}

enum class Rescue { Finished, Remove, Leave };

// Gives a whole record that a killed write left in `temporary` the name it was meant for,
// or a name of its own when another record took that one.
Rescue FinishRecord(const QByteArray& folder, const QByteArray& temporary,
                    const QByteArray& meant) {
    QByteArray content;
    QDateTime started;
    if (!WholeRecord(temporary, content, started))
        return Rescue::Remove;
    QByteArray target = meant;
    qint64 size = 0;
    struct stat info {};
    const bool free = (::lstat(meant.constData(), &info) != 0 && errno == ENOENT) ||
                      (RegularFile(meant, size) && size == 0);
    if (!free) {
        const FileReading there = ReadRegularFile(meant, LargestRecordBytes);
        if (there.outcome == FileReading::Outcome::Read && there.content == content)
            return Rescue::Remove; // kept already
        if (!started.isValid())
            return Rescue::Leave;
        try {
            target = ReserveRecordName(folder, started);
        } catch (const StorageError&) {
            return Rescue::Leave;
        }
    }
    // The bytes reach the disk before the name does, as with any record.
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || ::rename(temporary.constData(), target.constData()) != 0) {
        if (target != meant)
            ::unlink(target.constData()); // the name just reserved, still empty
        return Rescue::Leave;
    }
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return Rescue::Finished;
}

} // namespace

QList<QByteArray> RecordFilesIn(const QByteArray& folder) {
    struct Record {
        qint64 start; // ms since the epoch
        int copy;
        QByteArray name;
    };
    std::vector<Record> records;
    for (const QByteArray& name : FileNames(folder)) {
        const QRegularExpressionMatch match = RecordName().match(NameForMatching(name));
        qint64 size = 0;
        const QByteArray path = Path(folder, name);
        if (!match.hasMatch() || !RegularFile(path, size) || size == 0)
            continue;
        QDateTime start = HeaderStart(Head(path));
        if (!start.isValid())
            start = NameStart(match);
        records.push_back({start.toMSecsSinceEpoch(),
                           match.captured(3).isEmpty() ? 1 : match.captured(3).toInt(), name});
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.start, a.copy, a.name) > std::tie(b.start, b.copy, b.name);
    });
    QList<QByteArray> files;
    for (const Record& record : records)
        files << Path(folder, record.name);
    return files;
}

QByteArray ReserveRecordName(const QByteArray& folder, const QDateTime& started) {
    const QByteArray stem = Path(folder, started.toUTC().toString(NameTimeFormat).toLatin1()) + 'Z';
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

RecordsLock::RecordsLock(const QByteArray& folder, Purpose purpose) {
    const QByteArray name = Path(folder, FileName);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    NewFileMode());
    if (fd < 0) // a folder made read-only since still lets its lock file be locked
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    const int operation = purpose == Purpose::Writing ? LOCK_SH : LOCK_EX | LOCK_NB;
    int result = 0;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RecordsLock::~RecordsLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

Leftovers TidyLeftovers(const QByteArray& folder) {
    Leftovers done;
    // What is found before the lock is held is all that is touched: a write that begins
    // later makes files of its own.
    QList<QByteArray> temporaries, empties;
    for (const QByteArray& name : FileNames(folder)) {
        const QByteArray meant = MeantName(name);
        qint64 size = 0;
        if (!meant.isEmpty()) {
            if (meant == LostNoteName || IsRecordName(meant))
                temporaries << name;
        } else if (IsRecordName(name) && RegularFile(Path(folder, name), size) && size == 0) {
            empties << name;
        }
    }
    if (temporaries.isEmpty() && empties.isEmpty())
        return done;
    const RecordsLock lock(folder, RecordsLock::Purpose::Tidying);
    if (!lock.Held()) {
        done.Busy = true;
        return done;
    }
    for (const QByteArray& name : std::as_const(temporaries)) {
        const QByteArray path = Path(folder, name);
        const QByteArray meant = MeantName(name);
        const Rescue rescue = meant == LostNoteName
                                  ? Rescue::Remove
                                  : FinishRecord(folder, path, Path(folder, meant));
        if (rescue == Rescue::Finished)
            ++done.Finished;
        else if (rescue == Rescue::Remove && ::unlink(path.constData()) == 0)
            ++done.Removed;
    }
    for (const QByteArray& name : std::as_const(empties)) {
        // A record finished just above fills its name.
        qint64 size = 0;
        const QByteArray path = Path(folder, name);
        if (RegularFile(path, size) && size == 0 && ::unlink(path.constData()) == 0)
            ++done.Removed;
    }
    return done;
}

QString MakeRecordFolder(const QByteArray& folder) {
    switch (const int error = FolderMade(folder)) {
    case 0:
        return QString();
    case ELOOP:
        return LinksLoop(folder);
    default:
        return CannotMake(folder, error);
    }
}

QString FolderProblem(const QByteArray& folder) {
    struct stat info {};
    int error = 0;
    if (::stat(folder.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return NotAFolder(folder);
        if (!Writable(folder, error))
            return QStringLiteral("%1: in den Ordner kann nicht geschrieben werden (%2)")
                .arg(ShownPath(folder), SystemReason(error));
        return QString();
    }
    if (errno == ELOOP)
        return LinksLoop(folder);
    if (errno != ENOENT)
        return CannotMake(folder, errno);
    // A missing folder is made on the way: the nearest folder above it must take it.
    for (QByteArray above = FolderOf(folder);; above = FolderOf(above)) {
        if (::stat(above.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return CannotMake(folder, ENOTDIR);
            return Writable(above, error) ? QString() : CannotMake(folder, error);
        }
        if (errno == ELOOP)
            return LinksLoop(folder);
        if (errno != ENOENT)
            return CannotMake(folder, errno);
        if (FolderOf(above) == above)
            return QString();
    }
}
