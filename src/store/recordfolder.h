#pragma once

#include "record.h"
#include "recordfiles.h"
#include "review.h"
#include "safefile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The folder of game records: one text file per game, named by the time it started in UTC
// ("2026-12-16T12-52-11Z.txt"), written whole with the same care as the high-score table (a
// temporary file, checked writes, fsync, read back, rename). Only the newest records are
// kept; the older ones are pruned, and what killed writes left is tidied, on a thread of the
// folder's own, so a folder of thousands of files never holds the caller.
//
// A record that cannot be kept is told by LostRecord until a later one is: by this object,
// and after a restart by a note beside the records or, where no note could be written, by
// the reason found again.
class RecordFolder : public RecordSink, public RecordShelf {
public:
    static constexpr int DefaultKeep = 200;
    static constexpr qint64 LargestRecordBytes = ::LargestRecordBytes;

    // folder: as the system's bytes; a folder given as text stands for its bytes in the
    // system's encoding.
    explicit RecordFolder(const QByteArray& folder, int keep = DefaultKeep);
    explicit RecordFolder(const QString& folder, int keep = DefaultKeep);
    // Waits for a prune or tidy under way to end: the program never ends inside one.
    ~RecordFolder() override;
    RecordFolder(const RecordFolder&) = delete;
    RecordFolder& operator=(const RecordFolder&) = delete;

    QDateTime Now() override;
    // Writes the record and returns; the prune that follows runs on the folder's thread.
    // @throws StorageError, in German, naming the file and the reason; the review tells it
    // too (LostRecord) until a later record is kept.
    void Keep(const GameRecord& record) override;

    // The newest record, for the review: the one this object kept last while it is there,
    // else the newest by its start. What killed writes left is tidied first.
    QString NewestRecord(QString& reason) override;
    QString LostRecord() override;
    // The record files, newest first, named by their paths.
    QList<QByteArray> Records() override;
    QString Record(const QByteArray& key, QString& reason) override;

    const QByteArray& Folder() const { return folder_; }
    // The paths of the record files in the folder, newest first (RecordFilesIn).
    QList<QByteArray> RecordFiles() const;

    // Blocks until the prune of the last record kept, if any, has ended.
    void WaitForTidy();

    // Where a test puts a full disk.
    void SetWriteSome(WriteSomeFunction writeSome) { writeSome_ = std::move(writeSome); }
    // Where a test holds the folder's thread: BeforeTidy runs on it as each prune begins,
    // Closing on the destroying thread before it waits for the prune.
    struct TidyHooks {
        std::function<void()> BeforeTidy;
        std::function<void()> Closing;
    };
    void SetTidyHooks(TidyHooks hooks) { hooks_ = std::move(hooks); }

private:
    // Writes the record under the folder's lock; returns its file. When its write fails the
    // reason is left in the note beside the records (`noted`), as far as the disk takes it.
    QByteArray KeepFile(const GameRecord& record, bool& noted);
    // The note of a lost record; `reserved`, the empty name the record was to have, goes or
    // becomes the note where the disk takes no more.
    void WriteNote(const QString& reason, const QByteArray& reserved);
    QByteArray NotePath() const;
    // What the note, or the folder itself, says of a record lost before this object kept any.
    QString EarlierLoss() const;
    // A record of this object that no prune removes until the one its Keep asks for ran.
    void Protect(const QByteArray& path);
    void ScheduleTidy();
    void TidyLoop();
    // Removes the oldest records past the number kept; the protected ones always stay.
    void RemoveOldest();

    QByteArray folder_;
    int keep_;
    WriteSomeFunction writeSome_;
    TidyHooks hooks_;

    std::mutex stateMutex_;
    QString lost_;        // why the last record could not be kept
    QByteArray lastKept_; // the file of the last record kept
    bool ended_ = false;  // a record was kept or lost by this object

    std::mutex tidyMutex_;
    std::condition_variable tidyChanged_;
    bool tidyWanted_ = false;
    bool tidyRunning_ = false;
    bool closing_ = false;
    QList<QByteArray> tidyKeeps_; // protected records, oldest first
    std::thread tidier_;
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
// The record file at path as ReadNewestRecord reads it.
RecordFile ReadRecordFile(const QByteArray& path);
