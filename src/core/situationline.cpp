/*
 * Turns the numbers of a situation line into a checked seat situation, and situations and moves
 * back into text. A line is split into fields, the fields become integers, and the reader walks
 * those numbers from a given index, so other fields may stand before the situation. Reading stops
 * at the first fault with a message, and the scoring rules then decide whether a seat can have a
 * turn with such a sheet. The written form includes the round, so reading it back needs a form
 * with the round.
 */
#include "situationline.h"

#include "scoring.h"

#include <QRegularExpression>

QStringList SituationFields(const QString& line) {
    // Static, so the pattern is built once. Skipping empty parts lets blanks at either end pass,
    // and a blank line gives an empty list.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return line.split(blanks, Qt::SkipEmptyParts);
}

bool ReadIntegers(const QStringList& fields, std::vector<int>& numbers, QString& error) {
    for (const QString& field : fields) {
        bool ok = false;
        const int number = field.toInt(&ok);
        if (!ok) {
            error = QStringLiteral("'%1' is not an integer").arg(field);
            return false;
        }
        // Appended to what the vector already holds. After a failure the numbers before the bad
        // field are still in it.
        numbers.push_back(number);
    }
    return true;
}

namespace {

// Empty means the seat can have its turn.
QString NoTurnReason(const SeatSituation& situation, bool withRound) {
    const CategoryCells& cells = situation.Cells;
    // Round 0 skips the count of turns, so TooManyTurns can come up only with a round.
    switch (StandingIn(cells, withRound ? situation.Round : 0)) {
    case TurnStanding::Plays:
        return {};
    case TurnStanding::NothingLeft:
        return withRound && situation.Round == LastRound
                   ? QStringLiteral("no category was left unwritten, so the seat has no turn in "
                                    "round 14")
                   : QStringLiteral("every category is written, so the seat has no turn");
    case TurnStanding::TooManyTurns:
        break;
    }
    // In round 3 a sheet with a Quobble at 150 and two other written cells shows 4 turns: "a seat
    // has had 2 turns before round 3, not 4".
    return QStringLiteral("a seat has had %1 turns before round %2, not %3")
        .arg(situation.Round - 1)
        .arg(situation.Round)
        .arg(TurnsTaken(cells));
}

} // namespace

bool ReadSituation(const std::vector<int>& numbers, std::size_t at, const SituationForm& form,
                   SeatSituation& situation, QString& error) {
    // Filled apart from the caller's situation, which a failed read leaves untouched. The indexing
    // below is unchecked: 19 numbers must follow from `at`, 20 with the round.
    SeatSituation read;
    for (int c = 1; c <= CategoryCount; ++c) {
        const int value = numbers[at++];
        if (!IsPossibleCellValue(c, value)) {
            error = QStringLiteral("category %1 cannot hold %2").arg(c).arg(value);
            return false;
        }
        read.Cells[std::size_t(c)] = value;
    }
    for (int k = 1; k <= DiceCount; ++k) {
        const int face = numbers[at++];
        if (face < 1 || face > 6) {
            error = QStringLiteral("die %1 shows %2, a face is 1 to 6").arg(k).arg(face);
            return false;
        }
        read.Dice[std::size_t(k)] = face;
    }
    read.ThrowsLeft = numbers[at++];
    // At most 2, because dice that show faces have used one of the three throws. A form starting
    // at 1 excludes situations where only a write remains.
    if (read.ThrowsLeft < form.FewestThrowsLeft || read.ThrowsLeft > ThrowsPerTurn - 1) {
        error = QStringLiteral("throws left is %1, it must be %2")
                    .arg(read.ThrowsLeft)
                    .arg(form.FewestThrowsLeft == 0 ? QStringLiteral("0, 1 or 2")
                                                    : QStringLiteral("1 or 2"));
        return false;
    }
    read.Round = 1;
    if (form.WithRound) {
        read.Round = numbers[at++];
        if (read.Round < 1 || read.Round > LastRound) {
            error = QStringLiteral("round is %1, it must be 1 to 14").arg(read.Round);
            return false;
        }
    }
    if (const QString reason = NoTurnReason(read, form.WithRound); !reason.isEmpty()) {
        error = reason;
        return false;
    }
    situation = read;
    return true;
}

QString SituationText(const SeatSituation& situation) {
    QStringList fields;
    for (int c = 1; c <= CategoryCount; ++c)
        fields << QString::number(situation.Cells[std::size_t(c)]);
    for (int k = 1; k <= DiceCount; ++k)
        fields << QString::number(situation.Dice[std::size_t(k)]);
    fields << QString::number(situation.ThrowsLeft) << QString::number(situation.Round);
    return fields.join(QLatin1Char(' '));
}

QString ActionText(const TurnMove& move) {
    if (move.Action == TurnMove::Kind::Write)
        return QStringLiteral("W %1").arg(move.Write.Category);
    QStringList held;
    for (int k = 1; k <= DiceCount; ++k)
        if (move.Hold.Holds(k))
            held << QString::number(k);
    // The commas carry no blank and an empty hold is a dash, so a move splits into exactly two
    // fields.
    return QStringLiteral("H ") +
           (held.isEmpty() ? QStringLiteral("-") : held.join(QLatin1Char(',')));
}
