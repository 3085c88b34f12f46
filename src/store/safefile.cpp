/*
 * Reads and replaces whole files and puts system errors into words for the player.
 * ReplaceFileWhole writes a temporary file beside the target, checks it with ReadRegularFile and
 * renames it into place, so the old content stands until the new is complete. FinalPath follows
 * symbolic links by hand, because a rename onto a link would replace the link itself. Nothing here
 * throws on a system error, and an empty string means opposite things: success from
 * ReplaceFileWhole, failure with errno set from FinalPath.
 */
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads what is left of fd, up to limit + 1 bytes so that a longer file shows as one.
QByteArray ReadUpTo(int fd, qint64 limit, int& error) {
    error = 0;
    QByteArray content;
    char buffer[65536];
    // Goes on at exactly limit bytes to see whether another follows: with a limit of 100, a longer
    // file ends the loop at 101.
    while (content.size() <= limit) {
        const size_t want = size_t(qMin<qint64>(sizeof buffer, limit + 1 - content.size()));
        const ssize_t got = ::read(fd, buffer, want);
        // A signal came before any data; the read is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // What was read so far is still returned, so the caller must look at error first.
            error = errno;
            break;
        }
        if (got == 0)
            break;
        content.append(buffer, got);
    }
    return content;
}

} // namespace

QString SystemReason(int error) {
    // The usual causes in the game's language; the system's own words for the rest.
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Kein Platz mehr auf dem Datenträger");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case ENOENT:
        return QStringLiteral("Datei oder Ordner nicht gefunden");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    case EISDIR:
        return QStringLiteral("Dort steht ein Ordner");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele verschachtelte Verweise");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case EBUSY:
        return QStringLiteral("Das Gerät ist belegt");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Each phrase brings its article, as it completes a sentence such as "dort steht ...". Permission
// bits in type do no harm, they are masked off.
QString KindOfFile(mode_t type) {
    switch (type & S_IFMT) {
    case S_IFDIR:
        return QStringLiteral("ein Ordner");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("ein Gerät");
    case S_IFIFO:
        return QStringLiteral("eine benannte Pipe");
    case S_IFSOCK:
        return QStringLiteral("ein Socket");
    default:
        return QStringLiteral("keine gewöhnliche Datei");
    }
}

// An unset variable gives an empty name, which is not absolute, so it falls back to the home
// folder just as a relative one does.
QString XdgBaseFolder(const char* variable, const QString& inHome) {
    const QString folder = QFile::decodeName(qgetenv(variable));
    return QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + QLatin1Char('/') + inHome;
}

// The mask can only be read by setting it, hence the second call that puts it back. A mask of 022
// gives 0644.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The outcome tells which fields count: content for Read, error for Missing and Failed, type for
// NotAFile.
FileReading ReadRegularFile(const QString& path, qint64 limit) {
    FileReading reading;
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [&reading](int error) {
        // Both errors mean that nothing stands at the path, which a caller may want to treat as no
        // failure.
        reading.outcome = error == ENOENT || error == ENOTDIR ? FileReading::Outcome::Missing
                                                              : FileReading::Outcome::Failed;
        reading.error = error;
        return reading;
    };
    const auto notAFile = [&reading](mode_t mode) {
        reading.outcome = FileReading::Outcome::NotAFile;
        reading.type = mode & S_IFMT;
        return reading;
    };

    // The type first: opening a pipe would wait for a writer, and a device may never end.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return notAFile(info.st_mode);
    // O_NONBLOCK keeps the open from waiting if a pipe has taken the name since the stat, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return failed(errno);
    // What was opened is what counts: the name may have been given to something else since.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Saved first, as close may change errno. If fstat itself failed, info still describes the
        // regular file from the stat above, and the next test picks failed.
        const int error = errno;
        ::close(fd);
        return S_ISREG(info.st_mode) ? failed(error) : notAFile(info.st_mode);
    }
    reading.mode = info.st_mode & 07777;
    int error = 0;
    QByteArray content = info.st_size > limit ? QByteArray() : ReadUpTo(fd, limit, error);
    ::close(fd);
    if (error != 0)
        return failed(error);
    // The file may have grown after fstat, so the bytes really read are counted too.
    if (info.st_size > limit || content.size() > limit) {
        reading.outcome = FileReading::Outcome::TooLarge;
        return reading;
    }
    reading.outcome = FileReading::Outcome::Read;
    reading.content = std::move(content);
    return reading;
}

QString FinalPath(const QString& path) {
    QString current = path;
    // The count ends a circle of links, which would otherwise be followed forever.
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current; // a missing name is where a new file will stand
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.constData(), target.data(), target.size());
        // readlink cuts a long target without an error, so a length that fills the buffer counts
        // as too long, and errno has to be set by hand.
        if (length < 0 || length >= target.size()) {
            if (length >= 0)
                errno = ENAMETOOLONG;
            return QString();
        }
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative target counts from the folder of the link: /a/b pointing to ../c becomes
        // /a/../c.
        current = next.startsWith(QLatin1Char('/'))
                      ? next
                      : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    errno = ELOOP;
    return QString();
}

// Returns the reason for a failure. Every failure up to the rename leaves the old file as it was
// and no temporary file open.
QString ReplaceFileWhole(const QString& path, const QByteArray& content, mode_t mode,
                         const std::function<QString(const QString&)>& verify,
                         const WriteSomeFunction& writeSome) {
    // In the target's folder, because a rename cannot cross file systems. mkostemp writes the real
    // name over the X's, so the array is the name from then on.
    QByteArray temporary = QFile::encodeName(path) + TemporarySuffix + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemReason(errno);
    // Takes the finished text, so errno has been read before unlink can change it.
    const auto fail = [&temporary](const QString& reason) {
        ::unlink(temporary.constData());
        return reason;
    };
    const auto failClosing = [&](int error) {
        ::close(fd);
        return fail(SystemReason(error));
    };

    // mkostemp creates the file for its owner alone. fchmod ignores the umask, so mode must
    // already allow for it.
    if (::fchmod(fd, mode) != 0)
        return failClosing(errno);
    // A write may take only a part: if 4 of 10 bytes went out, the next call starts at byte 4 with
    // 6 left.
    for (qsizetype done = 0; done < content.size();) {
        const char* data = content.constData() + done;
        const size_t size = size_t(content.size() - done);
        const ssize_t wrote = writeSome ? writeSome(fd, data, size) : ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return failClosing(errno);
        // No progress and no errno: without this the loop would never end, so it is reported as a
        // full disk.
        if (wrote == 0)
            return failClosing(ENOSPC);
        done += wrote;
    }
    // Before the rename, or a crash could leave the final name on a file whose data never reached
    // the disk.
    if (::fsync(fd) != 0)
        return failClosing(errno);
    // Some file systems report a write error only here. The descriptor is not closed again, so
    // this uses fail and not failClosing.
    if (::close(fd) != 0)
        return fail(SystemReason(errno));

    // What the disk gives back is what counts.
    const QString temporaryPath = QFile::decodeName(temporary);
    const FileReading back = ReadRegularFile(temporaryPath, content.size());
    if (back.outcome != FileReading::Outcome::Read || back.content != content)
        return fail(back.outcome == FileReading::Outcome::Failed
                        ? SystemReason(back.error)
                        : QStringLiteral("die geschriebene Datei weicht vom Gemeinten ab"));
    // The last chance to refuse: a non-empty answer drops the temporary file before the target is
    // touched.
    if (verify) {
        if (const QString wrong = verify(temporaryPath); !wrong.isEmpty())
            return fail(wrong);
    }

    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(SystemReason(errno));
    // The rename itself reaches the disk with the folder. A file system that cannot sync a
    // folder has stored the file all the same.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return QString();
}
