/*
 * Turns record texts into per-person histories and works out the figures shown for them.
 * GamesOfRecord reads one text and values its person seats without touching any history, and
 * History::Add then files the result under each name. Persons stays sorted by name and each
 * person's Games by start, because Add finds its places by binary search and inserts there. The
 * means and errors are computed from Games on every call, so nothing has to be refreshed after an
 * Add.
 */
#include "history.h"

#include <algorithm>
#include <cmath>

namespace {

// The sample standard deviation of the values over the root of their number; 0 for fewer
// than two.
template <typename Value>
double StandardError(const std::vector<PersonGame>& games, Value value) {
    const std::size_t n = games.size();
    if (n < 2)
        return 0;
    double sum = 0;
    for (const PersonGame& game : games)
        sum += value(game);
    const double mean = sum / double(n);
    double squares = 0;
    for (const PersonGame& game : games) {
        const double deviation = value(game) - mean;
        squares += deviation * deviation;
    }
    // The division by n - 1 is why fewer than two games are turned away above. Points of 200 and
    // 220 give a mean of 210, squares of 200, a deviation of about 14.14 and an error of 10.
    return std::sqrt(squares / double(n - 1)) / std::sqrt(double(n));
}

// "line 4: ..." for one unreadable line, "line 4: ... (and 2 more lines)" for more.
QString UnreadableLines(const QStringList& errors) {
    if (errors.size() == 1)
        return errors.front();
    return QStringLiteral("%1 (and %2 more unreadable lines)")
        .arg(errors.front())
        .arg(errors.size() - 1);
}

} // namespace

double PersonHistory::MeanPoints() const {
    if (Games.empty())
        return 0;
    double sum = 0;
    for (const PersonGame& game : Games)
        sum += game.Points;
    return sum / double(Games.size());
}

double PersonHistory::PointsError() const {
    return StandardError(Games, [](const PersonGame& game) { return double(game.Points); });
}

int PersonHistory::Best() const {
    int best = 0;
    // The first game sets the starting value, so the 0 that stands for no games never competes
    // with real points.
    for (std::size_t i = 0; i < Games.size(); ++i)
        best = i == 0 ? Games[i].Points : std::max(best, Games[i].Points);
    return best;
}

double PersonHistory::MeanLossPerDecision() const {
    double loss = 0;
    int decisions = 0;
    for (const PersonGame& game : Games) {
        loss += game.Loss;
        decisions += game.Decisions;
    }
    // Long games weigh more here than short ones: losses of 6 over 10 decisions and 3 over 20 give
    // 9 / 30 = 0.3, not 0.375, the average of the two games' own means.
    return decisions > 0 ? loss / decisions : 0.0;
}

double PersonHistory::LossPerDecisionError() const {
    return StandardError(Games, [](const PersonGame& game) { return game.MeanLoss(); });
}

double PersonHistory::MeanLuck() const {
    if (Games.empty())
        return 0;
    double sum = 0;
    for (const PersonGame& game : Games)
        sum += game.Luck;
    return sum / double(Games.size());
}

RecordGames GamesOfRecord(const MoveTable& moves, const QString& text) {
    RecordGames games;
    const RecordReading reading = ReadRecord(text);
    if (!reading.HasHeader) {
        games.Why =
            reading.Errors.isEmpty()
                ? QStringLiteral("not a record of this game: it has no record header")
                : QStringLiteral("not a record of this game: ") + UnreadableLines(reading.Errors);
        return games;
    }
    // One unreadable line refuses the whole record even when its header was read, so a partly read
    // game never enters the averages.
    if (!reading.Errors.isEmpty()) {
        games.Why = UnreadableLines(reading.Errors);
        return games;
    }
    const GameRecord& record = reading.Record;
    if (!record.Started.isValid()) {
        games.Why = QStringLiteral("the record states no start");
        return games;
    }
    // From here on the record counts as Read, even when no person sat in it; Add then raises
    // Records and adds nobody.
    games.Read = true;
    games.Started = record.Started;
    games.Finished = record.Finished;
    // Only a finished game with a person in it needs the table: an abandoned one counts
    // its persons alone.
    const bool anyPerson = std::any_of(record.Players.begin() + 1, record.Players.end(),
                                       [](const TPlayer& player) { return player.Human; });
    if (!anyPerson)
        return games;
    // An abandoned game gets a default review, so `moves` is not asked about it.
    const RecordReview review = record.Finished ? ReviewRecord(moves, record) : RecordReview();
    for (int p = 1; p <= SeatCount; ++p) {
        const TPlayer& player = record.Players[p];
        if (!player.Human)
            continue;
        RecordGames::Seat seat;
        seat.Name = player.Name;
        const SeatReview& sum = review.Seats[std::size_t(p)];
        seat.Whole = record.Finished && sum.Whole;
        seat.Game.Started = record.Started;
        seat.Game.Seat = p;
        seat.Game.Decisions = sum.Decisions;
        seat.Game.Loss = sum.Loss;
        // For a seat that is not whole these three keep their 0. Add reads Game only from whole
        // seats of finished games, so the zeros do not reach a mean.
        if (seat.Whole) {
            seat.Game.Points = sum.Points;
            seat.Game.Luck = sum.Luck;
            seat.Game.Start = sum.Start;
        }
        games.Persons.push_back(seat);
    }
    return games;
}

void History::Add(const RecordGames& games) {
    if (!games.Read) {
        ++Skipped;
        return;
    }
    ++Records;
    for (const RecordGames::Seat& seat : games.Persons) {
        // The search order must be the order Persons is kept in. A missing name is inserted at the
        // place found, which keeps the list sorted for the next search.
        auto person = std::lower_bound(Persons.begin(), Persons.end(), seat.Name,
                                       [](const PersonHistory& history, const QString& name) {
                                           return QString::compare(history.Name, name) < 0;
                                       });
        if (person == Persons.end() || person->Name != seat.Name) {
            PersonHistory added;
            added.Name = seat.Name;
            // Inserting can move the vector's storage, so the iterator is taken anew from the
            // result before it is used below.
            person = Persons.insert(person, added);
        }
        // The person's entry exists by now even if this game is not counted, so a history can have
        // empty Games, and its figures must cope with that.
        if (!games.Finished) {
            ++person->Abandoned;
        } else if (!seat.Whole) {
            ++person->Unfinished;
        } else {
            // After every game that did not start later: games of one start keep the order
            // they were added in.
            std::vector<PersonGame>& list = person->Games;
            const auto at = std::upper_bound(list.begin(), list.end(), seat.Game.Started,
                                             [](const QDateTime& started, const PersonGame& game) {
                                                 return started < game.Started;
                                             });
            list.insert(at, seat.Game);
        }
    }
}
