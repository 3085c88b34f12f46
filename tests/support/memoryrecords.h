#pragma once

// A record sink that keeps the records in memory, at a clock the test sets.

#include "record.h"
#include "storageerror.h"

#include <QStringList>

#include <vector>

class MemoryRecords : public RecordSink {
public:
    std::vector<GameRecord> Kept;
    QDateTime Clock = QDateTime(QDate(2026, 12, 16), QTime(13, 52, 11), Qt::OffsetFromUTC, 3600);
    int Failures = 0;           // Keep calls that failed
    bool Fail = false;          // every Keep throws
    QStringList* Log = nullptr; // when set, each Keep is written there as "record kept"

    QDateTime Now() override { return Clock; }
    void Keep(const GameRecord& record) override {
        if (Log)
            *Log << QStringLiteral("record kept");
        if (Fail) {
            ++Failures;
            throw StorageError(QStringLiteral("games: kein Speicherplatz"));
        }
        Kept.push_back(record);
    }
};
