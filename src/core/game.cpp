#include "game.h"

#include "nullview.h"
#include "player.h"
#include "storageerror.h"

#include <QStringList>
#include <QtAlgorithms>

#include <memory>
#include <vector>

static NullGameView noView;

static bool IsSeat(int player) {
    return player >= 1 && player <= SeatCount;
}

Game::Game(RandomSource& random, Pacer& pacer)
    : random_(random)
    , pacer_(pacer)
    , view_(&noView) {}

void Game::SetPlayer(int seat, const TPlayer& player) {
    if (IsSeat(seat))
        state_.Players[seat] = player;
}

void Game::SetView(GameView* view) {
    view_ = view ? view : &noView;
}

void Game::ReleaseView(const GameView* view) {
    if (view_ == view)
        view_ = &noView;
}

void Game::NewGame() {
    state_.ThrowsLeft = ThrowsPerTurn;
    for (int k = 1; k <= DiceCount; ++k)
        state_.Dice[k].Value = 0;
    for (int k = 1; k <= DiceCount; ++k)
        state_.Dice[k].Held = false;
    for (int p = 1; p <= SeatCount; ++p) {
        TScoreSheet& sheet = state_.Sheets[p];
        for (int c = 1; c <= CategoryCount; ++c)
            sheet.Category(c) = -1;
        // The bonus must be reset here: CalcTotals raises it but never lowers it.
        sheet[Cell::AllT] = sheet[Cell::Bonus] = sheet[Cell::AllB] = sheet[Cell::Points] = 0;
    }
    state_.CurrPlayer = 0;
    state_.Round = 1;
    record_ = GameRecord();
    recording_ = records_ != nullptr;
    if (recording_) {
        record_.Started = records_->Now();
        record_.Players = state_.Players;
    }
    for (int p = 1; p <= SeatCount; ++p)
        ShowPlayerColumn(p);
    NextPlayer();
}

void Game::ThrowDice() {
    random_.Reseed();
    if (state_.ThrowsLeft < 1)
        return;
    --state_.ThrowsLeft;
    const bool computerSeat = IsSeat(state_.CurrPlayer) && !state_.Players[state_.CurrPlayer].Human;
    for (int k = 1; k <= DiceCount; ++k) {
        TDie& die = state_.Dice[k];
        // A die moves on from its face by a step of 1 to 6; every face stays equally likely.
        if (!die.Held)
            die.Value += random_.Below(6) + 1;
        // Counted round past 6, back into 1..6.
        die.Value -= die.Value > 6 ? 6 : 0;
        // Each hold decision of the computer applies to one throw only.
        if (computerSeat)
            die.Held = false;
        view_->ShowDie(k, die);
    }
    // A computer turn pauses right after its throw, so the dice must be on screen now.
    view_->RepaintDice();
    view_->ShowThrowsLeft(state_.ThrowsLeft);
}

void Game::ClearDice() {
    for (int k = 1; k <= DiceCount; ++k)
        state_.Dice[k].Value = 0;
    for (int k = 1; k <= DiceCount; ++k)
        state_.Dice[k].Held = false;
    state_.ThrowsLeft = ThrowsPerTurn;
    for (int k = 1; k <= DiceCount; ++k)
        view_->ShowDie(k, state_.Dice[k]);
    view_->ShowThrowsLeft(state_.ThrowsLeft);
}

void Game::ToggleHold(int position) {
    if (position < 1 || position > DiceCount || state_.Dice[position].Value < 1)
        return;
    state_.Dice[position].Held = !state_.Dice[position].Held;
    view_->ShowDie(position, state_.Dice[position]);
    view_->RepaintDie(position);
}

void Game::ApplyHold(const HoldDecision& hold) {
    // The dice the hold leaves out are freed first; then each step shows its dice held.
    for (int k = 1; k <= DiceCount; ++k) {
        TDie& die = state_.Dice[k];
        if (die.Held && !hold.Holds(k)) {
            die.Held = false;
            view_->ShowDie(k, die);
        }
    }
    const int steps = hold.StepCount > 0 ? hold.StepCount : 1;
    for (int step = 0; step < steps; ++step) {
        unsigned bits = hold.StepCount > 0 ? hold.Steps[std::size_t(step)] : hold.Positions;
        for (; bits != 0; bits &= bits - 1) {
            const int k = qCountTrailingZeroBits(bits);
            TDie& die = state_.Dice[k];
            if (die.Value >= 1 && !die.Held) { // a blank die is never held
                die.Held = true;
                view_->ShowDie(k, die);
            }
        }
        view_->RepaintDice();
    }
}

HoldDecision Game::HeldNow() const {
    HoldDecision hold;
    for (int k = 1; k <= DiceCount; ++k)
        if (state_.Dice[k].Held)
            hold.Hold(k);
    return hold;
}

bool Game::Allows(const TurnMove& move) const {
    if (!IsSeat(state_.CurrPlayer) || state_.Round > LastRound)
        return false;
    switch (move.Action) {
    case TurnMove::Kind::Throw:
        return state_.ThrowsLeft == ThrowsPerTurn;
    case TurnMove::Kind::HoldAndThrow: {
        if (state_.ThrowsLeft < 1 || state_.ThrowsLeft >= ThrowsPerTurn)
            return false;
        HoldDecision thrown; // the dice that show a face
        for (int k = 1; k <= DiceCount; ++k)
            if (state_.Dice[k].Value >= 1)
                thrown.Hold(k);
        return (move.Hold.Positions & ~thrown.Positions) == 0;
    }
    case TurnMove::Kind::Write:
        break;
    }
    if (state_.ThrowsLeft == ThrowsPerTurn || state_.Dice[1].Value < 1)
        return false;
    if (move.Write.None()) // a turn passes without a write only when nothing takes the dice
        return !AnyCategoryTakes();
    const int category = move.Write.Category;
    return category >= 1 && category <= CategoryCount &&
           CellTakesWrite(category, state_.Sheets[state_.CurrPlayer].Category(category));
}

bool Game::Apply(const TurnMove& move) {
    if (!Allows(move))
        return false;
    Make(move);
    return true;
}

void Game::Make(const TurnMove& move) {
    // Every decision after the turn's first throw goes into the record, noted in the
    // situation it was made in; a turn that passes without a write decides nothing.
    const bool decision = move.Action == TurnMove::Kind::HoldAndThrow ||
                          (move.Action == TurnMove::Kind::Write && !move.Write.None());
    if (recording_ && decision)
        record_.Decisions.push_back(Decision(move));
    switch (move.Action) {
    case TurnMove::Kind::Throw:
        ThrowDice();
        return;
    case TurnMove::Kind::HoldAndThrow:
        // A person's holds are set die by die before the throw; only a hold that differs
        // from them is applied (and shown) here. A computer seat shows every hold it
        // decides, and throws after the pause it is watched in.
        if (turnPlayer_ || HeldNow().Positions != move.Hold.Positions)
            ApplyHold(move.Hold);
        if (turnPlayer_)
            ComputerStep([this] { ComputerThrows(); });
        else
            ThrowDice();
        return;
    case TurnMove::Kind::Write:
        break;
    }
    if (!move.Write.None())
        PlaceScore(state_.CurrPlayer, move.Write.Category);
    turnPlayer_ = nullptr;
    NextPlayer();
}

RecordedDecision Game::Decision(const TurnMove& move) const {
    RecordedDecision decision;
    decision.Seat = state_.CurrPlayer;
    decision.Situation = SituationOf(*this);
    decision.Move = move;
    // Only the dice held are the decision; the order they are shown in is not.
    decision.Move.Hold = HoldDecision();
    decision.Move.Hold.Positions = move.Hold.Positions;
    return decision;
}

void Game::Abandon() {
    // A game that was decided counts as finished even when the program ends before its
    // end was shown (the store of its results still ran).
    KeepRecord(state_.Round == RoundGameOver);
}

void Game::KeepRecord(bool finished) {
    if (!recording_)
        return;
    recording_ = false;
    record_.Ended = records_->Now();
    record_.Finished = finished;
    try {
        records_->Keep(record_);
    } catch (const StorageError&) {
        // The record is for the review, which tells of it when it is asked; a player who
        // never asks is not stopped at the game's end for it.
    }
}

void Game::PersonThrows() {
    // "Würfeln" with no throw left throws nothing, and stirs the dice's chance all the same.
    if (state_.ThrowsLeft < 1) {
        ThrowDice();
        return;
    }
    Apply(state_.ThrowsLeft == ThrowsPerTurn ? TurnMove::FirstThrow()
                                             : TurnMove::Holding(HeldNow()));
}

void Game::PlayComputerTurn(SeatPlayer& player) {
    view_->DisarmComputerTurn();
    turnPlayer_ = &player;
    ComputerThrows();
}

void Game::ComputerThrows() {
    ThrowDice();
    view_->RepaintThrowsLeft();
    ComputerStep([this] { ComputerDecides(); });
}

void Game::ComputerStep(std::function<void()> next) {
    switch (pace_) {
    case ComputerPace::Designed:
        pacer_.After(ComputerPauseMs, std::move(next));
        return;
    case ComputerPace::Fast:
        pacer_.After(FastComputerPauseMs, std::move(next));
        return;
    case ComputerPace::FinalWriteOnly:
        // The whole turn runs in the event it began in, with no pause to watch a step in:
        // what stays on the table is its final write, through the wait before the next seat.
        next();
        return;
    }
}

void Game::ComputerDecides() {
    TurnMove move = turnPlayer_->Decide(*this, random_);
    // A move the game does not allow is a fault of the player; the turn still ends in
    // order, with the first write the dice allow.
    if (!Allows(move))
        move = FirstWriteAllowed();
    Make(move);
}

TurnMove Game::FirstWriteAllowed() const {
    for (int c = 1; c <= CategoryCount; ++c)
        if (Allows(TurnMove::Writing(c)))
            return TurnMove::Writing(c);
    return TurnMove::Writing(0);
}

bool Game::AnyCategoryTakes() const {
    for (int c = 1; c <= CategoryCount; ++c)
        if (CellTakesWrite(c, state_.Sheets[state_.CurrPlayer].Category(c)))
            return true;
    return false;
}

int Game::CountFace(int face) const {
    int count = 0;
    for (int k = 1; k <= DiceCount; ++k)
        if (state_.Dice[k].Value == face)
            ++count;
    return count;
}

int Game::CategoryValue(int category) const {
    if (!IsSeat(state_.CurrPlayer))
        return ::CategoryValue(category, Counts(), -1);
    return ::CategoryValue(category, Counts(),
                           state_.Sheets[state_.CurrPlayer].Category(Category::Quobble));
}

bool Game::CategoryOpen(int category) const {
    return IsSeat(state_.CurrPlayer) &&
           ::CategoryOpen(category, state_.Sheets[state_.CurrPlayer], Counts());
}

bool Game::AnyCategoryOpen() const {
    if (!IsSeat(state_.CurrPlayer))
        return false;
    const FaceCounts counts = Counts();
    for (int c = 1; c <= CategoryCount; ++c)
        if (::CategoryOpen(c, state_.Sheets[state_.CurrPlayer], counts))
            return true;
    return false;
}

bool Game::PlaceScore(int player, int category) {
    if (state_.Dice[1].Value < 1 || !IsSeat(player) || category < 1 || category > CategoryCount)
        return false;
    TScoreSheet& sheet = state_.Sheets[player];
    qint32& cell = sheet.Category(category);
    if (!CellTakesWrite(category, cell))
        return false;
    cell = WrittenValue(category, Counts(), sheet);
    // ShowPlayerColumn totals the sheet before it shows it; nothing happens in between, so
    // a separate CalcTotals here would only total the same sheet twice.
    ShowPlayerColumn(player);
    return true;
}

void Game::CalcTotals(int player) {
    if (IsSeat(player))
        ::CalcTotals(state_.Sheets[player]);
}

void Game::ShowPlayerColumn(int player) {
    if (IsSeat(player)) {
        CalcTotals(player);
        view_->ShowColumn(player, state_.Sheets[player]);
    }
    view_->RepaintWindow();
}

void Game::NextPlayer() {
    ++state_.CurrPlayer;
    if (state_.CurrPlayer > SeatCount) {
        state_.CurrPlayer = 1;
        ++state_.Round;
        if (state_.Round == RoundGameOver) {
            EndGame();
            return;
        }
    }
    // In the make-up round only seats with a never-written category play (a Quobble cell
    // at 50 is written). A skipped seat changes nothing on the screen: the table keeps
    // showing the last turn played, though no die is left in play.
    if (state_.Round == LastRound) {
        for (int k = 1; k <= DiceCount; ++k)
            state_.Dice[k] = {};
        if (!HasCategoryLeft(CategoryCellsOf(state_.Sheets[state_.CurrPlayer]))) {
            NextPlayer();
            return;
        }
    }
    view_->ShowTurnButtons(true);
    view_->MoveMarkers(state_.CurrPlayer);
    ClearDice();
    view_->ShowPlayerAndRound(state_.Players[state_.CurrPlayer].Name, state_.Round);
    if (!state_.Players[state_.CurrPlayer].Human) {
        view_->ShowTurnButtons(false);
        view_->ArmComputerTurn();
    }
}

int Game::WinnerIndex() const {
    int best = state_.Sheets[1][Cell::Points];
    int winner = 1;
    for (int p = 2; p <= SeatCount; ++p) {
        if (state_.Sheets[p][Cell::Points] > best) {
            best = state_.Sheets[p][Cell::Points];
            winner = p;
        }
    }
    return winner;
}

QString Game::WinnerText() const {
    const int winner = WinnerIndex();
    return state_.Players[winner].Name + QStringLiteral(" hat mit ") +
           QString::number(state_.Sheets[winner][Cell::Points]) +
           QStringLiteral(" Punkten das Spiel gewonnen.");
}

void Game::EndGame() {
    view_->DisarmComputerTurn();
    // The game is over: neither button may be offered under the winner message.
    view_->ShowTurnButtons(false);
    // The results are kept the moment the game is decided, before anything waits on the
    // players: a logout or a kill while the winner message stands loses nothing. The store
    // may have to wait for another copy of the game; the window stays alive meanwhile (it
    // takes no input, the game being over), and the end goes on once the results are stored.
    StoreResults([this] {
        KeepRecord(true);
        view_->AnnounceWinner(WinnerText());
        view_->RepaintWindow();
        pacer_.After(WinnerPauseMs, [this] { view_->ReturnToStartWindow(); });
    });
}

void Game::StoreResults(std::function<void()> then) {
    if (!highscores_) {
        then();
        return;
    }
    // What the work needs is taken now: the work reads nothing of the game, only the table.
    struct Entry {
        QString name;
        int points;
    };
    struct Outcome {
        std::vector<Entry> entries;
        QStringList unstored;
        QString failure;
        QString notice;
    };
    const auto outcome = std::make_shared<Outcome>();
    for (int p = 1; p <= SeatCount; ++p)
        if (state_.Players[p].Human)
            outcome->entries.push_back({state_.Players[p].Name, state_.Sheets[p][Cell::Points]});
    HighscoreSink* const sink = highscores_;
    sink->Runner().Run(
        [sink, outcome] {
            // A table that cannot be stored must not strand the players on a finished game:
            // the first failure stops the entries and is reported once, with every result
            // that was not stored so the players can note it, and the game's end goes on.
            for (const Entry& entry : outcome->entries) {
                if (outcome->failure.isEmpty()) {
                    try {
                        sink->AddHighscore(entry.points, entry.name);
                        continue;
                    } catch (const StorageError& error) {
                        outcome->failure = error.Message;
                    }
                }
                outcome->unstored
                    << QStringLiteral("%1: %2 Punkte").arg(entry.name).arg(entry.points);
            }
            outcome->notice = sink->TakeNotice();
        },
        [this, outcome, then = std::move(then)] {
            if (!outcome->notice.isEmpty())
                view_->ReportError(outcome->notice);
            if (!outcome->failure.isEmpty())
                view_->ReportError(
                    outcome->failure +
                    QStringLiteral("\n\nDiese Ergebnisse wurden nicht gespeichert:\n") +
                    outcome->unstored.join(QLatin1Char('\n')));
            then();
        });
}
