#pragma once

// Reading and replacing the game's own small files with care: only a regular file is read,
// and never more than a bound; a file is replaced whole or not at all.
//
// Paths are the system's bytes, from the environment down to the system calls. A folder's
// name need not be text: a Latin-1 "é" under a UTF-8 locale has no QString that names the
// folder again, so a path that went through QString would name another folder.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <sys/types.h>

// What reading a file found.
struct FileReading {
    enum class Outcome {
        Read,     // content holds the whole file
        Missing,  // no file there (nor a folder on the way)
        TooLarge, // a regular file longer than the bound; content is empty
        NotAFile, // a folder, device, pipe or socket stands there; nothing was read
        Failed,   // the system refused; error holds why
    };
    Outcome outcome = Outcome::Missing;
    QByteArray content;
    int error = 0;   // Failed: the errno
    mode_t type = 0; // NotAFile: the S_IFMT bits of what stands there
    mode_t mode = 0; // Read, TooLarge: the file's permission bits
};

// Reads the file at path (links followed) when it is a regular file of at most limit bytes.
// Opening a pipe or device does not block or read: the type is looked at first.
FileReading ReadRegularFile(const QByteArray& path, qint64 limit);

// The file that path finally names: symbolic links followed, one by one, to a name that is
// not a link (it may not exist yet). Empty, with errno set, when the links loop or cannot be
// read.
QByteArray FinalPath(const QByteArray& path);

// "ein Ordner", "eine benannte Pipe": what stands at a path that is not a regular file, for
// the players' eyes.
QString KindOfFile(mode_t type);

// One write() of a save; a test puts a full disk here. Returns what write() returns and
// leaves errno set as it does.
using WriteSomeFunction = std::function<ssize_t(int fd, const char* data, size_t size)>;

// What the name of a save's temporary file adds to the name of the file it replaces, before
// six characters of its own.
constexpr const char* TemporarySuffix = ".saving-";

// Replaces the file at path with content as one step: a temporary file beside it gets the
// content (every write, the fsync and the close checked), is read back and checked, gets
// the permission bits mode, and is renamed over path; the folder is synced after. verify,
// when given, looks at the temporary file and returns why it is not what was meant (empty
// when it is). Returns why the file could not be replaced, in German (empty on success);
// on any failure path is as it was and no temporary file is left.
QString ReplaceFileWhole(const QByteArray& path, const QByteArray& content, mode_t mode,
                         const std::function<QString(const QByteArray&)>& verify = {},
                         const WriteSomeFunction& writeSome = {});

// The base folder an XDG variable names ("XDG_CONFIG_HOME"), or `inHome` under the home
// folder (".config") where the variable is unset, empty or not an absolute path; the bytes
// as the environment holds them.
QByteArray XdgBaseFolder(const char* variable, const char* inHome);

// Whether this user may change the file at the path: a file that was made read-only stays
// as it is, also for its owner. True where no file stands yet.
bool MayChange(const QByteArray& path);

// A path for the players' eyes; bytes that are not text show as U+FFFD.
QString ShownPath(const QByteArray& path);
// The folder that holds path ("." for a bare name) and the last part of path.
QByteArray FolderOf(const QByteArray& path);
QByteArray FileNameOf(const QByteArray& path);
// Makes the folder and every missing one above it. False, with errno set, when one cannot
// be made or something other than a folder stands in the way.
bool MakeFolders(const QByteArray& folder);
// The names of the regular files in folder (links followed, hidden ones too); none when
// the folder cannot be read.
QList<QByteArray> FileNames(const QByteArray& folder);
// A file name as a pattern matches it: each byte one character (Latin-1), so that a name
// that is not text matches as exactly as one that is.
QString NameForMatching(const QByteArray& name);

// A name under which Qt's own file classes open the file at path, whatever bytes the names
// of its folders hold: the path itself where it is text, else the file's name within an
// open descriptor of its folder ("/proc/self/fd/<n>/<name>"), open while this lives.
// Empty when the file's own name is not text.
class QtOpenableName {
public:
    explicit QtOpenableName(const QByteArray& path);
    ~QtOpenableName();
    QtOpenableName(const QtOpenableName&) = delete;
    QtOpenableName& operator=(const QtOpenableName&) = delete;
    const QString& Name() const { return name_; }

private:
    int folderFd_ = -1;
    QString name_;
};

// The permission bits a new file gets under the process's umask.
mode_t NewFileMode();

// "Kein Platz mehr auf dem Datenträger": why the system refused, in German for the usual
// causes and in the system's own words for the rest.
QString SystemReason(int error);
