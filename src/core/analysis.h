#pragma once

#include "record.h"
#include "review.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The analysis of one recorded game: each seat's expected final points over the game, every
// decision with its worth, and the words that tell them. Worked out off the GUI thread.

// One point of a seat's course: what the seat could expect at the end, under perfect play from
// then on, at a moment of the game.
struct CoursePoint {
    enum class Kind {
        Start,    // before a throw; the first point of a course, or where the line starts afresh
        Throw,    // just after a throw: the value of its best move (ReviewedDecision::BestValue)
        Decision, // just after the decision on those dice (ReviewedDecision::Value)
    };
    Kind What = Kind::Start;
    int Round = 1;
    int Throw = 0;     // 1..3: the throw, and the decision on its dice; 0 for a start
    double Value = 0;  // expected final points
    int Decision = -1; // the decision's index in RecordReview::Decisions; -1 for a start
    // False where the line breaks before this point: the record does not hold what came
    // before the throw (its luck is unknown).
    bool Joined = true;
};

// A seat's course in game order. Where Joined, a throw's step is its luck and a decision's
// step is minus its loss; a Whole seat's course ends at its final points.
struct SeatCourse {
    std::vector<CoursePoint> Points;
    bool Whole = false;  // the seat's record goes from its first decision to the game's end
    int FinalPoints = 0; // when Whole
};
using Course = std::array<SeatCourse, SeatCount + 1>; // [1..4]

Course CourseOf(const RecordReview& review);

// The course as a screen reader reads it, in German: "Anna: Start 255,7, nach Runde 1 250,2,
// …, nach Runde 13 231,0, Ende 231 Punkte"; a seat that did not play to the end: "…, zuletzt
// nach Runde 9 240,3, nicht zu Ende gespielt"; one without a decision: "Anna: keine Entscheidung".
QString CourseWords(const QString& name, const SeatCourse& course);

// What is known of a record once it is read and valued.
struct GameAnalysis {
    bool Readable = false; // its header could be read: a record of this game
    GameRecord Record;
    RecordReview Review;
    // The points of each seat, from the game played through again; none when it cannot be.
    std::optional<std::array<int, SeatCount + 1>> Points;
    int UnreadLines = 0; // lines that could not be read, and were left out
    Course Seats;
};
// Reads and values a record's text. `moves` may throw, and what it throws passes through.
GameAnalysis AnalyseRecord(const MoveTable& moves, const QString& text);

// Per seat that decided, one line in German: a Whole seat's points told apart
// (LuckApartWords; a computer seat named with its level), else its points where they are
// known and what its decisions cost, and "nicht zu Ende gespielt".
QStringList SummaryLines(const GameAnalysis& analysis);

// The record as the chooser names it: "Spiel vom 16.12.2026, 13:52 Uhr", and
// ", abgebrochen" for an abandoned game.
QString RecordTitle(const GameRecord& record);

// One decision as the list and a screen reader tell it, in German: where it was, the dice,
// what was played and what was best with their worth, what it cost, and the luck of the throw.
QString DecisionWords(const GameAnalysis& analysis, const ReviewedDecision& decision);
// "Runde 5, 2. Wurf".
QString DecisionPlace(const RecordedDecision& decision);
// The luck of the throw, signed: "Glück +3,4", "Glück −2,0", "Glück unbekannt".
QString LuckWords(const ReviewedDecision& decision);

// The indices (into analysis.Review.Decisions) of every person's decisions, in game order or
// the costliest first (of equal cost, in game order).
enum class DecisionOrder { Game, Costliest };
std::vector<int> PersonDecisions(const GameAnalysis& analysis, DecisionOrder order);

// What a decision costs on average, to compare with: the persons of the game, the computer
// seats of the game (pooled), the default level as measured over many games, and perfect
// play.
struct Yardstick {
    QString Label;
    double MeanLoss = 0;
    bool Person = false;
};
// The default level's mean loss a decision: `quobble-sim games 2000 --review --seed 11`,
// 288489 decisions of Normal seats.
constexpr double MeasuredNormalLossPerDecision = 1.2237;
std::vector<Yardstick> Yardsticks(const GameAnalysis& analysis);
