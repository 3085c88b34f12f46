#include "game.h"
#include "gameedit.h"
#include "nullview.h"
#include "perfectplay.h"
#include "perfectplayer.h"
#include "random.h"
#include "scoring.h"
#include "sheetrules.h"
#include "turnkernel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include <sys/stat.h>

// Perfect play: the table against the published optimum of the standard rules, against
// the game's own rules played out by enumeration, and against games played by its moves.

Q_DECLARE_METATYPE(SeatSituation)

namespace {

using Cells = std::array<int, 14>;

// "0 0 -1 ..." for categories 1..13.
Cells CellsOf(const char* text) {
    Cells cells{};
    const QStringList numbers = QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts);
    Q_ASSERT(numbers.size() == CategoryCount);
    for (int c = 1; c <= CategoryCount; ++c)
        cells[std::size_t(c)] = numbers[c - 1].toInt();
    return cells;
}

TScoreSheet SheetOf(const Cells& cells) {
    TScoreSheet sheet;
    for (int c = 1; c <= CategoryCount; ++c)
        sheet.Category(c) = cells[std::size_t(c)];
    CalcTotals(sheet);
    return sheet;
}

int PointsOf(const Cells& cells) {
    return SheetOf(cells)[Cell::Points];
}

// The rest of a seat's game played out by enumeration: every hold is a set of positions,
// every throw a sequence of faces, and the sheet is written and totalled by the game's own
// scoring. Slow, and so only for end games.
class Enumeration {
public:
    using Faces = std::array<int, DiceCount>;

    // Expected points still to come from the start of a turn in `round`.
    double Rest(const Cells& cells, int round) {
        if (round > LastRound)
            return 0;
        bool open = false;
        for (int c = 1; c <= CategoryCount; ++c)
            open = open || cells[std::size_t(c)] == -1;
        if (round == LastRound && !open)
            return 0; // no category never written: no make-up turn
        const auto key = std::make_pair(cells, round);
        const auto found = rest_.find(key);
        if (found != rest_.end())
            return found->second;
        Turn turn(cells, round);
        double sum = 0;
        ForEachThrow(DiceCount, [&](const int* fresh) {
            Faces faces;
            std::copy(fresh, fresh + DiceCount, faces.begin());
            sum += After(turn, faces, ThrowsPerTurn - 1);
        });
        const double value = sum / std::pow(6.0, DiceCount);
        rest_[key] = value;
        return value;
    }

    // What writing category c with the dice is worth, or NaN when the sheet refuses it.
    double Write(const Cells& cells, int round, const Faces& faces, int c) {
        const qint32 cell = cells[std::size_t(c)];
        // A cell never written takes any dice; a Quobble cell at 50 takes any dice too, and
        // stays 50 without five of a kind.
        if (cell != -1 && !(c == Category::Quobble && cell == QuobblePoints))
            return std::nan("");
        TDice dice;
        for (int k = 1; k <= DiceCount; ++k)
            dice[k].Value = faces[std::size_t(k - 1)];
        const FaceCounts counts = FaceCounts::Of(dice);
        Cells after = cells;
        const int value = CategoryValue(c, counts, cell);
        if (cell == -1 || value > 0)
            after[std::size_t(c)] = value;
        return PointsOf(after) - PointsOf(cells) + Rest(after, round + 1);
    }

    // What holding the positions (bit k-1 for die k) and throwing the rest is worth.
    double Hold(const Cells& cells, int round, const Faces& faces, unsigned held, int throwsLeft) {
        Turn turn(cells, round);
        return HoldValue(turn, faces, held, throwsLeft);
    }

private:
    // One turn's values, by the sorted faces (as a number) and the throws left.
    struct Turn {
        Turn(const Cells& sheet, int round)
            : Sheet(sheet)
            , Round(round)
            , After(std::size_t(Codes * ThrowsPerTurn), std::nan(""))
            , Kept(std::size_t(Codes * ThrowsPerTurn), std::nan("")) {}
        static constexpr int Codes = 7 * 7 * 7 * 7 * 7;
        Cells Sheet;
        int Round;
        std::vector<double> After;
        std::vector<double> Kept;
    };

    // The faces sorted, as digits of a number in base 7 (a die not there is 0).
    static int Code(const int* faces, int count) {
        int sorted[DiceCount] = {};
        for (int k = 0; k < count; ++k) {
            int at = k;
            for (; at > 0 && sorted[at - 1] > faces[k]; --at)
                sorted[at] = sorted[at - 1];
            sorted[at] = faces[k];
        }
        int code = 0;
        for (int k = 0; k < count; ++k)
            code = code * 7 + sorted[k];
        return code;
    }

    template <typename F>
    static void ForEachThrow(int dice, F&& f) {
        int faces[DiceCount] = {1, 1, 1, 1, 1};
        for (;;) {
            f(faces);
            int k = 0;
            while (k < dice && faces[k] == 6)
                faces[k++] = 1;
            if (k == dice)
                return;
            ++faces[k];
        }
    }

    double After(Turn& turn, const Faces& faces, int throwsLeft) {
        double& memo =
            turn.After[std::size_t(Code(faces.data(), DiceCount) * ThrowsPerTurn + throwsLeft)];
        if (!std::isnan(memo))
            return memo;
        double best = -1e9;
        for (int c = 1; c <= CategoryCount; ++c) {
            const double value = Write(turn.Sheet, turn.Round, faces, c);
            if (!std::isnan(value))
                best = std::max(best, value);
        }
        if (throwsLeft > 0)
            for (unsigned held = 0; held < 32; ++held)
                best = std::max(best, HoldValue(turn, faces, held, throwsLeft));
        memo = best;
        return best;
    }

    double HoldValue(Turn& turn, const Faces& faces, unsigned held, int throwsLeft) {
        int kept[DiceCount];
        int count = 0;
        for (int k = 0; k < DiceCount; ++k)
            if (held & (1u << k))
                kept[count++] = faces[std::size_t(k)];
        double& memo = turn.Kept[std::size_t(Code(kept, count) * ThrowsPerTurn + throwsLeft)];
        if (!std::isnan(memo))
            return memo;
        const int thrown = DiceCount - count;
        double sum = 0;
        ForEachThrow(thrown, [&](const int* fresh) {
            Faces all;
            std::copy(kept, kept + count, all.begin());
            std::copy(fresh, fresh + thrown, all.begin() + count);
            sum += After(turn, all, throwsLeft - 1);
        });
        memo = sum / std::pow(6.0, thrown);
        return memo;
    }

    std::map<std::pair<Cells, int>, double> rest_;
};

SeatSituation Situation(const char* cells, int round, std::array<int, 6> dice = {},
                        int throwsLeft = 3) {
    SeatSituation s;
    s.Cells = CellsOf(cells);
    s.Round = round;
    s.Dice = dice;
    s.ThrowsLeft = throwsLeft;
    return s;
}

} // namespace

class tst_Solver : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<const PerfectPlay> play;

    // End games: which categories are left, the round and the Quobble cell.
    static void AddEndGames() {
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("round");
        // Round 13, one category left: one turn.
        QTest::newRow("chance only") << "0 6 9 12 15 18 0 0 0 0 0 0 -1" << 13;
        // Quobble at 50 with one category left in round 13: a turn that closes nothing is
        // made up in round 14.
        QTest::newRow("50 and chance, round 13") << "3 6 9 12 15 18 0 0 25 30 0 50 -1" << 13;
        // The same in round 14: the last turn, with or without the 150.
        QTest::newRow("50 and chance, round 14") << "3 6 9 12 15 18 0 0 25 30 0 50 -1" << 14;
        // Two categories and a 50 in round 12: room for one free turn.
        QTest::newRow("50, full house and chance") << "3 6 9 12 15 18 0 0 -1 30 0 50 -1" << 12;
        // One turn closed nothing already (round 13, two categories left): another one costs
        // a category.
        QTest::newRow("50, two left, round 13") << "3 6 9 12 15 18 0 0 -1 30 0 50 -1" << 13;
        // Three categories never written in the make-up round: one turn, two stay 0.
        QTest::newRow("three left in round 14") << "3 6 9 12 15 18 0 -1 -1 30 0 150 -1" << 14;
        // The bonus in reach: sixes and fives open at 40 in the upper section.
        QTest::newRow("bonus in reach") << "3 6 9 12 -1 -1 20 0 25 30 40 0 22" << 12;
        // The Quobble cell never written, with one other category.
        QTest::newRow("quobble open") << "3 6 9 12 15 18 20 0 25 30 40 -1 -1" << 12;
    }

private slots:
    void initTestCase() { play = PerfectPlay::Build(PerfectPlay::Rules::Quobble, 2); }

    // Verhoeff's and Glenn's optimum for the standard rules with the extra 100 and the joker,
    // a further five of a kind going into any open category, is 254.5896094820.
    void standardRulesGiveThePublishedOptimum() {
        const auto standard = PerfectPlay::Build(PerfectPlay::Rules::Standard, 2);
        QVERIFY2(std::abs(standard->NewSeatValue() - 254.5896094820) < 5e-5,
                 qPrintable(QString::number(standard->NewSeatValue(), 'f', 6)));
    }

    // A stop asked for before the table is whole leaves no table; a flag that stays down
    // leaves the table as it is without one.
    void stopGivesNoTable() {
        const std::atomic<bool> stopped{true};
        QVERIFY(!PerfectPlay::Build(PerfectPlay::Rules::Quobble, 2, &stopped));
        const std::atomic<bool> going{false};
        const auto table = PerfectPlay::Build(PerfectPlay::Rules::Quobble, 2, &going);
        QVERIFY(table);
        QCOMPARE(table->NewSeatValue(), play->NewSeatValue());
        const SeatSituation thrown =
            Situation("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1", 1, {0, 1, 6, 6, 2, 6}, 2);
        QCOMPARE(table->Moves(thrown).front().Expected, play->Moves(thrown).front().Expected);
    }

    void endGamesAgreeWithEnumeration_data() { AddEndGames(); }
    void endGamesAgreeWithEnumeration() {
        QFETCH(QString, cells);
        QFETCH(int, round);
        const SeatSituation start = Situation(qPrintable(cells), round);
        Enumeration enumeration;
        const double expected = PointsOf(start.Cells) + enumeration.Rest(start.Cells, round);
        const std::vector<PerfectMove> moves = play->Moves(start);
        QCOMPARE(moves.size(), std::size_t(1));
        QCOMPARE(moves[0].Action, PerfectMove::Throw);
        QVERIFY2(std::abs(moves[0].Expected - expected) < 1e-3,
                 qPrintable(QStringLiteral("%1 against %2").arg(moves[0].Expected).arg(expected)));
    }

    // Within a turn every move, hold or write, is worth what enumeration says.
    void movesAgreeWithEnumeration_data() {
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("round");
        QTest::addColumn<QVector<int>>("dice");
        QTest::addColumn<int>("throwsLeft");
        QTest::newRow("50 and chance, no five of a kind")
            << "3 6 9 12 15 18 0 0 25 30 0 50 -1" << 13 << QVector<int>{1, 2, 2, 5, 6} << 1;
        QTest::newRow("50 and chance, five of a kind")
            << "3 6 9 12 15 18 0 0 25 30 0 50 -1" << 14 << QVector<int>{4, 4, 4, 4, 4} << 0;
        QTest::newRow("bonus in reach, two throws")
            << "3 6 9 12 -1 -1 20 0 25 30 40 0 22" << 12 << QVector<int>{6, 5, 6, 2, 5} << 2;
        QTest::newRow("three left in round 14")
            << "3 6 9 12 15 18 0 -1 -1 30 0 150 -1" << 14 << QVector<int>{3, 3, 3, 5, 5} << 1;
    }
    void movesAgreeWithEnumeration() {
        QFETCH(QString, cells);
        QFETCH(int, round);
        QFETCH(QVector<int>, dice);
        QFETCH(int, throwsLeft);
        SeatSituation s = Situation(qPrintable(cells), round, {}, throwsLeft);
        Enumeration::Faces faces;
        for (int k = 1; k <= DiceCount; ++k) {
            s.Dice[std::size_t(k)] = dice[k - 1];
            faces[std::size_t(k - 1)] = dice[k - 1];
        }
        const int points = PointsOf(s.Cells);
        Enumeration enumeration;
        const std::vector<PerfectMove> moves = play->Moves(s);
        QVERIFY(!moves.empty());
        for (const PerfectMove& move : moves) {
            double expected = 0;
            if (move.Action == PerfectMove::Write) {
                expected = enumeration.Write(s.Cells, round, faces, move.Category);
            } else {
                QCOMPARE(move.Action, PerfectMove::HoldAndThrow);
                QVERIFY(throwsLeft > 0);
                unsigned held = 0;
                for (int k = 1; k <= DiceCount; ++k)
                    held |= move.Held[std::size_t(k)] ? 1u << (k - 1) : 0u;
                expected = enumeration.Hold(s.Cells, round, faces, held, throwsLeft);
            }
            QVERIFY2(!std::isnan(expected), "a move the sheet refuses");
            QVERIFY2(std::abs(move.Expected - (points + expected)) < 1e-3,
                     qPrintable(QStringLiteral("category %1: %2 against %3")
                                    .arg(move.Category)
                                    .arg(move.Expected)
                                    .arg(points + expected)));
        }
        // And nothing is left out: every write the sheet takes is among the moves.
        int writes = 0;
        for (int c = 1; c <= CategoryCount; ++c)
            writes += std::isnan(enumeration.Write(s.Cells, round, faces, c)) ? 0 : 1;
        QCOMPARE(
            int(std::count_if(moves.begin(), moves.end(),
                              [](const PerfectMove& m) { return m.Action == PerfectMove::Write; })),
            writes);
    }

    // In a last turn a write is worth just its points: every category for every throw, as the
    // game's scoring gives them, and the 150 over a 50.
    void lastTurnWritesScoreAsTheGame() {
        SeatSituation s = Situation("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 50 -1", LastRound);
        s.ThrowsLeft = 0;
        int checked = 0;
        for (int a = 1; a <= 6; ++a)
            for (int b = a; b <= 6; ++b)
                for (int c = b; c <= 6; ++c)
                    for (int d = c; d <= 6; ++d)
                        for (int e = d; e <= 6; ++e) {
                            s.Dice = {0, a, b, c, d, e};
                            TDice dice;
                            for (int k = 1; k <= DiceCount; ++k)
                                dice[k].Value = s.Dice[std::size_t(k)];
                            const FaceCounts counts = FaceCounts::Of(dice);
                            const std::vector<PerfectMove> moves = play->Moves(s);
                            QCOMPARE(moves.size(), std::size_t(CategoryCount));
                            for (const PerfectMove& move : moves) {
                                const int value = CategoryValue(move.Category, counts, 50);
                                // A Quobble cell at 50 becomes 150 or stays 50.
                                const int gain = move.Category == Category::Quobble
                                                     ? std::max(value - QuobblePoints, 0)
                                                     : value;
                                QCOMPARE(move.Expected, double(QuobblePoints + gain));
                                ++checked;
                            }
                        }
        QCOMPARE(checked, 252 * CategoryCount);
    }

    // The solver's copy of the sheet's rules against the game's: every Quobble cell, with the
    // other categories all open, all written, or one left (Chance; the sixes, with the bonus
    // in reach), in round 13 and in the make-up round 14, for all 252 throws.
    void sheetRulesAreTheGames_data() {
        QTest::addColumn<QString>("cells"); // the Quobble cell is the row's own
        QTest::addColumn<int>("quobble");
        QTest::addColumn<int>("round");
        const std::pair<const char*, const char*> others[] = {
            {"all open", "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 Q -1"},
            {"all written", "3 6 9 12 15 18 20 0 25 30 0 Q 22"},
            {"chance left", "3 6 9 12 15 18 20 0 25 30 0 Q -1"},
            {"sixes left", "3 6 9 12 15 -1 20 0 25 30 0 Q 22"},
        };
        for (const int quobble : {-1, 0, QuobblePoints, SecondQuobblePoints})
            for (const auto& [name, cells] : others)
                for (const int round : {13, LastRound})
                    QTest::addRow("quobble %d, %s, round %d", quobble, name, round)
                        << QString::fromLatin1(cells).replace('Q', QString::number(quobble))
                        << quobble << round;
    }
    void sheetRulesAreTheGames() {
        QFETCH(QString, cells);
        QFETCH(int, quobble);
        QFETCH(int, round);
        SeatSituation s = Situation(qPrintable(cells), round);
        s.ThrowsLeft = 0;
        const TScoreSheet sheet = SheetOf(s.Cells);
        const bool left = HasCategoryLeft(s.Cells);
        QCOMPARE(quobble_solver::HasCategoryLeft(s.Cells), left);
        QCOMPARE(StandingIn(s.Cells, round) == TurnStanding::NothingLeft, !left);
        // The seat's last turn, where a write is worth just the points it leaves: the make-up
        // round (a Quobble cell never written cannot be in it), or one category left beside
        // a closed Quobble cell.
        const int unwritten = int(std::count(s.Cells.begin() + 1, s.Cells.end(), -1));
        const bool lastTurn = (round == LastRound && quobble != -1) ||
                              (unwritten == 1 && (quobble == 0 || quobble == SecondQuobblePoints));
        int throws = 0;
        for (int a = 1; a <= 6; ++a)
            for (int b = a; b <= 6; ++b)
                for (int c = b; c <= 6; ++c)
                    for (int d = c; d <= 6; ++d)
                        for (int e = d; e <= 6; ++e) {
                            ++throws;
                            s.Dice = {0, a, b, c, d, e};
                            TDice dice;
                            for (int k = 1; k <= DiceCount; ++k)
                                dice[k].Value = s.Dice[std::size_t(k)];
                            const FaceCounts counts = FaceCounts::Of(dice);
                            const quobble_solver::QuobbleWrite write =
                                quobble_solver::WriteQuobble(quobble, a == e);
                            QCOMPARE(write.Taken, CellTakesWrite(Category::Quobble, quobble));
                            if (write.Taken) {
                                QCOMPARE(write.Cell,
                                         WrittenValue(Category::Quobble, counts, sheet));
                                QCOMPARE(write.Gain, write.Cell - std::max(quobble, 0));
                                QCOMPARE(WriteKeepsFifty(Category::Quobble, quobble, counts),
                                         write.Cell == quobble);
                            }

                            // The table offers exactly the writes the game takes.
                            const std::vector<PerfectMove> moves = play->Moves(s);
                            QCOMPARE(moves.empty(), !left);
                            QList<int> offered;
                            for (const PerfectMove& move : moves) {
                                offered << move.Category;
                                if (!lastTurn)
                                    continue;
                                TScoreSheet after = sheet;
                                after.Category(move.Category) =
                                    WrittenValue(move.Category, counts, sheet);
                                CalcTotals(after);
                                QCOMPARE(move.Expected, double(after[Cell::Points]));
                            }
                            std::sort(offered.begin(), offered.end());
                            QList<int> taken;
                            for (int category = 1; category <= CategoryCount; ++category)
                                if (left &&
                                    CellTakesWrite(category, s.Cells[std::size_t(category)]))
                                    taken << category;
                            QCOMPARE(offered, taken);
                        }
        QCOMPARE(throws, 252);
    }

    // The moves a situation offers: one first throw, only writes after the last throw, one
    // hold for each multiset of the dice at its leftmost dice, best first.
    void moveLists_data() {
        QTest::addColumn<SeatSituation>("situation");
        QTest::addColumn<int>("holds");
        QTest::addColumn<QList<int>>("writes");
        const char* empty = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1";
        const char* fifty = "3 6 9 12 15 18 0 0 25 30 0 50 -1";
        const char* closed = "3 6 9 12 15 18 0 0 25 30 0 150 -1";
        QTest::newRow("before the first throw") << Situation(empty, 1) << 0 << QList<int>{};
        QTest::newRow("five different faces")
            << Situation(empty, 1, {0, 1, 2, 3, 4, 5}, 2) << 32
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        QTest::newRow("five of a kind") << Situation(empty, 1, {0, 6, 6, 6, 6, 6}, 1) << 6
                                        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        QTest::newRow("two pairs, last throw")
            << Situation(empty, 1, {0, 2, 5, 2, 5, 1}, 0) << 0
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        QTest::newRow("a 50 takes any dice")
            << Situation(fifty, 13, {0, 1, 2, 2, 5, 6}, 0) << 0 << QList<int>{12, 13};
        QTest::newRow("a 150 takes nothing")
            << Situation(closed, 13, {0, 4, 4, 4, 4, 4}, 1) << 6 << QList<int>{13};
    }
    void moveLists() {
        QFETCH(SeatSituation, situation);
        QFETCH(int, holds);
        QFETCH(QList<int>, writes);
        const std::vector<PerfectMove> moves = play->Moves(situation);
        if (situation.ThrowsLeft == 3) {
            QCOMPARE(moves.size(), std::size_t(1));
            QCOMPARE(moves[0].Action, PerfectMove::Throw);
            return;
        }
        QList<int> written;
        QSet<QString> kept;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const PerfectMove& move = moves[i];
            if (i > 0)
                QVERIFY(moves[i - 1].Expected >= move.Expected);
            if (move.Action == PerfectMove::Write) {
                written << move.Category;
                continue;
            }
            QCOMPARE(move.Action, PerfectMove::HoldAndThrow);
            // The faces held, and that they are the leftmost dice showing them.
            std::array<int, 7> seen{};
            QString faces;
            std::array<int, 7> count{};
            for (int k = 1; k <= DiceCount; ++k)
                if (move.Held[std::size_t(k)])
                    ++count[std::size_t(situation.Dice[std::size_t(k)])];
            for (int k = 1; k <= DiceCount; ++k) {
                const int face = situation.Dice[std::size_t(k)];
                const bool leftmost = ++seen[std::size_t(face)] <= count[std::size_t(face)];
                QCOMPARE(move.Held[std::size_t(k)], leftmost);
            }
            for (int f = 1; f <= 6; ++f)
                faces += QString(count[std::size_t(f)], QChar('0' + f));
            QVERIFY2(!kept.contains(faces), qPrintable(faces));
            kept.insert(faces);
        }
        std::sort(written.begin(), written.end());
        QCOMPARE(written, writes);
        QCOMPARE(kept.size(), holds);
    }

    // The levels of a turn fit together: the first throw is worth the average of the best
    // moves after it, and holding all five dice is worth the best move with one throw less.
    void turnLevelsAgree() {
        SeatSituation s = Situation("3 6 -1 12 -1 18 0 -1 25 -1 0 50 -1", 8);
        const double start = play->Moves(s)[0].Expected;
        double sum = 0;
        int count = 0;
        for (int a = 1; a <= 6; ++a)
            for (int b = 1; b <= 6; ++b)
                for (int c = 1; c <= 6; ++c)
                    for (int d = 1; d <= 6; ++d)
                        for (int e = 1; e <= 6; ++e) {
                            s.Dice = {0, a, b, c, d, e};
                            s.ThrowsLeft = 2;
                            const std::vector<PerfectMove> moves = play->Moves(s);
                            sum += moves[0].Expected;
                            ++count;
                            if (count % 97 != 0)
                                continue;
                            const auto all =
                                std::find_if(moves.begin(), moves.end(), [](const PerfectMove& m) {
                                    return m.Action == PerfectMove::HoldAndThrow &&
                                           m.Held == std::array<bool, 6>{false, true, true,
                                                                         true,  true, true};
                                });
                            QVERIFY(all != moves.end());
                            s.ThrowsLeft = 1;
                            QVERIFY(std::abs(all->Expected - play->Moves(s)[0].Expected) < 1e-4);
                        }
        QVERIFY2(std::abs(sum / count - start) < 1e-3,
                 qPrintable(QStringLiteral("%1 against %2").arg(sum / count).arg(start)));
    }

    // A round earlier than the sheet allows counts as the sheet's own round; the round
    // matters once a turn closed nothing.
    void roundsLeft() {
        const char* cells = "3 6 9 12 15 18 0 0 -1 30 0 50 -1";
        const double own = play->Moves(Situation(cells, 12))[0].Expected;
        QCOMPARE(play->Moves(Situation(cells, 1))[0].Expected, own);
        const double late = play->Moves(Situation(cells, 13))[0].Expected;
        QVERIFY(late < own - 1);
        QVERIFY(play->Moves(Situation(cells, 14))[0].Expected < late - 1);
        // A seat with nothing left to write has no turn.
        QVERIFY(play->Moves(Situation("3 6 9 12 15 18 0 0 25 30 0 50 20", 14)).empty());
        QCOMPARE(play->Moves(Situation("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1", 1))[0].Expected,
                 play->NewSeatValue());
    }

    // End games played through the game itself by the moves: the mean of the final points
    // agrees with the value the table gives, and the turns that close nothing happen.
    void playedEndGamesMatchTheirValue() {
        const Cells start = CellsOf("3 6 9 12 15 18 0 0 -1 30 0 50 -1");
        const int round = 12;
        const double value =
            play->Moves(Situation("3 6 9 12 15 18 0 0 -1 30 0 50 -1", round))[0].Expected;
        SeededRandomSource random(12);
        NoPause pacer;
        NullGameView view;
        Game game(random, pacer);
        game.SetView(&view);
        for (int p = 1; p <= SeatCount; ++p)
            Edit(game)->Players[p] = {QStringLiteral("Seat %1").arg(p), true};
        PerfectPlayer seat(*play); // every seat, through the game as a computer seat plays
        double sum = 0;
        double squares = 0;
        int seats = 0;
        int makeUpTurns = 0;
        int hundredFifties = 0;
        for (int g = 0; g < 600; ++g) {
            game.NewGame();
            Edit(game)->Round = round;
            for (int p = 1; p <= SeatCount; ++p) {
                Edit(game)->Sheets[p] = SheetOf(start);
            }
            while (game.Round() != RoundGameOver) {
                makeUpTurns += game.Round() == LastRound;
                game.PlayComputerTurn(seat);
            }
            for (int p = 1; p <= SeatCount; ++p) {
                const double points = game.Sheets()[p][Cell::Points];
                sum += points;
                squares += points * points;
                ++seats;
                hundredFifties += game.Sheets()[p].Category(Category::Quobble) == 150;
            }
        }
        const double mean = sum / seats;
        const double error = std::sqrt((squares / seats - mean * mean) / seats);
        QVERIFY(makeUpTurns > 100);
        QVERIFY(hundredFifties > 10);
        QVERIFY2(
            std::abs(mean - value) < 4 * error,
            qPrintable(QStringLiteral("mean %1 ± %2, value %3").arg(mean).arg(error).arg(value)));
    }

    // A saved table read back gives the same numbers, bit for bit, read from the file.
    void storedTableGivesTheSameMoves() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = QDir(dir.path()).filePath("table").toStdString();
        std::string error;
        QVERIFY2(play->Save(path, error), error.c_str());
        QVERIFY(!QFile::exists(QString::fromStdString(path + ".part")));
        const auto stored = PerfectPlay::Load(path, PerfectPlay::Rules::Quobble, error);
        QVERIFY2(stored, error.c_str());
        QVERIFY(stored->Stored());
        QVERIFY(!play->Stored());
        QCOMPARE(stored->NewSeatValue(), play->NewSeatValue());
        std::mt19937 engine(17);
        for (int k = 0; k < 300; ++k) {
            SeatSituation s;
            int written = 0;
            for (int c = 1; c <= CategoryCount; ++c) {
                const bool open = engine() % 3 != 0 || c == CategoryCount;
                s.Cells[std::size_t(c)] = open ? -1 : int(engine() % 5) * (c <= 6 ? c : 5);
                written += !open;
            }
            if (s.Cells[Category::Quobble] != -1)
                s.Cells[Category::Quobble] = engine() % 2 ? 50 : 0;
            s.Round = written + 1;
            s.ThrowsLeft = int(engine() % 3);
            for (int d = 1; d <= DiceCount; ++d)
                s.Dice[std::size_t(d)] = int(1 + engine() % 6);
            const std::vector<PerfectMove> a = play->Moves(s);
            const std::vector<PerfectMove> b = stored->Moves(s);
            QCOMPARE(b.size(), a.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                QCOMPARE(b[i].Expected, a[i].Expected);
                QCOMPARE(b[i].Category, a[i].Category);
                QCOMPARE(b[i].Held, a[i].Held);
            }
        }
    }

    // Every way a stored table can be unusable is found and named; none gives a table.
    void unusableTablesAreRefused_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << "missing"
                                 << "cannot open" << int(TableFault::Kind::CannotOpen);
        QTest::newRow("a directory") << "directory"
                                     << "not a regular file" << int(TableFault::Kind::NotAFile);
        QTest::newRow("a named pipe") << "pipe"
                                      << "not a regular file" << int(TableFault::Kind::NotAFile);
        QTest::newRow("empty") << "empty"
                               << "truncated" << int(TableFault::Kind::Truncated);
        QTest::newRow("cut in the header") << "cut header"
                                           << "truncated" << int(TableFault::Kind::Truncated);
        QTest::newRow("last value cut") << "cut value"
                                        << "truncated" << int(TableFault::Kind::Truncated);
        QTest::newRow("a byte too many") << "longer"
                                         << "too long" << int(TableFault::Kind::TooLong);
        QTest::newRow("a value damaged") << "damaged value"
                                         << "checksum" << int(TableFault::Kind::Damaged);
        QTest::newRow("the checksum damaged") << "damaged checksum"
                                              << "checksum" << int(TableFault::Kind::Damaged);
        QTest::newRow("another file") << "foreign"
                                      << "not a table" << int(TableFault::Kind::Foreign);
        QTest::newRow("another version")
            << "version"
            << "made for table version" << int(TableFault::Kind::OtherVersion);
        QTest::newRow("other rules") << "rules"
                                     << "other rules" << int(TableFault::Kind::OtherRules);
    }
    void unusableTablesAreRefused() {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath("table");
        std::string error;
        QVERIFY2(play->Save(path.toStdString(), error), error.c_str());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const qsizetype header = 64;
        // A byte in the middle of the values, then one of the checksum's.
        const auto flip = [&](qsizetype at) { bytes[at] = char(bytes[at] ^ 0x10); };
        PerfectPlay::Rules rules = PerfectPlay::Rules::Quobble;
        if (fault == "missing")
            QVERIFY(file.remove());
        else if (fault == "directory")
            QVERIFY(file.remove() && QDir(dir.path()).mkdir("table"));
        else if (fault == "pipe")
            QVERIFY(file.remove() && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (fault == "empty")
            bytes.clear();
        else if (fault == "cut header")
            bytes.truncate(40);
        else if (fault == "cut value")
            bytes.chop(1);
        else if (fault == "longer")
            bytes.append('\0');
        else if (fault == "damaged value")
            flip(header + (bytes.size() - header) / 2);
        else if (fault == "damaged checksum")
            flip(32);
        else if (fault == "foreign")
            bytes = QByteArray("[Highscores]\n").repeated(100);
        else if (fault == "version")
            bytes[12] = char(bytes[12] + 1);
        else if (fault == "rules")
            rules = PerfectPlay::Rules::Standard;
        if (fault != "missing" && fault != "directory" && fault != "pipe") {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
            file.close();
        }
        // The cause is the failing check's or call's own, whatever errno held before.
        TableFault refused;
        errno = ENOENT;
        QVERIFY(!PerfectPlay::Load(path.toStdString(), rules, refused));
        error = refused.Text;
        QCOMPARE(int(refused.What), kind);
        QCOMPARE(refused.SystemCode, fault == "missing" ? ENOENT : 0);
        QVERIFY2(QString::fromStdString(error).contains(cause), error.c_str());
        QVERIFY2(QString::fromStdString(error).contains(path), error.c_str());
        if (fault != "missing")
            QVERIFY2(
                !QString::fromStdString(error).contains(QString::fromUtf8(std::strerror(ENOENT))),
                error.c_str());
    }

    // The whole table comes out the same from every copy of the turn arithmetic: the one
    // installed does not depend on the processor that computed it. (The kernels' small
    // check below never met the extra rounding of a fused multiply-add; this one does.)
    void tableIsTheSameOnEveryKernel() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto bytes = [&](const PerfectPlay& table) {
            const QString path = QDir(dir.path()).filePath("table");
            std::string error;
            if (!table.Save(path.toStdString(), error))
                qFatal("%s", error.c_str());
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray widest = bytes(*play);
        QVERIFY(!widest.isEmpty());
        for (const char* narrower : {"QUOBBLE_SOLVER_NO_AVX512", "QUOBBLE_SOLVER_NO_AVX2"}) {
            qputenv(narrower, "1");
            const auto other = PerfectPlay::Build(PerfectPlay::Rules::Quobble, 2);
            qunsetenv(narrower);
            QVERIFY2(bytes(*other) == widest, narrower);
        }
    }

    // The kernel's builds give the same numbers bit for bit (the installed table must not
    // depend on the processor that built it), on every upper total of a turn and on the
    // part a single move asks for.
    void kernelsAgree() {
#if defined(__x86_64__)
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2"))
            QSKIP("the processor has no AVX2");
        const bool avx512 = __builtin_cpu_supports("avx512f");
#else
        QSKIP("the AVX2 kernel is built for x86-64 only");
#endif
        using namespace quobble_solver;
        std::mt19937 engine(5);
        std::uniform_real_distribution<float> values(0, 300);
        std::vector<Real> options(8 * Totals);
        for (Real& v : options)
            v = values(engine);
        std::vector<Pick> picks;
        std::vector<int> starts;
        for (int r = 0; r < RollCount; ++r) {
            starts.push_back(int(picks.size()));
            for (int k = 0; k < 1 + r % 5; ++k)
                picks.push_back({int(engine() % 8), Real(engine() % 60)});
        }
        starts.push_back(int(picks.size()));
        // The dice tables come from a solver's moves; here the kernel gets its own.
        DiceTables dice{};
        std::map<std::array<int, 7>, int> index;
        std::vector<std::array<int, 7>> sets;
        for (int size = 5; size >= 0; --size)
            for (int a = 0; a <= size; ++a)
                for (int b = 0; a + b <= size; ++b)
                    for (int c = 0; a + b + c <= size; ++c)
                        for (int d = 0; a + b + c + d <= size; ++d)
                            for (int e = 0; a + b + c + d + e <= size; ++e) {
                                const std::array<int, 7> n{
                                    0, a, b, c, d, e, size - a - b - c - d - e};
                                index[n] = int(sets.size());
                                sets.push_back(n);
                            }
        QCOMPARE(int(sets.size()), KeepCount);
        for (int m = 0; m < KeepCount; ++m) {
            for (int f = 1; f <= 6; ++f) {
                std::array<int, 7> n = sets[std::size_t(m)];
                ++n[std::size_t(f)];
                dice.Child[m][f] = m >= RollCount ? index[n] : -1;
                n[std::size_t(f)] -= 2;
                if (n[std::size_t(f)] >= 0)
                    dice.Parent[m][dice.ParentCount[m]++] = index[n];
            }
        }
        std::vector<double> chance(RollCount, 1.0 / RollCount);
        // The values of the turn before its first throw for the totals first <= u < end, and
        // those of every throw with two throws left for the last few of them.
        const auto run = [&](void (*kernel)(const TurnWork&), int first, int end,
                             std::vector<Real>& start, std::vector<Real>& throws) {
            std::vector<Real> last(KeepCount * Stride), second(KeepCount * Stride),
                firstRows(KeepCount * Stride), best(KeepCount * Stride);
            int lane0 = 0;
            int width = 0;
            start.assign(Totals, 0);
            TurnWork w{};
            w.Dice = &dice;
            w.FirstTotal = first;
            w.EndTotal = end;
            w.Options = options.data();
            w.Picks = picks.data();
            w.PickStart = starts.data();
            w.Start = start.data();
            w.Lane0 = &lane0;
            w.Width = &width;
            w.Last = last.data();
            w.Second = second.data();
            w.First = firstRows.data();
            w.Best = best.data();
            w.Chance = chance.data();
            kernel(w);
            start.resize(std::size_t(end));
            start.erase(start.begin(), start.begin() + first);
            // The rows hold the last vector of totals computed: four of them in every kernel.
            throws.clear();
            for (int r = 0; r < RollCount; ++r)
                for (int u = std::max(first, end - 4); u < end; ++u)
                    throws.push_back(firstRows[std::size_t(r * width + u - lane0)]);
        };
        const auto agree = [](const std::vector<Real>& a, const std::vector<Real>& b) {
            if (a.size() != b.size())
                return false;
            return std::memcmp(a.data(), b.data(), a.size() * sizeof(Real)) == 0;
        };
        std::vector<void (*)(const TurnWork&)> kernels{PlayTurnAvx2};
        if (avx512)
            kernels.push_back(PlayTurnAvx512);
        for (const auto& [first, end] :
             {std::pair{0, Totals}, std::pair{61, 64}, std::pair{37, 38}}) {
            std::vector<Real> portable, portableThrows;
            run(PlayTurnPortable, first, end, portable, portableThrows);
            QVERIFY(portable[0] > 0);
            for (auto kernel : kernels) {
                std::vector<Real> start, throws;
                run(kernel, first, end, start, throws);
                QVERIFY(agree(start, portable));
                QVERIFY(agree(throws, portableThrows));
            }
        }
        if (!avx512)
            QSKIP("the processor has no AVX-512: only the SSE2 and AVX2 kernels compared");
    }
};

QTEST_GUILESS_MAIN(tst_Solver)
#include "tst_solver.moc"
