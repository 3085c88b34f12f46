#pragma once

// The files of a folder of game records as more than one copy of the game shares them: their
// names and order, the lock that keeps a tidy away from a record being written, what killed
// writes leave behind, and why a folder takes no record.
//
// A record is named by its start in UTC ("2026-12-16T12-52-11Z.txt", "...Z-2.txt" for a
// second game begun in the same second); records named in local time by earlier versions
// ("2026-12-16T13-52-11.txt") are read alike. Folders and paths are the system's bytes, as
// the store keeps them; messages show them with ShownPath.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Records larger than this are not read back (no game comes near it).
constexpr qint64 LargestRecordBytes = 1 << 20;

// The paths of the record files of the folder, newest first: by the start the record's
// header states, else by the time in its name, then by the number of a game begun in the
// same second. An empty file is no game and is left out.
QList<QByteArray> RecordFilesIn(const QByteArray& folder);

// A name of its own for a record begun at `started`, taken by creating the empty file: two
// copies of the game that start games in the same second get different files.
// @throws StorageError naming the file and the reason.
QByteArray ReserveRecordName(const QByteArray& folder, const QDateTime& started);

// Held while a record is written into the folder (shared: copies of the game write side by
// side) or while what killed writes left is tidied (exclusive, and only when no write is
// under way). The system lets go of it when its holder dies.
class RecordsLock {
public:
    enum class Purpose { Writing, Tidying };
    // Writing waits for a tidy to end; Tidying does not wait.
    RecordsLock(const QByteArray& folder, Purpose purpose);
    ~RecordsLock();
    RecordsLock(const RecordsLock&) = delete;
    RecordsLock& operator=(const RecordsLock&) = delete;

    bool Held() const { return fd_ >= 0; }

    // The lock file's name in the folder.
    static constexpr const char* FileName = ".lock";

private:
    int fd_ = -1;
};

// What a tidy of killed writes did.
struct Leftovers {
    int Finished = 0;  // whole records of a write killed before its rename, given their name
    int Removed = 0;   // temporary files of cut-short writes, and names reserved but never filled
    bool Busy = false; // a write was under way: nothing was touched
};

// Tidies what writes killed in the folder left: a record's temporary file that holds a whole
// record (it ends with its end line) takes the record's name when that name is still empty
// or free; any other of its temporary files goes, and so does a record name left empty.
// Only while no copy of the game writes a record there; nothing else is touched.
Leftovers TidyLeftovers(const QByteArray& folder);

// The note beside the records that tells a later start why a record could not be kept.
constexpr const char* LostNoteName = ".lost-record";

// Makes the folder and the folders above it where missing. Returns why it cannot be made
// (German, naming the folder), empty when it stands.
QString MakeRecordFolder(const QByteArray& folder);

// Why no record can be written into the folder, found without writing anything (German,
// naming the folder): a file in its place, symbolic links that loop, a folder that cannot be
// made or written. Empty when nothing stands in the way that can be seen so.
QString FolderProblem(const QByteArray& folder);
