#pragma once

#include "choices.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The players' choices in a small INI file beside the high-score table, in the section
// [Choices]: the level of each seat by its id and the pace of computer turns.
//
//   [Choices]
//   Seat1="normal"
//   Seat2="meister"
//   Seat3="normal"
//   Seat4="einsteiger"
//   Pace="designed"
//
// The paces are "designed", "fast" and "final-write". A key that is missing has its
// default; keys and sections of others are kept by a save.
//
// Loading never writes the file. Only a regular file of at most MaxFileBytes is read;
// whatever else stands there (a folder, a pipe, a link to a device, a file that cannot be
// read or is too large) gives the defaults and a notice, and stays as it is. A damaged or
// foreign file gives the defaults too, and is kept as a copy beside it
// ("choices.ini.damaged-<local time>-<n>", the newest KeptDamagedCopies stay) before
// anything replaces it; the notice names the copy. An id this version does not know (a
// level or pace of a later version) gives the default for its key alone, and is told.
//
// A save builds the whole file, writes it to a temporary file beside it, checks that every
// byte reached the disk and that it reads back as meant, and renames it over the file: a
// failed save leaves the old file as it was, and of two copies of the game saving at the
// same time the later rename wins whole. A file that is a symbolic link stays one.
class ChoicesFile : public ChoicesStore {
public:
    // path: the file as the system's bytes, normally ChoicesPathBeside(the table's path).
    explicit ChoicesFile(const QByteArray& path);

    const QByteArray& Path() const { return path_; }

    GameChoices Load(QString& notice) override;
    // Refuses (StorageError) where something other than a regular file stands, a file that
    // cannot be read, one made read-only, and a damaged file that cannot be kept first.
    void Save(const GameChoices& choices) override;

    // The largest file that is read: the game writes about a hundred bytes.
    static constexpr qint64 MaxFileBytes = 64 * 1024;
    static constexpr int KeptDamagedCopies = 3;

protected:
    // One write() of a save or a kept copy; tests put a full disk here. Returns what write()
    // returns and leaves errno set as it does.
    virtual ssize_t WriteSome(int fd, const char* data, size_t size);

private:
    // A copy of the damaged content beside filePath: one already kept with the same bytes,
    // else a new one. The copy's path, or empty with `failure` set.
    QByteArray KeepDamaged(const QByteArray& filePath, const QByteArray& content, mode_t mode,
                           QString& failure);
    [[noreturn]] void FailSave(const QString& reason) const;

    QByteArray path_;
};

// Where the choices live: "choices.ini" in the folder of the high-score table's file.
QByteArray ChoicesPathBeside(const QByteArray& highscoreStorePath);

// The id of a pace in the file: "designed", "fast", "final-write".
QString PaceId(ComputerPace pace);
