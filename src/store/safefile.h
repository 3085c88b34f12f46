#pragma once

// Reading and replacing the game's own small files with care: only a regular file is read,
// and never more than a bound; a file is replaced whole or not at all.

#include <QByteArray>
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
FileReading ReadRegularFile(const QString& path, qint64 limit);

// The file that path finally names: symbolic links followed, one by one, to a name that is
// not a link (it may not exist yet). Empty, with errno set, when the links loop or cannot be
// read.
QString FinalPath(const QString& path);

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
QString ReplaceFileWhole(const QString& path, const QByteArray& content, mode_t mode,
                         const std::function<QString(const QString&)>& verify = {},
                         const WriteSomeFunction& writeSome = {});

// The base folder an XDG variable names ("XDG_CONFIG_HOME"), or `inHome` under the home
// folder (".config") where it is unset or relative, as the base directory rules say.
QString XdgBaseFolder(const char* variable, const QString& inHome);

// The permission bits a new file gets under the process's umask.
mode_t NewFileMode();

// "Kein Platz mehr auf dem Datenträger": why the system refused, in German for the usual
// causes and in the system's own words for the rest.
QString SystemReason(int error);
