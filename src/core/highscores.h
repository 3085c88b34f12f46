#pragma once

#include "highscorestorage.h"
#include "seams.h"

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

constexpr int HighscorePlaces = 10;

// One place of the table.
struct THScore {
    QString Name;
    qint32 Score = 0;
};

// The ten-place high-score table over a storage. An entry text is the score in three digits,
// a comma and the name ("045,Spieler 2"); the value "Hn" holds place n, "H1" the best.
//
// The working list holds the entry texts in ascending order (item 0 the lowest, item 9 the
// best), compared case-insensitively by the collation of QLocale() as it is when the table
// is made. It always holds ten texts, so HScore always has ten places to show.
class HighscoreTable : public HighscoreSink {
public:
    explicit HighscoreTable(HighscoreStorage& storage);

    // Where the table's callers run their work on it (its loads, entries, clears): one
    // that keeps the window alive while the store waits for another copy of the game.
    // Null: at once, on the caller's thread. The table itself runs nothing there; whoever
    // calls it from a window hands the call to this runner and reads the results in `then`.
    void SetRunner(StoreRunner* runner) { runner_ = runner; }
    StoreRunner& Runner() override { return runner_ ? *runner_ : StoreAtOnce::Shared(); }

    // Reads the ten stored texts into the working list and renews HScore. A table with a
    // malformed value (not text, or a non-empty text whose fourth character is not a comma
    // or whose first three characters are not digits) is reset to ten default entries; missing
    // values are written with the default entry. An empty text is kept and takes the lowest
    // place. A repair is written under the storage's lock after reading the table afresh,
    // so it never overwrites what another copy stored meanwhile; a table that needs no
    // repair is not written. Before a repair overwrites a stored table, the storage keeps
    // a copy of it (none of a new or cleared one), and TakeNotice() then tells where.
    // @throws StorageError when the table cannot be read, or the repair cannot be stored.
    // After a failed reset the working list and HScore stay as they were; after failed
    // defaults they hold what was read, with the default entry in place of every missing
    // value.
    void LoadHighscores();
    // Renews HScore from the working list. A place whose text has no usable score part
    // (an empty text) gets an empty name and no points.
    void ParseHighscores();
    // Renews HScore and writes the whole working list to the storage in one step, under the
    // storage's lock. What another copy stored since the last load is replaced.
    // @throws StorageError when it cannot be stored.
    void SaveHighscores();
    // Enters one result. Holding the storage's lock it re-reads the stored table, so results
    // that another copy of the game stored in the meantime stay, puts the new text at its
    // sorted place (below every text equal to it) and drops the lowest text, which may be
    // the new one, and saves. A damaged stored table is kept and reset first, as by a load.
    // @throws StorageError when the lock cannot be had or the table cannot be read or
    // stored; the working list then stays as it was.
    void AddHighscore(int score, const QString& name) override;
    // Deletes the stored table, under the lock, and leaves the key empty; the working list
    // and HScore stay. The next load writes ten default entries.
    // @throws StorageError when the change cannot be stored.
    void ClearHighscores();
    // What the players must hear of although nothing failed: a damaged table that was kept
    // and repaired. Empty when there is nothing; taking it empties it.
    QString TakeNotice() override;

    // "045,Spieler 2": the score padded to three digits, a comma, the name as it is.
    static QString EntryText(int score, const QString& name);
    // The stored name of place n: "H1" .. "H10".
    static QString ValueName(int place);
    // The ten values to store for a sorted working list: H1 its last (best) text.
    static HighscoreStorage::Values StoredValues(const QStringList& entries);
    // "000,Quobble": what every place holds in a new table.
    static QString DefaultEntry() { return QStringLiteral("000,Quobble"); }

    // The working list, item 0 the lowest text.
    const QStringList& Entries() const { return entries_; }

    // Places 1..10, place 1 the best; slot 0 is never used. Empty names and zero scores
    // until the first parse.
    std::array<THScore, HighscorePlaces + 1> HScore;

private:
    // The stored table as read now: its entries in working-list order, and what a load
    // must repair.
    struct Reading {
        QStringList entries;
        bool reset = false;   // a malformed value: ten defaults replace the table
        bool missing = false; // values missing: the defaults fill them in
    };
    Reading ReadStored();
    // Keeps a damaged table before a repair overwrites it, and words the notice; returns
    // where the copy lies, empty when none was made.
    QString KeepDamaged(const Reading& reading);
    // Writes the table. When that fails after a damaged table was kept (a table too large
    // is moved aside, not copied), the error says where the copy lies, and no notice
    // claims a repair.
    void Store(const QStringList& entries, const QString& keptCopy);
    // Whether a stored value spoils the whole table.
    static bool IsMalformed(const std::optional<QString>& value);
    // Puts a text at its sorted place, below every text that compares equal to it.
    static void InsertSorted(QStringList& list, const QString& text, const QCollator& collator);

    HighscoreStorage& storage_;
    StoreRunner* runner_ = nullptr;
    QCollator collator_;
    QStringList entries_;
    QString notice_;
};

// The longest name a player can enter, in characters as a person counts them.
constexpr int MaxNameLength = 29;

// A typed or pasted name as the game takes it: line breaks, tabs and other control
// characters dropped, and cut after `limit` characters as a person counts them, so that
// no character is split (a surrogate pair, a letter with its accents, an emoji sequence).
QString FitName(const QString& typed, int limit = MaxNameLength);
