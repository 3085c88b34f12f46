#pragma once

#include "seams.h"

// A view that shows nothing: for games played off screen.
class NullGameView : public GameView {
public:
    void ShowColumn(int, const TScoreSheet&) override {}
    void RepaintWindow() override {}
    void ShowThrowsLeft(int) override {}
    void RepaintThrowsLeft() override {}
    void ShowPlayerAndRound(const QString&, int) override {}
    void ShowDie(int, const TDie&) override {}
    void RepaintDie(int) override {}
    void RepaintDice() override {}
    void MoveMarkers(int) override {}
    void ShowTurnButtons(bool) override {}
    void ArmComputerTurn() override {}
    void DisarmComputerTurn() override {}
    void AnnounceWinner(const QString&) override {}
    void ReportError(const QString&) override {}
    void ReturnToStartWindow() override {}
};

// A pacer that never waits: for games played off screen.
class NoPause : public Pacer {
public:
    void After(int, std::function<void()> next) override { next(); }
};
