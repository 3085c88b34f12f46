#pragma once

#include "review.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A player's history: what the kept records say of every person who played, game by game and
// over all games. A person is a name exactly as recorded: names that differ in case or in
// blanks are different persons.

// One finished game of one person, told apart as the review tells a Whole seat: Points =
// Start + Luck - Loss, to float rounding.
struct PersonGame {
    QDateTime Started;
    int Seat = 0;
    int Points = 0;
    int Decisions = 0;
    double Loss = 0;  // of all its decisions
    double Luck = 0;  // of all its throws
    double Start = 0; // expected final points before its first throw
    double MeanLoss() const { return Decisions > 0 ? Loss / Decisions : 0.0; }
};

// What the records say of one person.
struct PersonHistory {
    QString Name;
    std::vector<PersonGame> Games; // every game it played through to the end, oldest first
    int Abandoned = 0;             // games it sat in that were abandoned
    int Unfinished = 0; // finished games whose record of it does not play through to the end

    int Count() const { return int(Games.size()); }
    double MeanPoints() const;
    // The standard error of MeanPoints: the sample's standard deviation over the root of the
    // number of games; 0 for fewer than two games.
    double PointsError() const;
    int Best() const; // 0 without a game
    // Over all decisions of all its games.
    double MeanLossPerDecision() const;
    // The standard error of the mean cost per decision, taken over the games' own means;
    // 0 for fewer than two games.
    double LossPerDecisionError() const;
    double MeanLuck() const; // per game
};

// What one record adds to the history.
struct RecordGames {
    bool Read = false; // false: not a record of this game, or damaged past reading
    QString Why;       // English, when not Read
    QDateTime Started;
    bool Finished = false;
    // Every person seat of the record: the game when Whole, else only its name.
    struct Seat {
        QString Name;
        bool Whole = false;
        PersonGame Game;
    };
    std::vector<Seat> Persons;
};
// Reads and values one record's text. A record whose header cannot be read, or with lines
// that cannot be, or without its start, is not Read. Only a finished game with a person seat
// asks `moves` anything. May be called on any thread; `moves` may throw, and what it throws
// passes through.
RecordGames GamesOfRecord(const MoveTable& moves, const QString& text);

// The history of many records, each added as GamesOfRecord gives it.
struct History {
    std::vector<PersonHistory> Persons; // by name, in a stable order (QString::compare)
    int Records = 0;                    // records added that were Read
    int Skipped = 0;                    // records added that were not
    void Add(const RecordGames& games);
};
