/*
 * Reads files whole, replaces them whole and works out paths, on raw path bytes and direct system
 * calls. ReplaceFileWhole writes a temporary file beside the target, reads it back through
 * ReadRegularFile and only then renames it into place. Failures reach the caller in three ways: as
 * German text from SystemReason, as a FileReading outcome, or as errno left set by MakeFolders and
 * FinalPath. An open descriptor outlives a call only in QtOpenableName, which holds it as long as
 * the object lives.
 */
#include "safefile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads what is left of fd, up to limit + 1 bytes so that a longer file shows as one.
QByteArray ReadUpTo(int fd, qint64 limit, int& error) {
    error = 0;
    QByteArray content;
    char buffer[65536];
    while (content.size() <= limit) {
        // With a limit of 10 and 4 bytes read, at most 7 more are asked for; an eleventh byte ends
        // the loop and tells the caller the file is too long.
        const size_t want = size_t(qMin<qint64>(sizeof buffer, limit + 1 - content.size()));
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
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

// Takes a whole st_mode or its type bits alone, since it masks them itself. The words complete a
// sentence such as "dort steht ein Ordner".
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

bool MayChange(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return true; // a new file
    // The owner's write bit decides for the user's own file, so mode 0444 counts as protected even
    // for root, whom access() would let through. A rename would not notice, as it asks only for
    // rights on the folder.
    if (info.st_uid == ::geteuid())
        return (info.st_mode & S_IWUSR) != 0;
    return ::access(path.constData(), W_OK) == 0;
}

QString ShownPath(const QByteArray& path) {
    return QFile::decodeName(path);
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened
// or joined and is never empty.
QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray FileNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QString NameForMatching(const QByteArray& name) {
    // Latin-1 turns each byte into exactly one character, so bytes that are not valid UTF-8 still
    // match one for one. The result is not for display.
    return QString::fromLatin1(name);
}

QByteArray XdgBaseFolder(const char* variable, const char* inHome) {
    const QByteArray folder = qgetenv(variable);
    // An unset, empty or relative value fails this test alike and leads to the home folder.
    if (folder.startsWith('/'))
        return folder;
    QByteArray home = qgetenv("HOME");
    // "/home/x//" becomes "/home/x"; a lone "/" is kept for the next test, which avoids a path
    // beginning with two slashes.
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    if (home.isEmpty() || home == "/")
        return QByteArray("/") + inHome;
    return home + '/' + inHome;
}

// Works upwards until a folder exists, then makes the missing ones on the way back. On false,
// errno holds the cause; stat succeeded on a file in the way, so ENOTDIR is set by hand.
bool MakeFolders(const QByteArray& folder) {
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    const QByteArray above = FolderOf(folder);
    if (above != folder && !MakeFolders(above))
        return false;
    // Another copy of the game may make the same folder at the same time.
    return ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST;
}

// The names come in the order the system lists them, unsorted. stat follows links, so a link to a
// regular file is listed and a dangling one is not; a folder that cannot be opened gives an empty
// list.
QList<QByteArray> FileNames(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        struct stat info {};
        if (name != "." && name != ".." && ::stat((folder + '/' + name).constData(), &info) == 0 &&
            S_ISREG(info.st_mode))
            names << name;
    }
    ::closedir(listing);
    return names;
}

QtOpenableName::QtOpenableName(const QByteArray& path) {
    const QString text = QFile::decodeName(path);
    // Qt opens files by text, so a path serves as it is only if decoding and encoding give back
    // the same bytes.
    if (QFile::encodeName(text) == path) {
        name_ = text;
        return;
    }
    const QByteArray fileName = FileNameOf(path);
    const QString fileText = QFile::decodeName(fileName);
    if (QFile::encodeName(fileText) != fileName)
        return;
    // Only the folder's bytes resist decoding here, so the name goes through its open descriptor
    // under /proc. That name works only while folderFd_ is open, which is why the destructor
    // closes it.
    folderFd_ = ::open(FolderOf(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ >= 0)
        name_ = QStringLiteral("/proc/self/fd/%1/%2").arg(folderFd_).arg(fileText);
}

QtOpenableName::~QtOpenableName() {
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

mode_t NewFileMode() {
    // The mask can be read only by setting another, hence the second call that puts it back. A
    // mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

FileReading ReadRegularFile(const QByteArray& path, qint64 limit) {
    FileReading reading;
    const QByteArray& name = path;
    const auto failed = [&reading](int error) {
        // ENOTDIR counts as missing too: when a part of the path is a file, nothing can stand
        // below it.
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
    // O_NONBLOCK keeps the open from waiting should a pipe have taken the name since the stat.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return failed(errno);
    // What was opened is what counts: the name may have been given to something else since.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // errno is saved before close can change it. If fstat failed, info still holds the regular
        // type from the stat above, which is how the return tells the two cases apart.
        const int error = errno;
        ::close(fd);
        return S_ISREG(info.st_mode) ? failed(error) : notAFile(info.st_mode);
    }
    reading.mode = info.st_mode & 07777;
    int error = 0;
    // A file of exactly `limit` bytes is accepted. One that grows after fstat is still caught, by
    // the extra byte ReadUpTo asks for.
    QByteArray content = info.st_size > limit ? QByteArray() : ReadUpTo(fd, limit, error);
    ::close(fd);
    if (error != 0)
        return failed(error);
    if (info.st_size > limit || content.size() > limit) {
        reading.outcome = FileReading::Outcome::TooLarge;
        return reading;
    }
    reading.outcome = FileReading::Outcome::Read;
    reading.content = std::move(content);
    return reading;
}

// Follows links in the last part of the path, because a rename onto a link replaces the link and
// not its target. An empty result means failure, with errno set; a loop of links ends as ELOOP.
QByteArray FinalPath(const QByteArray& path) {
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current; // a missing name is where a new file will stand
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.constData(), target.data(), target.size());
        // readlink cuts a long target without saying so, so a completely filled buffer counts as
        // too long.
        if (length < 0 || length >= target.size()) {
            if (length >= 0)
                errno = ENAMETOOLONG;
            return QByteArray();
        }
        target.truncate(length);
        // A relative target counts from the link's own folder: "/a/b" pointing to "c" leads to
        // "/a/c".
        current = target.startsWith('/') ? target : FolderOf(current) + '/' + target;
    }
    errno = ELOOP;
    return QByteArray();
}

// Returns an empty string on success, else the reason. Until the rename, `path` keeps its old
// content, or stays the empty file that reserved the name.
QString ReplaceFileWhole(const QByteArray& path, const QByteArray& content, mode_t mode,
                         const std::function<QString(const QByteArray&)>& verify,
                         const WriteSomeFunction& writeSome) {
    // The temporary file stands in the same folder because rename cannot cross file systems.
    // mkostemp writes the chosen name over the X's.
    QByteArray temporary = path + TemporarySuffix + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemReason(errno);
    const auto fail = [&temporary](const QString& reason) {
        ::unlink(temporary.constData());
        return reason;
    };
    // The error comes in as a value, read from errno before close and unlink can overwrite it.
    const auto failClosing = [&](int error) {
        ::close(fd);
        return fail(SystemReason(error));
    };

    // mkostemp creates the file for its owner alone. fchmod ignores the umask, so `mode` must
    // already allow for it, as NewFileMode does.
    if (::fchmod(fd, mode) != 0)
        return failClosing(errno);
    for (qsizetype done = 0; done < content.size();) {
        const char* data = content.constData() + done;
        const size_t size = size_t(content.size() - done);
        // A write may take only part: if 60 of 100 bytes go through, the next round offers the 40
        // from offset 60.
        const ssize_t wrote = writeSome ? writeSome(fd, data, size) : ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return failClosing(errno);
        // Without this a write that takes nothing would repeat forever; it is reported as a full
        // disk.
        if (wrote == 0)
            return failClosing(ENOSPC);
        done += wrote;
    }
    // The content must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0)
        return failClosing(errno);
    // Some file systems report a failed write only at close. The descriptor is not closed a second
    // time, hence fail and not failClosing.
    if (::close(fd) != 0)
        return fail(SystemReason(errno));

    // What the disk gives back is what counts.
    const FileReading back = ReadRegularFile(temporary, content.size());
    if (back.outcome != FileReading::Outcome::Read || back.content != content)
        return fail(back.outcome == FileReading::Outcome::Failed
                        ? SystemReason(back.error)
                        : QStringLiteral("die geschriebene Datei weicht vom Gemeinten ab"));
    // The check gets the temporary file's path, so a rejection still leaves the old file in place.
    if (verify) {
        if (const QString wrong = verify(temporary); !wrong.isEmpty())
            return fail(wrong);
    }

    if (::rename(temporary.constData(), path.constData()) != 0)
        return fail(SystemReason(errno));
    // The rename itself reaches the disk with the folder. A file system that cannot sync a
    // folder has stored the file all the same.
    const QByteArray folder = FolderOf(path);
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return QString();
}
