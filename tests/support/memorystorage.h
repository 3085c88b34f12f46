#pragma once

// A high-score storage in memory, shaped like the real one: a key that exists or not, and
// named values that are text or, to stand for a hand-edited store, not text (nullopt).

#include "highscorestorage.h"
#include "storageerror.h"

#include <QStringList>

#include <map>
#include <optional>

class MemoryStorage : public HighscoreStorage {
public:
    bool Key = false;
    std::map<QString, std::optional<QString>> Stored; // only while Key is true
    bool FailWrites = false;      // every write and deletion throws, and changes nothing
    bool FailValueWrites = false; // WriteValues throws and changes nothing; deletions work
    int Writes = 0;               // successful WriteValues calls
    int LocksHeld = 0;
    int LocksTaken = 0;
    int WritesUnderLock = 0;
    QList<QStringList> DamagedCopies; // the texts of every table kept as damaged

    // Puts ten texts as "H1".."H10"; an empty QString still counts as a value.
    void Put(const QStringList& texts) {
        Key = true;
        Stored.clear();
        for (int n = 1; n <= texts.size(); ++n)
            Stored[QStringLiteral("H%1").arg(n)] = texts.at(n - 1);
    }
    // The stored texts "H1".."H10"; a missing value shows as "<missing>", a value that is
    // not text as "<other>".
    QStringList Texts() const {
        QStringList texts;
        for (int n = 1; n <= 10; ++n) {
            const auto it = Stored.find(QStringLiteral("H%1").arg(n));
            if (!Key || it == Stored.end())
                texts << QStringLiteral("<missing>");
            else
                texts << (it->second ? *it->second : QStringLiteral("<other>"));
        }
        return texts;
    }

    bool TooLarge = false; // reads as a store that holds more than a table can
    int Reads = 0;         // ReadTable calls

    Table ReadTable() override {
        ++Reads;
        Table table;
        table.TooLarge = TooLarge;
        if (!TooLarge && Key) {
            table.KeyExists = true;
            table.Texts = Stored;
        }
        return table;
    }
    void DeleteKey() override {
        Fail();
        Key = false;
        Stored.clear();
    }
    void CreateKey() override {
        Fail();
        Key = true;
    }
    void WriteValues(const Values& values) override {
        Fail();
        if (FailValueWrites)
            throw StorageError(QStringLiteral("Quobble.ini: kein Speicherplatz"));
        Key = true;
        TooLarge = false;
        Stored.clear();
        for (const auto& [name, text] : values)
            Stored[name] = text;
        ++Writes;
        if (LocksHeld > 0)
            ++WritesUnderLock;
    }

    QString KeepDamagedCopy() override {
        Fail();
        if (!Key || Stored.empty())
            return QString();
        DamagedCopies << Texts();
        return QStringLiteral("Kopie %1").arg(DamagedCopies.size());
    }

    class MemoryLock : public Lock {
    public:
        explicit MemoryLock(int& held)
            : held_(held) {
            ++held_;
        }
        ~MemoryLock() override { --held_; }

    private:
        int& held_;
    };
    std::unique_ptr<Lock> LockTable() override {
        ++LocksTaken;
        return std::make_unique<MemoryLock>(LocksHeld);
    }

private:
    void Fail() const {
        if (FailWrites)
            throw StorageError(QStringLiteral("Quobble.ini: kein Speicherplatz"));
    }
};
