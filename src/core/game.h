#pragma once

#include "decision.h"
#include "record.h"
#include "scoring.h"
#include "seams.h"
#include "types.h"

class SeatPlayer;

// Everything a game is at one moment. Seats [1..4], dice [1..5]; slot 0 is never used.
struct GameState {
    std::array<TPlayer, SeatCount + 1> Players;
    std::array<TScoreSheet, SeatCount + 1> Sheets;
    TDice Dice;
    int ThrowsLeft = 0; // 3..0 throws still allowed in this turn
    int CurrPlayer = 0; // the seat whose turn it is; 0 before the first turn
    int Round = 0;      // 1..13, 14 the make-up round, 15 once the game has ended
};

// The one game: four seats, their sheets, the dice and the counters, with every rule that
// changes them. The windows and the computer player all work on the same instance; it
// reaches the screen, chance and time only through the seams it is given.
class Game {
public:
    Game(RandomSource& random, Pacer& pacer);

    // The view that shows this game; a new game window takes over before each NewGame.
    // Null means nothing is shown.
    void SetView(GameView* view);
    // Where human results go when a game ends; null stores nothing.
    void SetHighscores(HighscoreSink* highscores) { highscores_ = highscores; }
    // Where each game's record goes when it ends or is abandoned; null records nothing.
    void SetRecordSink(RecordSink* records) { records_ = records; }
    // How fast computer turns go by, from the next step on: each step shown for
    // ComputerPauseMs (the default) or FastComputerPauseMs, or the steps of a turn run on
    // without a pause, so that only its final write stays on the table until the next seat
    // begins. The pause after the winner message is the same at every pace.
    void SetPace(ComputerPace pace) { pace_ = pace; }
    ComputerPace Pace() const { return pace_; }
    // The record of the game being played (or of the last one), as far as it goes.
    const GameRecord& Record() const { return record_; }

    // Stops showing on `view` when it is the view shown (a window that goes away).
    void ReleaseView(const GameView* view);

    // --- The state, read only: it changes by the game's operations alone. ---

    const std::array<TPlayer, SeatCount + 1>& Players() const { return state_.Players; }
    const std::array<TScoreSheet, SeatCount + 1>& Sheets() const { return state_.Sheets; }
    const TDice& Dice() const { return state_.Dice; }
    int ThrowsLeft() const { return state_.ThrowsLeft; }
    int CurrPlayer() const { return state_.CurrPlayer; }
    int Round() const { return state_.Round; }
    const GameState& State() const { return state_; }

    // --- Setting up ---

    // Who takes the seat (1..4): a name and whether a person plays it. Between games.
    void SetPlayer(int seat, const TPlayer& player);
    // Puts the game into a situation as a whole, as it stands (nothing is totalled or
    // shown): a game in progress for a preview, a tool or a test.
    void SetUp(const GameState& state) { state_ = state; }

    // --- Starting a game and the dice ---

    // Resets sheets, dice and counters (not Players) and gives the first turn to seat 1.
    void NewGame();
    // Throws every die that is not held and uses up one throw; does nothing (but reseed)
    // when no throw is left. A computer seat's holds are released after the throw.
    void ThrowDice();
    // Back to a turn that has not begun: all faces 0, nothing held, three throws.
    void ClearDice();
    // Holds or frees a die that has been thrown in this turn; ignored for a blank die.
    void ToggleHold(int position);
    // Holds exactly the decided dice, shows each die whose hold changed and repaints the
    // dice at once, once per step of the decision (a computer turn pauses right after
    // it). A blank die is never held.
    void ApplyHold(const HoldDecision& hold);

    // --- Questions about the dice and the current seat's sheet (they change nothing) ---

    FaceCounts Counts() const { return FaceCounts::Of(state_.Dice); }
    int CountFace(int face) const;
    bool HasFace(int face) const { return CountFace(face) >= 1; }
    int MaxSameCount() const { return Counts().MaxSame; }
    int CategoryValue(int category) const;
    bool CategoryOpen(int category) const;
    bool AnyCategoryOpen() const;

    // --- Writing ---

    // Writes the category for the current dice into the seat's sheet, totals and shows
    // the column. Refused (false, nothing changes) before the first throw, for a category
    // that is not open, and for a seat outside 1..4. A Quobble cell at 50 accepts dice
    // without five of a kind and stays 50: the turn is used, no category closes.
    bool PlaceScore(int player, int category);
    // Recomputes the seat's totals; a seat outside 1..4 is left alone.
    void CalcTotals(int player);
    // Totals the seat and writes its column on the screen, then repaints the window.
    void ShowPlayerColumn(int player);

    // --- Moves: the one place where a seat's decisions change the game ---

    // Whether the current seat may make the move now: the first throw only before it; a
    // hold and throw only between the first and the last throw, of dice that show a face;
    // a write only after a throw, into a category that takes the dice (a write of no
    // category only when none does).
    bool Allows(const TurnMove& move) const;
    // Applies a move of the current seat, a person's or a computer seat's: the turn's
    // first throw; a hold and throw (the dice named are held, every other die is freed and
    // thrown; a computer seat's throw follows after the pause its hold is watched in); or
    // a write, which passes the turn on. Each decision is noted in the record here. False
    // when the move is not allowed, which changes nothing.
    bool Apply(const TurnMove& move);
    // "Würfeln" pressed by a person: the first throw of the turn, or a throw of the dice
    // not held now, whose hold is the person's decision. With no throw left it only
    // reseeds, as ThrowDice does.
    void PersonThrows();
    // The dice held now (bit k for die k).
    HoldDecision HeldNow() const;
    // Plays the current seat's whole turn for `player`, step by step with the pauses that
    // let the table follow it: a throw, a pause, the player's decision; a hold is shown
    // and paused on before the next throw; a write (or no category left) passes the turn
    // on. Each step is shown before the pacer waits for the next, and `player` must last
    // until the turn is over. The next computer seat is only armed (by NextPlayer), never
    // played from here.
    void PlayComputerTurn(SeatPlayer& player);
    // Whether a computer seat's turn is between its steps.
    bool ComputerTurnRunning() const { return turnPlayer_ != nullptr; }

    // --- Turn order ---

    // Passes the turn to the next seat (and round), skips seats with nothing left to write
    // in round 14, arms the computer for a computer seat, and ends the game after round 14.
    void NextPlayer();
    // The players give the game up, or the program ends: its record is kept as abandoned
    // (as finished once the game was decided). The hand-back to the start window is the
    // window's.
    void Abandon();
    // The seat with the most points; ties go to the lower seat.
    int WinnerIndex() const;
    QString WinnerText() const;

    static constexpr int WinnerPauseMs = 2000;
    // The pause after every throw and every hold decision of a computer turn.
    static constexpr int ComputerPauseMs = 500;
    // The same at the fast pace.
    static constexpr int FastComputerPauseMs = 150;

private:
    // The steps of a computer turn: a throw, then after its pause the player's decision.
    void ComputerThrows();
    void ComputerDecides();
    // Goes on with the computer turn's next step after the pause of the pace, or at once
    // when the pace shows no steps.
    void ComputerStep(std::function<void()> next);
    void EndGame();
    // Enters every person's points into the high-score table, through the table's runner,
    // and goes on with `then` once they are stored; a failure is reported first, with the
    // results that were not stored.
    void StoreResults(std::function<void()> then);
    // The current seat's situation and move, for the record once the move is applied.
    RecordedDecision Decision(const TurnMove& move) const;
    // Applies a move that Allows: Apply's work once the move is checked.
    void Make(const TurnMove& move);
    // The write a computer seat makes when the game does not allow its move.
    TurnMove FirstWriteAllowed() const;
    // Whether any category of the current seat takes the dice.
    bool AnyCategoryTakes() const;
    // Hands the record to the sink (after the high scores, which matter more); a record that
    // cannot be kept is told by the review, and the game goes on.
    void KeepRecord(bool finished);

    GameState state_;
    RandomSource& random_;
    Pacer& pacer_;
    GameView* view_;
    HighscoreSink* highscores_ = nullptr;
    RecordSink* records_ = nullptr;
    GameRecord record_;
    bool recording_ = false;           // from NewGame until the record is handed over
    SeatPlayer* turnPlayer_ = nullptr; // the computer seat's player during its turn
    ComputerPace pace_ = ComputerPace::Designed;
};
