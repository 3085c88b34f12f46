#pragma once

#include "game.h"

// The computer's play for the seat whose turn it is: the whole turn, the hold decision
// between throws and the category choice after the last throw. It works on the one game
// through the same operations a person triggers, and reaches the screen, chance and time
// only through the game's seams.
class ComputerPlayer {
public:
    explicit ComputerPlayer(Game& game)
        : game_(game) {}

    // The pause after every throw and every hold decision, so the table can follow.
    static constexpr int PauseMs = 500;

    // One computer turn, the body of the computer-turn trigger: up to three throws, an
    // immediate write of a five of a kind, full house, big or small street, holds between
    // throws, a category after the last throw, and then the turn is passed on. The next
    // seat's turn is only armed (by NextPlayer), never played from in here.
    void PlayTurn();

    // Holds the dice to keep out of the next throw and shows them held at once.
    // Expects thrown dice with none held; only ever sets holds.
    void CompChooseHolds();
    // Writes the dice after the last throw into one open category of the current seat.
    // True when PlaceScore accepted a category; false when none was open.
    bool CompChooseCategory();

    // Writes at once one of the combinations that are never rethrown: a five of a kind,
    // a full house, a big or a small street, tested in that order. True when one was open
    // and written (the turn is then over).
    bool WriteImmediate();

    // Every die showing the face becomes held; the dice are repainted even when none does.
    void HoldAllOfFace(int face);
    // Holds the die at the position (1..5) and repaints the dice.
    void HoldDie(int position);
    // Holds the leftmost die showing the face; nothing when no die shows it.
    void HoldOneOfFace(int face);

private:
    // What one decision reads of the dice as they lie: the faces, counted once, and the
    // categories the seat may still write for them.
    struct Hand {
        FaceCounts Counts;
        unsigned Open = 0; // bit c set while category c may take the dice
        qint32 QuobbleCell = -1;

        bool IsOpen(int category) const { return (Open >> category) & 1u; }
        int Value(int category) const { return ::CategoryValue(category, Counts, QuobbleCell); }
        // A group of this face is worth keeping: its upper category, the five of a kind,
        // or a four or three of a kind can still take it.
        bool Wanted(int face) const;
    };
    // The categories whose cells are unwritten (bit c); the sheet does not change within a
    // turn until its one write, so a turn reads it once.
    unsigned Unwritten() const;
    Hand Look(unsigned unwritten) const;
    Hand Look() const { return Look(Unwritten()); }

    bool WriteImmediate(const Hand& hand);
    void CompChooseHolds(const Hand& hand);
    bool CompChooseCategory(const Hand& hand);

    const TScoreSheet& Sheet() const { return game_.Sheets[game_.CurrPlayer]; }

    Game& game_;
};
