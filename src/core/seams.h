#pragma once

#include "types.h"

#include <QString>

#include <functional>

// The seams through which the rules reach the world: the screen, chance, time and the
// high-score table. The windows implement them; tests replace them with recorders.

// Every screen effect of the rules.
class GameView {
public:
    virtual ~GameView() = default;

    // Writes a seat's seventeen cells (open categories empty, totals always as numbers).
    virtual void ShowColumn(int player, const TScoreSheet& sheet) = 0;
    // Repaints the whole game window at once, not at the next paint cycle.
    virtual void RepaintWindow() = 0;
    virtual void ShowThrowsLeft(int throwsLeft) = 0;
    // Repaints the throws-left line at once (a computer turn pauses right after).
    virtual void RepaintThrowsLeft() = 0;
    virtual void ShowPlayerAndRound(const QString& name, int round) = 0;
    // Sets die k's picture from its face and hold (blank while the face is 0).
    virtual void ShowDie(int position, const TDie& die) = 0;
    virtual void RepaintDie(int position) = 0;
    virtual void RepaintDice() = 0;
    // Moves both current-player markers over the seat's column.
    virtual void MoveMarkers(int player) = 0;
    // Shows or hides "Würfeln" and "Spiel beenden".
    virtual void ShowTurnButtons(bool visible) = 0;
    // Arms the one-shot trigger of a computer turn; the turn runs in a later event.
    virtual void ArmComputerTurn() = 0;
    virtual void DisarmComputerTurn() = 0;
    // The modal winner message; returns when the players have confirmed it.
    virtual void AnnounceWinner(const QString& text) = 0;
    // A failure the players must hear of (the high-score table could not be stored).
    virtual void ReportError(const QString& message) = 0;
    // Hands the table back: the start window centred, this window closed, the start shown.
    virtual void ReturnToStartWindow() = 0;
};

// The game's source of chance.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Called at the start of every throw and every hold decision of the computer.
    virtual void Reseed() = 0;
    // A uniform integer in 0..bound-1.
    virtual int Below(int bound) = 0;
};

// The visible pauses of a computer turn and after the winner message. The game shows a
// step and hands the pacer the step that follows; nothing waits in between, so the window
// stays alive (it repaints what was covered) while the players watch the pause.
class Pacer {
public:
    virtual ~Pacer() = default;
    // Runs `next` once `milliseconds` have passed; a pacer without a clock (the tests, the
    // simulations) runs it at once. One step waits at a time: a later call replaces it.
    virtual void After(int milliseconds, std::function<void()> next) = 0;
};

// Where the work on the high-score table runs. A store may wait seconds for another running
// copy of the game to let go of the table, and the window must stay alive meanwhile: the work
// runs away from the caller's thread, and the caller goes on with `then` on its own thread
// once the work is done. Work runs one piece at a time in the order it was handed over, and
// each `then` has run before the next piece of work begins, so that a `then` may read what
// its work left in the table. The work must not throw.
class StoreRunner {
public:
    virtual ~StoreRunner() = default;
    virtual void Run(std::function<void()> work, std::function<void()> then) = 0;
};

// A runner without a thread: the work and then its `then`, at once, on the caller's thread
// (the tests, the simulations, a table no window waits on).
class StoreAtOnce final : public StoreRunner {
public:
    void Run(std::function<void()> work, std::function<void()> then) override {
        work();
        if (then)
            then();
    }
    // The one every table uses unless it is given another.
    static StoreAtOnce& Shared() {
        static StoreAtOnce runner;
        return runner;
    }
};

// Where the results of human players go at the end of a game.
class HighscoreSink {
public:
    virtual ~HighscoreSink() = default;
    // Where AddHighscore and TakeNotice are called: the game hands its whole entry of
    // results to this runner as one piece of work.
    virtual StoreRunner& Runner() { return StoreAtOnce::Shared(); }
    // Enters one result into the table and stores it.
    // @throws StorageError when the table cannot be stored.
    virtual void AddHighscore(int score, const QString& name) = 0;
    // What the players must hear of although every result was stored (a damaged table
    // that was kept and repaired on the way). Empty when there is nothing.
    virtual QString TakeNotice() { return QString(); }
};
