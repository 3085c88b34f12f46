#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Where the high-score table lives: one key holding ten text values "H1" .. "H10". The
// table decides order, format and repairs; a storage only reads and writes texts.
class HighscoreStorage {
public:
    // Held while one copy of the game re-reads, changes and saves the table; releasing it
    // (destroying it) lets the next copy in.
    class Lock {
    public:
        virtual ~Lock() = default;
    };

    using Values = std::vector<std::pair<QString, QString>>; // value name, text

    virtual ~HighscoreStorage() = default;

    // The store as it is now, read in one go. Another copy of the game may change it right
    // after, unless the lock is held.
    struct Table {
        bool KeyExists = false;
        // The key's values by name; nullopt for a stored value that is not text.
        std::map<QString, std::optional<QString>> Texts;
        // The store holds more than a table can: it counts as damaged as a whole.
        bool TooLarge = false;
    };
    // @throws StorageError when the store exists but cannot be read.
    virtual Table ReadTable() = 0;
    // Removes the key with all its values; nothing happens when it does not exist.
    // @throws StorageError when the change cannot be stored.
    virtual void DeleteKey() = 0;
    // Makes the key exist, empty. A store that cannot keep an empty key may do nothing:
    // writing a value creates the key too.
    // @throws StorageError when the change cannot be stored.
    virtual void CreateKey() = 0;
    // Makes the key hold exactly these values (creating it when missing) as one step:
    // afterwards the store holds either all of them or what it held before, unchanged.
    // @throws StorageError when they cannot be stored; the message names the store and why.
    virtual void WriteValues(const Values& values) = 0;
    // Keeps a copy of the stored table beside it before a repair overwrites it, and returns
    // where the copy lies for the players' eyes; empty when there is nothing to keep.
    // @throws StorageError when the copy cannot be made.
    virtual QString KeepDamagedCopy() = 0;
    // Waits until no other copy of the game holds the table's lock, then holds it. The wait
    // may last seconds: a window hands its work on the table to a StoreRunner.
    // @throws StorageError when the lock cannot be had in reasonable time.
    virtual std::unique_ptr<Lock> LockTable() = 0;
};
