#pragma once

#include "choices.h"
#include "gamesession.h"
#include "gamewindow.h"
#include "highscores.h"
#include "types.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class AdviceSource;
class AnalysisWindow;
class BevelPanel;
class RecordShelf;
class Dialogs;
class FlatButton;
class Game;
class HighscoreTable;
class LevelMenu;
class MarkFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class Shape;

// The start window: the title picture with the menu "Neues Spiel", "Highscore" and
// "Beenden", the panel that sets up a game and the panel that shows the high scores. It
// is the program's main window; each game runs in a game window of its own.
class TfrmStart : public QWidget {
    Q_OBJECT

public:
    TfrmStart(Game& game, HighscoreTable& highscores, Dialogs& dialogs, QWidget* parent = nullptr);
    // A game window still open when the program ends goes with the start window.
    ~TfrmStart() override;

    // Opens the new-game panel with its defaults.
    void ShowNewGamePanel();
    // Reads the table from the store and opens the high-score panel once it is read.
    void ShowHighscores();
    // The game window of the game that runs now, if any.
    TfrmGame* frmGame() const { return session_.Window(); }
    // The delay before a computer seat plays, for each new game window (100 ms).
    void SetComputerDelay(int milliseconds) { session_.SetComputerDelay(milliseconds); }
    // Where the analysis finds the games' records; null: there is none.
    void SetRecordShelf(RecordShelf* shelf) { recordShelf_ = shelf; }
    // Where the table of perfect play behind the analysis and the advice of every game window
    // it opens comes from (the program's shared one unless a test puts its own).
    void SetAdviceSource(AdviceSource& source) {
        adviceSource_ = &source;
        session_.SetAdviceSource(&source);
    }
    // Where the players' choices of levels and pace are kept between runs; they are read from
    // it at once. Null: they are kept for this run only.
    void SetChoicesStore(ChoicesStore* store);
    const GameChoices& Choices() const { return choices_; }
    // The menu of a computer seat's box (2..4): its level and the pace. A person's box has
    // none.
    void ShowSeatMenu(int seat);
    // A right click on the picture, or A on the menu: the analysis of the newest game, in a
    // window of its own. Made on first use, so a player who never asks sees the window as it
    // always was.
    void ShowAnalysis();
    // The analysis window, once it has been asked for.
    AnalysisWindow* frmAnalysis() const { return frmAnalysis_; }
    // F1: the rules of the game, in a window of their own over this one.
    void ShowRules();

signals:
    // "Beenden": the program ends.
    void endRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs one operation on the high-score store, through the table's runner, and then
    // `then` (if any) with whether it was done. A store error ends it there and is shown
    // in the error box.
    void OnStore(std::function<void()> operation, std::function<void(bool done)> then);
    // Shows a store's message in the error box over this window; one that comes while the
    // window is not on the screen (as it is made) waits until it is shown.
    void Tell(const QString& message);
    void FormCreate();
    void BuildNewGamePanel();
    void BuildHighscorePanel();
    // A seat-kind box released: seat 2, 3 or 4 turns from the computer to a person or back.
    void shpMouseUp(int seat);
    // The seat box's name and state for a screen reader ("Spieler 2: Mensch", "Spieler 2:
    // Computer", "Spieler 2: Computer, Meister") and its mark of a level that is not the default.
    void NameSeatBox(int seat);
    // A choice from a seat's menu: kept for this and the next games, and in the store.
    void ChooseLevel(int seat, ComputerLevel level);
    void ChoosePace(ComputerPace pace);
    void KeepChoices();
    // Whether an event on the new-game panel opens the seat menu: a right click on a
    // computer seat's box, or its keys on the focused box.
    bool OnSeatMenuEvent(QObject* watched, QEvent* event);
    void sbtOKMouseUp();
    // The "Highscore löschen" button: empties the table and shows it again.
    void SpeedButton2MouseUp();
    void ReturnFromGame();
    void HideNewGamePanel();
    void HideHighscorePanel();
    // Fills the high-score panel from the table and opens it; after a failed load
    // (`loaded` false) only an open panel is filled.
    void ShowHighscorePanel(bool loaded);

    // --- The keys ---
    // The controls the keys move over, in reading order: the open panel's, else the menu's.
    // A name field of a computer seat is left out.
    QList<QWidget*> KeyControls() const;
    // Where the first key puts the focus: "Neues Spiel", the first name field, or the
    // high-score panel's "OK" (never "Highscore löschen", which only acts on purpose).
    QWidget* FirstKeyControl() const;
    // One key for this window, before its focused control sees it; true when it was taken.
    bool OnKey(QKeyEvent* event);
    void MoveFocus(int step);
    // The frame around the focused seat box or name field while the keys' marks show.
    void PlaceFocusMark();

    Game& game_;
    HighscoreTable& highscores_;
    Dialogs& dialogs_;
    GameSession session_;
    QStringList untold_; // the store's messages that wait for the window to show
    RecordShelf* recordShelf_ = nullptr;
    ChoicesStore* choicesStore_ = nullptr;
    GameChoices choices_;
    LevelMenu* mnuSeat = nullptr; // made on first use
    AdviceSource* adviceSource_ = nullptr;
    QWidget* imgBack = nullptr;
    AnalysisWindow* frmAnalysis_ = nullptr;
    QPointer<QWidget> focusBeforeAnalysis_; // where the keys go on once the analysis closes

    FlatButton* sbtNew = nullptr;
    FlatButton* sbtHighscore = nullptr;
    FlatButton* sbtEnd = nullptr;
    FlatButton* sbtCancel = nullptr;
    FlatButton* sbtOK = nullptr;
    FlatButton* SpeedButton1 = nullptr; // "OK" of the high-score panel
    FlatButton* SpeedButton2 = nullptr; // "Highscore löschen"
    MarkFrame* focusMark_ = nullptr;
    BevelPanel* pnlNewGame = nullptr;
    BevelPanel* pnlHighscore = nullptr;
    std::array<QLineEdit*, SeatCount + 1> edtName{}; // the name fields, by seat
    std::array<Shape*, SeatCount + 1> shpP{};        // the seat-kind boxes, by seat
    std::array<Shape*, SeatCount + 1> nameFrames{};  // the frames around the name fields
    std::array<QLabel*, HighscorePlaces + 1> lblH{}; // the high-score names, by place
    std::array<QLabel*, HighscorePlaces + 1> lblS{}; // and their points
};
