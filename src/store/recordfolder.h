#pragma once

#include "record.h"
#include "review.h"
#include "safefile.h"

#include <QString>
#include <QStringList>

#include <mutex>

// The folder of game records: one text file per game, named by the time it started
// ("2026-12-16T13-52-11.txt"), written whole with the same care as the high-score table
// (a temporary file, checked writes, fsync, read back, rename). Only the newest records
// are kept.
class RecordFolder : public RecordSink, public RecordShelf {
public:
    static constexpr int DefaultKeep = 200;
    // Records larger than this are not read back (no game comes near it).
    static constexpr qint64 LargestRecordBytes = 1 << 20;

    // folder: as the system's bytes; a folder given as text stands for its bytes in the
    // system's encoding.
    explicit RecordFolder(const QByteArray& folder, int keep = DefaultKeep);
    explicit RecordFolder(const QString& folder, int keep = DefaultKeep);

    QDateTime Now() override;
    // @throws StorageError, in German, naming the file and the reason; the review tells it
    // too (LostRecord) until a later record is kept.
    void Keep(const GameRecord& record) override;

    // The newest record, for the review.
    QString NewestRecord(QString& reason) override;
    QString LostRecord() override;

    const QByteArray& Folder() const { return folder_; }
    // The paths of the record files in the folder, newest first (by the start in the name,
    // then by the number of a game begun in the same second).
    QList<QByteArray> RecordFiles() const;

    // Where a test puts a full disk.
    void SetWriteSome(WriteSomeFunction writeSome) { writeSome_ = std::move(writeSome); }

private:
    // A name of its own for the record: two copies of the game that start games in the
    // same second get different files.
    QByteArray ReserveName(const QDateTime& started) const;
    void KeepFile(const GameRecord& record);
    void RemoveOldest() const;

    QByteArray folder_;
    int keep_;
    WriteSomeFunction writeSome_;
    std::mutex lostMutex_;
    QString lost_; // why the last record could not be kept
};

// Where this user's game records live: <data dir>/Quobble/games, the data dir being
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QByteArray DefaultRecordFolder();

// What reading the newest record of a folder found: its text, or why it could not be read
// (in German). Empty text and empty reason: there is no record yet.
struct RecordFile {
    QByteArray Path;
    QString Text;
    QString Reason;
};
RecordFile ReadNewestRecord(const QByteArray& folder);
