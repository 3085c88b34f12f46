/*
 * Measures decisions against perfect play, either those of a record read from a stream or those of
 * games it plays itself on a seed. In both cases the table is built once and reaches ReviewRecord
 * through a callback that borrows it, so the table must live as long as the review runs. A record
 * from a stream is printed decision by decision and then seat by seat. In the played games a sink
 * catches each finished game's record, which is reviewed before the next game replaces it, and the
 * losses are summed per kind of seat.
 */
#include "sim.h"

#include "computerplayer.h"
#include "game.h"
#include "levels.h"
#include "nullview.h"
#include "perfectplay.h"
#include "perfectplayer.h"
#include "random.h"
#include "record.h"
#include "review.h"

#include <QString>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

// The test is made on the printed text, so it catches just the values that round to zero:
// -0.0000004 loses its sign, while -0.000001 keeps it.
std::string SixDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return std::string(text) == "-0.000000" ? std::string("0.000000") : std::string(text);
}

int RunReview(std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const RecordReading reading = ReadRecord(QString::fromUtf8(bytes.data(), int(bytes.size())));
    // Errors do not end the run: what could be read is still reviewed and printed, and the exit
    // code tells of them at the end.
    for (const QString& error : reading.Errors)
        err << "quobble-sim review: " << error.toStdString() << '\n';

    const auto play = PerfectPlay::Build();
    const MoveTable moves = [&play](const SeatSituation& situation) {
        return play->Moves(situation);
    };
    const RecordReview review = ReviewRecord(moves, reading.Record);
    for (const ReviewedDecision& decision : review.Decisions) {
        // The luck column holds "-" where the luck is not known, so the line keeps the same
        // columns and an unknown luck is not taken for 0.
        out << decision.Decision.Seat << ' ' << ActionText(decision.Decision.Move).toStdString()
            << ' ' << SixDecimals(decision.Value) << " | best "
            << ActionText(decision.Best).toStdString() << ' ' << SixDecimals(decision.BestValue)
            << " | loss " << SixDecimals(decision.Loss) << " | luck "
            << (decision.LuckKnown ? SixDecimals(decision.Luck) : std::string("-")) << '\n';
    }
    // Seats are indexed by seat number, hence the start at 1. A seat that made no decision gets no
    // line.
    for (int p = 1; p <= SeatCount; ++p) {
        const SeatReview& seat = review.Seats[std::size_t(p)];
        if (seat.Decisions == 0)
            continue;
        out << "seat " << p << " decisions " << seat.Decisions << " loss " << SixDecimals(seat.Loss)
            << " mean " << SixDecimals(seat.MeanLoss());
        // Luck, start and points are printed just for a seat whose review is marked whole; other
        // seats end after the mean.
        if (seat.Whole)
            out << " luck " << SixDecimals(seat.Luck) << " start " << SixDecimals(seat.Start)
                << " points " << seat.Points;
        // Only a record that names its levels has one to print: one of version 1 prints as
        // it always did.
        const TPlayer& player = reading.Record.Players[p];
        if (reading.Version >= 2 && !player.Human)
            out << " level " << LevelId(player.Level).toStdString();
        out << '\n';
    }
    return reading.Errors.isEmpty() ? 0 : 1;
}

namespace {

// Keeps the record of the last game played, at a fixed clock.
class LastRecord : public RecordSink {
public:
    // Holds one game at a time: each Keep overwrites the one before.
    GameRecord Record;
    // A constant time keeps the real clock out of the records, so it cannot make two runs with one
    // seed differ.
    QDateTime Now() override { return QDateTime::fromSecsSinceEpoch(0, Qt::UTC); }
    void Keep(const GameRecord& record) override { Record = record; }
};

} // namespace

int RunReviewedGames(std::int64_t games, std::uint64_t seed, unsigned perfectSeats,
                     const char* recordPath, std::ostream& out) {
    const auto play = PerfectPlay::Build();
    const MoveTable moves = [&play](const SeatSituation& situation) {
        return play->Moves(situation);
    };
    SeededRandomSource random(seed);
    NoPause pacer;
    NullGameView view;
    // Declared before the game, as are the random source, the pacer and the view, so that the
    // game, which is given all four, is destroyed first.
    LastRecord records;
    Game game(random, pacer);
    game.SetView(&view);
    game.SetRecordSink(&records);
    const auto isPerfect = [perfectSeats](int seat) { return (perfectSeats >> seat) & 1u; };
    // The level describes the seat, while its moves come from the player handed to
    // PlayComputerTurn below. Both choices go by isPerfect and must stay in step.
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, {QStringLiteral("Seat %1").arg(p), false,
                           isPerfect(p) ? ComputerLevel::Meister : ComputerLevel::Normal});
    ComputerPlayer computer;
    PerfectPlayer perfect(*play);

    SeatReview computerSeats;
    SeatReview perfectSeatsReview;
    std::int64_t costly = 0; // decisions that cost 1 point or more
    for (std::int64_t g = 0; g < games; ++g) {
        game.NewGame();
        // The cast gives both branches the common type SeatPlayer&; without it the two player
        // classes have no common type and the conditional does not compile.
        while (game.Round() != RoundGameOver)
            game.PlayComputerTurn(isPerfect(game.CurrPlayer()) ? static_cast<SeatPlayer&>(perfect)
                                                               : computer);
        const RecordReview review = ReviewRecord(moves, records.Record);
        // The comparison adds 0 or 1: a computer seat's loss of exactly 1.0 counts, 0.99 does not,
        // and perfect seats are left out.
        for (const ReviewedDecision& decision : review.Decisions)
            costly += !isPerfect(decision.Decision.Seat) && decision.Loss >= 1.0;
        for (int p = 1; p <= SeatCount; ++p) {
            // Just the decisions and the loss are summed, so the other fields of these two totals
            // must not be read as results.
            SeatReview& sum = isPerfect(p) ? perfectSeatsReview : computerSeats;
            sum.Decisions += review.Seats[std::size_t(p)].Decisions;
            sum.Loss += review.Seats[std::size_t(p)].Loss;
        }
    }
    if (recordPath) {
        // Binary mode writes the line ends as RecordText made them on each platform.
        std::ofstream file(recordPath, std::ios::binary);
        file << RecordText(records.Record).toStdString();
        // A failed open leaves the stream in a failed state, so this test after the write catches
        // it too. The summary is then not printed.
        if (!file) {
            std::cerr << "quobble-sim games: cannot write " << recordPath << '\n';
            return 1;
        }
    }
    char text[256];
    std::snprintf(text, sizeof text, "games         %lld reviewed, seed %llu\n",
                  static_cast<long long>(games), static_cast<unsigned long long>(seed));
    out << text;
    const auto line = [&](const char* name, const SeatReview& seats) {
        if (seats.Decisions == 0)
            return;
        // The loss is divided by the games and by the seats of that kind: 300 points over 100
        // games and two seats make 1.50. The first letter of the name picks the divisor, so
        // "perfect" must go on starting with p and the other name must not. The bit count takes in
        // the whole mask, so it should hold no bits but those of seats 1 to SeatCount.
        std::snprintf(text, sizeof text,
                      "%-13s decisions %d, loss %.2f points a seat-game, mean %.4f a decision\n",
                      name, seats.Decisions,
                      seats.Loss / double(games) /
                          double(name[0] == 'p' ? __builtin_popcount(perfectSeats)
                                                : SeatCount - __builtin_popcount(perfectSeats)),
                      seats.MeanLoss());
        out << text;
    };
    line("computer", computerSeats);
    line("perfect", perfectSeatsReview);
    // With no computer decisions the share is given as 0.0 instead of dividing by zero; 30 costly
    // ones among 1200 print as 2.50 %.
    std::snprintf(text, sizeof text,
                  "costly        %.2f %% of the computer's decisions lose 1 point or more\n",
                  computerSeats.Decisions ? 100.0 * double(costly) / computerSeats.Decisions : 0.0);
    out << text;
    return 0;
}
