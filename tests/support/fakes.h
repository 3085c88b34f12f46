#pragma once

// Stand-ins for the seams: a view that records what it was told, dice that follow a
// script, a pacer that never sleeps and a high-score table that remembers its entries.

#include "game.h"
#include "gameedit.h"
#include "seams.h"
#include "storageerror.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

class RecordingView : public GameView {
public:
    QStringList Log; // every call, in order, as a short line
    std::array<TScoreSheet, SeatCount + 1> Columns{};
    std::array<TDie, DiceCount + 1> DiePictures{};
    int ThrowsLeftShown = -1;
    QString PlayerShown;
    int RoundShown = -1;
    int MarkersAt = 0;
    bool ButtonsVisible = true;
    bool ComputerArmed = false;

    void ShowColumn(int player, const TScoreSheet& sheet) override {
        Columns[player] = sheet;
        Log << QStringLiteral("column %1").arg(player);
    }
    void RepaintWindow() override { Log << QStringLiteral("repaint window"); }
    void ShowThrowsLeft(int throwsLeft) override {
        ThrowsLeftShown = throwsLeft;
        Log << QStringLiteral("throws %1").arg(throwsLeft);
    }
    void RepaintThrowsLeft() override { Log << QStringLiteral("repaint throws"); }
    void ShowPlayerAndRound(const QString& name, int round) override {
        PlayerShown = name;
        RoundShown = round;
        Log << QStringLiteral("player %1 round %2").arg(name).arg(round);
    }
    void ShowDie(int position, const TDie& die) override { DiePictures[position] = die; }
    void RepaintDie(int position) override {
        Log << QStringLiteral("repaint die %1").arg(position);
    }
    void RepaintDice() override {
        QString faces;
        for (int k = 1; k <= DiceCount; ++k)
            faces += QString::number(DiePictures[k].Value) + (DiePictures[k].Held ? "*" : "");
        Log << QStringLiteral("dice %1").arg(faces);
    }
    void MoveMarkers(int player) override {
        MarkersAt = player;
        Log << QStringLiteral("markers %1").arg(player);
    }
    void ShowTurnButtons(bool visible) override {
        ButtonsVisible = visible;
        Log << (visible ? QStringLiteral("buttons shown") : QStringLiteral("buttons hidden"));
    }
    void ArmComputerTurn() override {
        ComputerArmed = true;
        Log << QStringLiteral("arm computer");
    }
    void DisarmComputerTurn() override {
        ComputerArmed = false;
        Log << QStringLiteral("disarm computer");
    }
    void AnnounceWinner(const QString& text) override { Log << QStringLiteral("winner ") + text; }
    void ReportError(const QString& message) override { Log << QStringLiteral("error ") + message; }
    void ReturnToStartWindow() override { Log << QStringLiteral("return to start"); }

    // The lines of the log that start with one of the prefixes, in order.
    QStringList Only(const QStringList& prefixes) const {
        QStringList lines;
        for (const QString& line : Log)
            for (const QString& prefix : prefixes)
                if (line.startsWith(prefix)) {
                    lines << line;
                    break;
                }
        return lines;
    }
};

// Dice that follow a script of steps (1..6). Running out of script is a test fault and is
// counted, never hidden.
class ScriptedRandom : public RandomSource {
public:
    std::deque<int> Steps;
    int Reseeds = 0;
    int Overruns = 0;

    void Script(const std::vector<int>& steps) {
        Steps.insert(Steps.end(), steps.begin(), steps.end());
    }
    void Reseed() override { ++Reseeds; }
    int Below(int bound) override {
        if (Steps.empty()) {
            ++Overruns;
            return 0;
        }
        const int step = Steps.front();
        Steps.pop_front();
        Q_ASSERT(step >= 1 && step <= bound);
        return step - 1;
    }
};

// Runs each step at once, in the order a clock would: the pause is noted, then the step.
// With Hold set it keeps the step instead, until the test ends the pause: what the players
// can do while a pause lasts, with the event loop free.
class SilentPacer : public Pacer {
public:
    std::vector<int> Pauses;
    QStringList* Log = nullptr;   // when set, each pause is also written there, in turn order
    std::function<void()> During; // when set, runs in the next pause (then is cleared)
    bool Hold = false;

    void After(int milliseconds, std::function<void()> next) override {
        Pauses.push_back(milliseconds);
        if (Log)
            *Log << QStringLiteral("pause %1").arg(milliseconds);
        if (During)
            std::exchange(During, nullptr)();
        if (Hold)
            held_ = std::move(next);
        else
            next();
    }
    // Whether a held step waits for its pause to end.
    bool Waiting() const { return bool(held_); }
    // Ends the pause that waits: its step runs (and may leave the next pause waiting).
    void Continue() {
        Q_ASSERT(held_);
        std::exchange(held_, nullptr)();
    }
    // Ends pause after pause until none waits.
    void Finish() {
        while (Waiting())
            Continue();
    }

private:
    std::function<void()> held_;
};

// Keeps each piece of work handed to it, with its `then`, until the test lets it run: a
// store that waits for another copy of the game while the window goes on.
class HoldingRunner : public StoreRunner {
public:
    void Run(std::function<void()> work, std::function<void()> then) override {
        held_.push_back({std::move(work), std::move(then)});
    }
    int Waiting() const { return int(held_.size()); }
    // The first held work is done, then its `then` runs.
    void Continue() {
        Q_ASSERT(!held_.empty());
        Held job = std::move(held_.front());
        held_.pop_front();
        job.work();
        if (job.then)
            job.then();
    }
    // Every held work is done and its `then` dropped, as when the program ends.
    void FinishWork() {
        while (!held_.empty()) {
            Held job = std::move(held_.front());
            held_.pop_front();
            job.work();
        }
    }

private:
    struct Held {
        std::function<void()> work;
        std::function<void()> then;
    };
    std::deque<Held> held_;
};

class RecordingHighscores : public HighscoreSink {
public:
    QStringList Entries;  // "score,name" in the order they came
    int FailFromCall = 0; // 1-based call that starts failing; 0 never fails
    int Calls = 0;
    QStringList* Log = nullptr;   // when set, each entry is also written there as "store <entry>"
    StoreRunner* RunOn = nullptr; // where the game's work on the table runs; null: at once

    StoreRunner& Runner() override { return RunOn ? *RunOn : HighscoreSink::Runner(); }

    void AddHighscore(int score, const QString& name) override {
        ++Calls;
        if (Log)
            *Log << QStringLiteral("store %1,%2").arg(score).arg(name);
        if (FailFromCall > 0 && Calls >= FailFromCall)
            throw StorageError(QStringLiteral("Quobble.ini: kein Speicherplatz"));
        Entries << QStringLiteral("%1,%2").arg(score).arg(name);
    }
};

// Names every seat "Spieler n" and makes it a person ('H') or the computer ('C'), seat 1
// first: SeatPlayers(game, "HCCH").
inline void SeatPlayers(Game& game, const char* kinds) {
    for (int p = 1; p <= SeatCount; ++p)
        game.SetPlayer(p, {QStringLiteral("Spieler %1").arg(p), kinds[p - 1] == 'H'});
}

// Puts faces on the dice from a string of digits, die 1 first: SetDice(game, "22255").
inline void SetDice(Game& game, const char* faces) {
    Edit edit(game);
    for (int k = 1; k <= DiceCount; ++k)
        edit.Dice[k] = {faces[k - 1] - '0', false};
}

inline QString DiceString(const Game& game) {
    QString faces;
    for (int k = 1; k <= DiceCount; ++k)
        faces += QString::number(game.Dice()[k].Value);
    return faces;
}
