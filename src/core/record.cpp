/*
 * Writes a game as lines of text, reads such text back and replays it to check it. Reading goes
 * line by line and collects an error for each line it cannot use, so one bad line does not hide
 * the others. Replaying feeds the decisions to a real Game whose chance is scripted to throw the
 * recorded dice, compares the game with each line before applying its move, and stops at the first
 * difference.
 */
#include "record.h"

#include "game.h"
#include "levels.h"
#include "nullview.h"
#include "player.h"
#include "scoring.h"
#include "situationline.h"

#include <deque>

namespace {

// The first line of a record of version 1, which the reader still reads.
constexpr char FirstLineOne[] = "# Quobble game record 1";

// Field positions of a decision line.
constexpr int CellsAt = 1;
// Counted from 0: the seat at 0, the 13 cells at 1 to 13, the 5 dice at 14 to 18, throws left at
// 19, the round at 20, the action at 21 and its argument at 22, which makes 23 fields.
constexpr int ActionAt = CellsAt + CategoryCount + DiceCount + 2; // after throws left, round
constexpr int FieldCount = ActionAt + 2;

// The time is turned into one with a fixed offset from UTC so that the ISO text carries the
// offset. A local time would be written without it and read back as another moment in another time
// zone.
QString TimeText(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

bool ReadInteger(const QString& field, int& value) {
    bool ok = false;
    value = field.toInt(&ok);
    return ok;
}

// "1,3,4" into bits 1..5, each position once and rising; "-" for none.
bool ReadPositions(const QString& field, HoldDecision& hold) {
    if (field == QLatin1String("-"))
        return true;
    // Starting at 0 lets the one test for rising order also refuse 0 and negative positions:
    // "1,3,4" passes, "3,1", "2,2" and "0,1" do not. On failure the hold may already contain the
    // earlier positions, so the caller has to discard it.
    int last = 0;
    for (const QString& part : field.split(QLatin1Char(','))) {
        int position = 0;
        if (!ReadInteger(part, position) || position <= last || position > DiceCount)
            return false;
        hold.Hold(position);
        last = position;
    }
    return true;
}

// Chance that gives the throws a record names: each draw is the next scripted step.
class ScriptedSteps : public RandomSource {
public:
    void Reseed() override {}
    int Below(int bound) override {
        // Without a script a draw answers 0, which moves a die on by one face.
        if (steps_.empty())
            return 0;
        const int step = steps_.front();
        steps_.pop_front();
        return step % bound;
    }
    // Steps that turn each die not in `held` (bit k for die k) into the face wanted there.
    void Aim(const Game& game, const std::array<int, DiceCount + 1>& faces, unsigned held = 0) {
        // The steps are queued from die 1 to die 5 without the held ones, and the game has to draw
        // in that same order. From 5 to 2 the step is (2 - 5 + 11) % 6 = 2, and the die moves on
        // by 3: 6, 1, 2. For an unchanged face it is 11 % 6 = 5, a full turn of 6. Adding 11 keeps
        // the left side of % from going negative for faces 1 to 6.
        for (int k = 1; k <= DiceCount; ++k) {
            if ((held >> k) & 1u)
                continue;
            // A die moves on by a step of 1 to 6 (Below gives the step less one).
            steps_.push_back((faces[std::size_t(k)] - game.Dice()[k].Value + 11) % 6);
        }
    }

private:
    std::deque<int> steps_;
};

// Names the first difference between the game and the line, in the order sheet, dice, throws left,
// round; an empty text means that they agree.
QString Differs(const Game& game, const RecordedDecision& decision) {
    const SeatSituation now = SituationOf(game);
    const SeatSituation& line = decision.Situation;
    if (now.Cells != line.Cells)
        return QStringLiteral("the sheet differs from the one the game reached");
    if (now.Dice != line.Dice)
        return QStringLiteral("the dice differ from the ones thrown (a held die changed)");
    if (now.ThrowsLeft != line.ThrowsLeft)
        return QStringLiteral("%1 throws left, the game had %2")
            .arg(line.ThrowsLeft)
            .arg(now.ThrowsLeft);
    if (now.Round != line.Round)
        return QStringLiteral("round %1, the game was in round %2").arg(line.Round).arg(now.Round);
    return {};
}

} // namespace

QString DecisionLine(const RecordedDecision& decision) {
    return QString::number(decision.Seat) + QLatin1Char(' ') + SituationText(decision.Situation) +
           QLatin1Char(' ') + ActionText(decision.Move);
}

QString RecordText(const GameRecord& record) {
    QString text = QLatin1String(RecordFirstLine) + QLatin1Char('\n');
    text += QStringLiteral("# started ") + TimeText(record.Started) + QLatin1Char('\n');
    text += QStringLiteral("# ended ") + TimeText(record.Ended) +
            (record.Finished ? QStringLiteral(" finished\n") : QStringLiteral(" abandoned\n"));
    for (int p = 1; p <= SeatCount; ++p) {
        // A line break inside a name would split the seat's line in two, so each one becomes a
        // blank. Other blanks stay as they are.
        QString name = record.Players[p].Name;
        name.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        const TPlayer& player = record.Players[p];
        // The name is filled in last, so a "%1" inside it is not taken for a placeholder. It also
        // stands last on the line, because it may contain blanks itself.
        text += QStringLiteral("seat %1 %2 %3\n")
                    .arg(p)
                    .arg(player.Human ? QStringLiteral("person")
                                      : QStringLiteral("computer ") + LevelId(player.Level))
                    .arg(name);
    }
    for (const RecordedDecision& decision : record.Decisions)
        text += DecisionLine(decision) + QLatin1Char('\n');
    return text + QLatin1String(RecordLastLine) + QLatin1Char('\n');
}

// Checks one line by itself: the number of fields, the integers, the seat, the situation and then
// whether the move is possible in it. Whether the line fits the game before it is left to
// ReplayRecord.
bool ParseDecisionLine(const QString& line, RecordedDecision& decision, QString& error) {
    const QStringList fields = SituationFields(line);
    if (fields.size() != FieldCount) {
        error = QStringLiteral("expected %1 fields (seat, 13 cells, 5 dice, throws left, round, "
                               "action), found %2")
                    .arg(FieldCount)
                    .arg(fields.size());
        return false;
    }
    std::vector<int> numbers;
    if (!ReadIntegers(fields.mid(0, ActionAt), numbers, error))
        return false;
    RecordedDecision read;
    read.Seat = numbers[0];
    if (read.Seat < 1 || read.Seat > SeatCount) {
        error = QStringLiteral("seat %1, a seat is 1 to 4").arg(read.Seat);
        return false;
    }
    if (!ReadSituation(numbers, CellsAt, SituationForm(), read.Situation, error))
        return false;
    const SeatSituation& situation = read.Situation;
    const QString& action = fields[ActionAt];
    const QString& argument = fields[ActionAt + 1];
    if (action == QLatin1String("H")) {
        HoldDecision hold;
        if (!ReadPositions(argument, hold)) {
            error = QStringLiteral("'%1' is not a set of dice (positions 1 to 5 rising, "
                                   "separated by commas, or -)")
                        .arg(argument);
            return false;
        }
        // A hold is always followed by a throw, so it needs one left; a write is accepted with any
        // number of throws left.
        if (situation.ThrowsLeft == 0) {
            error = QStringLiteral("a hold with no throw left");
            return false;
        }
        read.Move = TurnMove::Holding(hold);
    } else if (action == QLatin1String("W")) {
        int category = 0;
        if (!ReadInteger(argument, category) || category < 1 || category > CategoryCount) {
            error = QStringLiteral("'%1' is not a category 1 to 13").arg(argument);
            return false;
        }
        // Being open is not the only way for a cell to take a write: a Quobble cell at 50 takes a
        // further one, so the rule is asked instead of comparing with -1.
        const int cell = situation.Cells[std::size_t(category)];
        if (!CellTakesWrite(category, cell)) {
            error = QStringLiteral("category %1 is already written").arg(category);
            return false;
        }
        read.Move = TurnMove::Writing(category);
    } else {
        error = QStringLiteral("'%1' is not an action (H or W)").arg(action);
        return false;
    }
    // The caller's decision is set only here, so a faulty line leaves it untouched.
    decision = read;
    return true;
}

RecordReading ReadRecord(const QString& text) {
    RecordReading reading;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        QString line = lines[index];
        // Text with Windows line ends reads the same as text with plain ones.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int number = index + 1;
        const auto fault = [&reading, number](const QString& what) {
            reading.Errors << QStringLiteral("line %1: %2").arg(number).arg(what);
        };
        if (line.trimmed().isEmpty())
            continue;
        // Set anew by each line that is not blank, so in the end it tells whether the last of them
        // is the closing line. Text after the closing line makes it false again. It stands before
        // the checks below because they can skip the rest of the loop.
        reading.HasEnd = line == QLatin1String(RecordLastLine);
        if (line.contains(QChar(0))) {
            fault(QLatin1String(NulByteError));
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            if (line == QLatin1String(RecordFirstLine) || line == QLatin1String(FirstLineOne)) {
                reading.HasHeader = true;
                reading.Version = line == QLatin1String(RecordFirstLine) ? RecordVersion : 1;
            } else if (line.startsWith(QLatin1String("# started "))) {
                reading.Record.Started = QDateTime::fromString(line.mid(10), Qt::ISODate);
                if (!reading.Record.Started.isValid())
                    fault(QStringLiteral("the start is not a time"));
            } else if (line.startsWith(QLatin1String("# ended "))) {
                const QStringList parts = line.mid(8).split(QLatin1Char(' '));
                reading.Record.Ended = QDateTime::fromString(parts.value(0), Qt::ISODate);
                // value() gives an empty text for a missing part, so a line cut short after the
                // time ends in the error below and not in an access out of range.
                reading.Record.Finished = parts.value(1) == QLatin1String("finished");
                if (!reading.Record.Ended.isValid() || parts.size() != 2 ||
                    (!reading.Record.Finished && parts.value(1) != QLatin1String("abandoned")))
                    fault(QStringLiteral("expected '# ended <time> finished|abandoned'"));
            } else if (line.startsWith(QLatin1String("# Quobble game record "))) {
                // The line of version 1 has this prefix too, so the exact comparisons have to come
                // first.
                fault(QStringLiteral("a record of a version this program does not read"));
            }
            continue; // any other comment is the reader's own
        }
        if (line.startsWith(QLatin1String("seat "))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            int seat = 0;
            const bool human = parts.value(2) == QLatin1String("person");
            const bool kindKnown = human || parts.value(2) == QLatin1String("computer");
            // From version 2 on a computer seat names its level before its name.
            const bool namesLevel = !human && reading.Version >= 2;
            // Splitting keeps empty parts, and joining from here on restores the name with its
            // blanks. "seat 2 computer meister Anna B" has its name at part 4 and gives "Anna B";
            // for a person, or in version 1, it starts at part 3. An empty name passes as long as
            // the blank before it is there.
            const int nameAt = namesLevel ? 4 : 3;
            if (parts.size() <= nameAt || !ReadInteger(parts[1], seat) || seat < 1 ||
                seat > SeatCount || !kindKnown) {
                fault(reading.Version >= 2
                          ? QStringLiteral("expected 'seat <1-4> person <name>' or "
                                           "'seat <1-4> computer <level> <name>'")
                          : QStringLiteral("expected 'seat <1-4> person|computer <name>'"));
                continue;
            }
            TPlayer& player = reading.Record.Players[seat];
            // Replaces the whole entry, so a second line for the same seat wins over the first.
            player = {parts.mid(nameAt).join(QLatin1Char(' ')), human};
            if (namesLevel) {
                if (const std::optional<ComputerLevel> level = ParseLevel(parts[3]))
                    player.Level = *level;
                else
                    fault(QStringLiteral("'%1' is not a level this program knows").arg(parts[3]));
            }
            continue;
        }
        RecordedDecision decision;
        QString error;
        if (ParseDecisionLine(line, decision, error))
            reading.Record.Decisions.push_back(decision);
        else
            fault(error);
    }
    return reading;
}

// Returns false at the first decision that does not fit and names it in the error, counted from 1;
// the sheets are then left as they were. Success does not mean a finished game: a record that
// breaks off early replays too, and only `ended`, which may be null, tells the difference.
bool ReplayRecord(const GameRecord& record, std::array<TScoreSheet, SeatCount + 1>& sheets,
                  QString& error, bool* ended) {
    if (ended)
        *ended = false;
    ScriptedSteps random;
    // Each continuation runs at once, so the loop can compare the game with the next line without
    // waiting.
    NoPause pacer;
    Game game(random, pacer);
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, record.Players[p]);
    game.NewGame();
    const std::vector<RecordedDecision>& decisions = record.Decisions;
    for (std::size_t i = 0; i < decisions.size(); ++i) {
        const RecordedDecision& decision = decisions[i];
        const auto fail = [&error, i](const QString& what) {
            error = QStringLiteral("decision %1: %2").arg(i + 1).arg(what);
            return false;
        };
        // Comes before the seat check, so a surplus line is reported as played after the end and
        // not as out of turn.
        if (game.Round() == RoundGameOver)
            return fail(QStringLiteral("the game had ended"));
        if (decision.Seat != game.CurrPlayer())
            return fail(QStringLiteral("seat %1 out of turn, seat %2 had it")
                            .arg(decision.Seat)
                            .arg(game.CurrPlayer()));
        // The first throw of a turn has no line of its own. Its faces are those of the turn's
        // first decision, so it is aimed at them and made here, before the comparison.
        if (game.ThrowsLeft() == ThrowsPerTurn) {
            random.Aim(game, decision.Situation.Dice);
            game.Apply(TurnMove::FirstThrow());
        }
        if (const QString differs = Differs(game, decision); !differs.isEmpty())
            return fail(differs);
        if (decision.Move.Action == TurnMove::Kind::HoldAndThrow) {
            // The throw after the hold shows in the seat's next line; without one (an
            // abandoned game) any faces do.
            const bool next = i + 1 < decisions.size() && decisions[i + 1].Seat == decision.Seat;
            // Held dice get no step. If the next line shows another face for one of them, the
            // throw cannot produce it, and Differs reports the dice in the next pass.
            random.Aim(game, next ? decisions[i + 1].Situation.Dice : decision.Situation.Dice,
                       decision.Move.Hold.Positions);
        }
        if (!game.Apply(decision.Move))
            return fail(QStringLiteral("the game refused %1").arg(ActionText(decision.Move)));
    }
    sheets = game.Sheets();
    // With no decisions at all the loop is skipped, and the sheets are those of a new game.
    if (ended)
        *ended = game.Round() == RoundGameOver;
    return true;
}
