#pragma once

#include <QObject>
#include <QPointer>

class AdviceSource;
class Dialogs;
class Game;
class TfrmGame;

// One game at the table, from the players' "OK" to the hand-back: the game window it runs
// in, shown in the middle of the screen, the game begun in it, and the window gone again
// once the game is over or abandoned.
class GameSession : public QObject {
    Q_OBJECT

public:
    GameSession(Game& game, Dialogs& dialogs, QObject* parent = nullptr);
    // A game window still open when the program ends goes with the session.
    ~GameSession() override;

    // The delay before a computer seat plays, for each game window (100 ms).
    void SetComputerDelay(int milliseconds) { computerDelay_ = milliseconds; }
    // Where the best move of each game window comes from; null: the program's shared table.
    void SetAdviceSource(AdviceSource* source) { adviceSource_ = source; }
    // Opens a game window and begins a new game in it, with the seats as the game has them.
    void Start();
    // The game window of the game that runs now, if any.
    TfrmGame* Window() const { return window_; }

signals:
    // The game is over or abandoned and its window has gone: the players are handed back.
    void ended();

private:
    void End();

    Game& game_;
    Dialogs& dialogs_;
    QPointer<TfrmGame> window_;
    int computerDelay_ = 100;
    AdviceSource* adviceSource_ = nullptr;
};
