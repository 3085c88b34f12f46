#pragma once

#include "decision.h"
#include "game.h"
#include "perfectplay.h"
#include "review.h"
#include "wording.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The best move for the current seat by perfect play, and what it is worth.
struct Advice {
    TurnMove Move;
    double Expected = 0; // the seat's expected final Points when it plays perfectly from here
};

// Answers "what is the best move now?" for a person's turn from the table of perfect play.
// It reads the game and returns the move as a value, as the computer player does; it never
// changes the game. Immutable once made, so it may be built on one thread and asked on
// another.
class Adviser {
public:
    Adviser(MoveTable moves, std::size_t memoryBytes)
        : moves_(std::move(moves))
        , memoryBytes_(memoryBytes) {}

    // Computes the whole table of perfect play for our rules on `threads` threads (a second
    // or two on one core). Null when `stop` turned true while it computed.
    static std::unique_ptr<const Adviser> Build(int threads,
                                                const std::atomic<bool>* stop = nullptr);

    // Whether there is advice to give: a person has the turn in rounds 1 to 14, and the
    // sheet and dice are ones a game can reach (a seat cannot have written more categories
    // than it has had turns).
    static bool CanAdvise(const Game& game);

    // The best move for the current seat. Expects CanAdvise. Keeping all five dice for a
    // throw that changes nothing is never the advice while another move is worth as much.
    Advice Best(const Game& game) const;

    // The current seat's last decision of this turn (or of its last turn, when it has made
    // none in this one yet), measured against perfect play; none when the game keeps no
    // record or the seat has decided nothing since.
    std::optional<ReviewedDecision> LastDecision(const Game& game) const;

    // Every possible move of a situation, best first, with its value.
    std::vector<PerfectMove> Moves(const SeatSituation& situation) const {
        return moves_(situation);
    }

    // Bytes the table holds.
    std::size_t MemoryBytes() const { return memoryBytes_; }

private:
    MoveTable moves_;
    std::size_t memoryBytes_;
};

// The advice as the player reads it, for example "Bester Zug: 6, 6, 6 halten und würfeln –
// im Mittel 251,3 Punkte am Ende"; the held dice are named by their faces, left to right.
// Category names and points with their unit are Unbroken, as in the texts below.
QString AdviceText(const Advice& advice, const Game& game);
// What the last decision cost, as the player reads it: "Ihr letzter Zug: 2,3 Punkte unter
// dem besten (5, 5 halten)"; empty when it cost less than 0.1 points.
QString LastDecisionText(const ReviewedDecision& reviewed);
// What the player reads while the table is still being computed.
QString AdviceNotReadyText();
// The same when the table is computed because the stored one could not be used: the line
// above and, on a line of its own, why: "Die gespeicherte Tabelle des besten Spiels ist
// nicht verwendbar: Die Datei wurde während des Spiels verändert." Only the line above for
// a fault of kind None.
QString AdviceNotReadyText(const TableFault& fault);
// "Die gespeicherte Tabelle des besten Spiels ist nicht verwendbar: " and why, as a
// sentence; empty for kind None.
QString StoredTableUnusedText(const TableFault& fault);
// Why a stored table is not used, as a short German sentence without its full stop ("Die
// Datei fehlt"); empty for kind None.
QString TableFaultText(const TableFault& fault);
