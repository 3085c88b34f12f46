/*
 * Reads the text of a recorded game, values its decisions by the move table and puts the outcome
 * into German words and comparison figures. AnalyseRecord does the work in order: read, review,
 * replay for the points, then derive the courses from the review. The functions that word or sort
 * a game only read that result. Course points and PersonDecisions refer to decisions by their
 * index in Review.Decisions, so that vector must keep its order once the analysis is made. Arrays
 * by seat are used from 1 to SeatCount.
 */
#include "analysis.h"

#include "levels.h"
#include "wording.h"

#include <algorithm>
#include <cmath>

namespace {

// Two expected values closer than this are the same moment seen twice: the value after a
// write and that of the next turn's start are one value, each rounded to the table's floats.
constexpr double SameValue = 1e-3;

// With 2 throws left the dice show throw 1, with none left throw 3.
int ThrowOf(const RecordedDecision& decision) {
    return ThrowsPerTurn - decision.Situation.ThrowsLeft;
}

// A value of -0.26 becomes -0.3 and is shown as 0.3 behind a minus sign set by hand; 0.04 and
// -0.04 both round to zero and take the branch without a sign.
QString Signed(double value) {
    // Rounded first, so that a luck that rounds to nothing shows no sign.
    const double tenths = std::round(value * 10) / 10;
    if (tenths == 0)
        return DecimalPoints(0);
    return (tenths > 0 ? QStringLiteral("+") : QStringLiteral("−")) + DecimalPoints(qAbs(tenths));
}

} // namespace

// Each decision adds a throw point and a decision point to its seat's course, with a start point
// before them where one is needed. The seats' decisions may be interleaved, as each goes to its
// own course.
Course CourseOf(const RecordReview& review) {
    Course course;
    for (std::size_t i = 0; i < review.Decisions.size(); ++i) {
        const ReviewedDecision& decision = review.Decisions[i];
        std::vector<CoursePoint>& points = course[std::size_t(decision.Decision.Seat)].Points;
        const int round = decision.Decision.Situation.Round;
        const int thrown = ThrowOf(decision.Decision);
        bool joined = decision.LuckKnown;
        if (decision.LuckKnown) {
            // What the seat could expect before the throw; a course starts there, and starts
            // afresh where the record left something out.
            const double before = decision.BestValue - decision.Luck;
            // With a best value of 250 and a luck of 5 the seat stood at 245 before the throw. If
            // its last point is at 245.0005 the line simply goes on; at 243 something is missing
            // between them, and a new start is set at 245.
            if (points.empty() || std::abs(points.back().Value - before) > SameValue)
                points.push_back({CoursePoint::Kind::Start, round, 0, before, -1, false});
        }
        // With the luck unknown there is no value to start from, so the throw point stands
        // unjoined. The decision point below always joins its own throw.
        points.push_back(
            {CoursePoint::Kind::Throw, round, thrown, decision.BestValue, int(i), joined});
        points.push_back(
            {CoursePoint::Kind::Decision, round, thrown, decision.Value, int(i), true});
    }
    for (int p = 1; p <= SeatCount; ++p) {
        const SeatReview& seat = review.Seats[std::size_t(p)];
        course[std::size_t(p)].Whole = seat.Whole;
        course[std::size_t(p)].FinalPoints = seat.Whole ? seat.Points : 0;
    }
    return course;
}

// Picks out of the course the last point of each round. The seat's last point is kept for the
// closing words, which give the final points of a whole game or the value where the record stops.
QString CourseWords(const QString& name, const SeatCourse& course) {
    if (course.Points.empty())
        return name + QStringLiteral(": keine Entscheidung");
    QStringList parts;
    parts << QStringLiteral("Start ") + DecimalPoints(course.Points.front().Value);
    // The value each round ends at, as the chart shows it.
    for (std::size_t i = 0; i < course.Points.size(); ++i) {
        const CoursePoint& point = course.Points[i];
        const bool last = i + 1 == course.Points.size();
        if (last)
            break; // the end is told below
        // A round ends where the next point belongs to another one: for points of rounds 1, 1, 1,
        // 2 the third is told. The break above also keeps i + 1 within the points.
        if (course.Points[i + 1].Round != point.Round) {
            parts << QStringLiteral("nach Runde %1 %2")
                         .arg(point.Round)
                         .arg(DecimalPoints(point.Value));
        }
    }
    if (course.Whole)
        parts << QStringLiteral("Ende ") + PointsWord(course.FinalPoints);
    else
        parts << QStringLiteral("zuletzt nach Runde %1 %2, nicht zu Ende gespielt")
                     .arg(course.Points.back().Round)
                     .arg(DecimalPoints(course.Points.back().Value));
    return name + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

GameAnalysis AnalyseRecord(const MoveTable& moves, const QString& text) {
    GameAnalysis analysis;
    const RecordReading reading = ReadRecord(text);
    analysis.Readable = reading.HasHeader;
    // Without a header everything but Readable keeps its default, so callers must look at Readable
    // first.
    if (!reading.HasHeader)
        return analysis;
    analysis.Record = reading.Record;
    // Unreadable lines are counted but do not stop the analysis; what could be read is still
    // valued.
    analysis.UnreadLines = int(reading.Errors.size());
    analysis.Review = ReviewRecord(moves, reading.Record);
    std::array<TScoreSheet, SeatCount + 1> sheets{};
    QString error;
    // Points stays without a value when the replay fails, so that unknown points are not taken for
    // 0. The replay's error text is not passed on.
    if (ReplayRecord(reading.Record, sheets, error)) {
        analysis.Points.emplace();
        for (int p = 1; p <= SeatCount; ++p)
            (*analysis.Points)[std::size_t(p)] = sheets[p][Cell::Points];
    }
    analysis.Seats = CourseOf(analysis.Review);
    return analysis;
}

QStringList SummaryLines(const GameAnalysis& analysis) {
    QStringList lines;
    for (int p = 1; p <= SeatCount; ++p) {
        const SeatReview& seat = analysis.Review.Seats[std::size_t(p)];
        // A seat without a decision gets no line, and if that holds for all of them the sentence
        // at the end stands in.
        if (seat.Decisions == 0)
            continue;
        const TPlayer& player = analysis.Record.Players[p];
        const QString name =
            player.Human ? player.Name : ComputerSeatWords(player.Name, player.Level);
        if (seat.Whole) {
            lines << LuckApartWords(name, seat.Points, seat.Start, seat.Loss);
            continue;
        }
        QString line = name + QStringLiteral(": ");
        // A game broken off can still have been replayed, so the points so far are told when they
        // are known, even though the seat is not whole.
        if (analysis.Points)
            line += Unbroken(PointsWord((*analysis.Points)[std::size_t(p)])) + QStringLiteral(", ");
        line += Unbroken(QStringLiteral("−") + DecimalPoints(seat.Loss) +
                         QStringLiteral(" durch Entscheidungen")) +
                QStringLiteral(", nicht zu Ende gespielt");
        lines << line;
    }
    if (lines.isEmpty())
        lines << QStringLiteral("In diesem Spiel hat niemand entschieden.");
    return lines;
}

QString RecordTitle(const GameRecord& record) {
    QString title = record.Started.isValid()
                        ? QStringLiteral("Spiel vom ") +
                              record.Started.toString(QStringLiteral("dd.MM.yyyy, HH:mm")) +
                              QStringLiteral(" Uhr")
                        : QStringLiteral("Spiel ohne Datum");
    if (!record.Finished)
        title += QStringLiteral(", abgebrochen");
    return title;
}

QString DecisionPlace(const RecordedDecision& decision) {
    return QStringLiteral("Runde %1, %2. Wurf")
        .arg(decision.Situation.Round)
        .arg(ThrowOf(decision));
}

QString LuckWords(const ReviewedDecision& decision) {
    return decision.LuckKnown ? QStringLiteral("Glück ") + Signed(decision.Luck)
                              : QStringLiteral("Glück unbekannt");
}

QString DecisionWords(const GameAnalysis& analysis, const ReviewedDecision& decision) {
    const RecordedDecision& made = decision.Decision;
    const SeatSituation& situation = made.Situation;
    QString text = analysis.Record.Players[made.Seat].Name + QStringLiteral(", ") +
                   DecisionPlace(made) + QStringLiteral(": ") + FaceList(situation.Dice, AllDice);
    // The held dice are named only for a throw that keeps some; for a write or a throw of all five
    // the bracket is left out.
    if (made.Move.Action == TurnMove::Kind::HoldAndThrow && !made.Move.Hold.None())
        text += QStringLiteral(" (gehalten: ") +
                FaceList(situation.Dice, made.Move.Hold.Positions) + QStringLiteral(")");
    text += QStringLiteral(". Gespielt: %1, im Mittel %2. ")
                .arg(MoveWords(made.Move, situation), DecimalPoints(decision.Value));
    // The cost is given to two decimals here: a loss of 0.04 would vanish with one.
    if (decision.Loss > 0)
        text += QStringLiteral("Besser: %1, im Mittel %2. Kostete %3. ")
                    .arg(MoveWords(decision.Best, situation), DecimalPoints(decision.BestValue),
                         DecimalPoints(decision.Loss, 2) + QStringLiteral(" Punkte"));
    else
        text += QStringLiteral("Das war der beste Zug. ");
    return text + LuckWords(decision) + QStringLiteral(".");
}

// Returns indices rather than decisions, so that a caller can find the matching course point by
// CoursePoint::Decision.
std::vector<int> PersonDecisions(const GameAnalysis& analysis, DecisionOrder order) {
    std::vector<int> indices;
    const std::vector<ReviewedDecision>& decisions = analysis.Review.Decisions;
    for (std::size_t i = 0; i < decisions.size(); ++i)
        if (analysis.Record.Players[decisions[i].Decision.Seat].Human)
            indices.push_back(int(i));
    // The sort is stable and compares by loss alone, so equal losses stay in game order: indices
    // 0, 3 and 5 with losses 0.5, 2.0 and 0.5 come out as 3, 0, 5.
    if (order == DecisionOrder::Costliest)
        std::stable_sort(indices.begin(), indices.end(), [&decisions](int a, int b) {
            return decisions[std::size_t(a)].Loss > decisions[std::size_t(b)].Loss;
        });
    return indices;
}

std::vector<Yardstick> Yardsticks(const GameAnalysis& analysis) {
    std::vector<Yardstick> sticks;
    int computerDecisions = 0;
    double computerLoss = 0;
    for (int p = 1; p <= SeatCount; ++p) {
        const SeatReview& seat = analysis.Review.Seats[std::size_t(p)];
        if (seat.Decisions == 0)
            continue;
        if (analysis.Record.Players[p].Human) {
            sticks.push_back({analysis.Record.Players[p].Name, seat.MeanLoss(), true});
        } else {
            // Pooled by decision, not by seat: one seat losing 5 points in 10 decisions and
            // another losing 45 in 30 give 50 / 40 = 1.25, where the mean of their two means would
            // be 1.0.
            computerDecisions += seat.Decisions;
            computerLoss += seat.Loss;
        }
    }
    // Left out when no computer seat decided, which also avoids dividing by zero.
    if (computerDecisions > 0)
        sticks.push_back(
            {QStringLiteral("Computer in diesem Spiel"), computerLoss / computerDecisions, false});
    // This and the perfect game are added whatever the record holds, so the list is never empty.
    // The label follows DefaultComputerLevel but the figure is a constant measured for Normal:
    // change the default and it must be measured again.
    sticks.push_back(
        {QStringLiteral("Computer (%1) im Mittel").arg(LevelMenuName(DefaultComputerLevel)),
         MeasuredNormalLossPerDecision, false});
    sticks.push_back({QStringLiteral("perfektes Spiel"), 0.0, false});
    return sticks;
}
