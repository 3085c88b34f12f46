#pragma once

// The players' choices kept in memory, shaped like the settings file: what Load gives (with
// the notice of a file it could not use), and saves that work or fail.

#include "choices.h"
#include "storageerror.h"

#include <vector>

class MemoryChoices : public ChoicesStore {
public:
    GameChoices Stored;
    QString LoadNotice;  // what Load tells, as a damaged file would
    QString SaveFailure; // when set, every Save throws it and keeps nothing
    int Loads = 0;
    std::vector<GameChoices> Saved; // every save that was kept, in order

    GameChoices Load(QString& notice) override {
        ++Loads;
        notice = LoadNotice;
        return Stored;
    }
    void Save(const GameChoices& choices) override {
        if (!SaveFailure.isEmpty())
            throw StorageError(SaveFailure);
        Stored = choices;
        Saved.push_back(choices);
    }
};
