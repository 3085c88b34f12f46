#pragma once

#include "artwork.h"
#include "player.h"
#include "seams.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class AdviceSource;
class AdviceTip;
class BevelPanel;
class ClickLabel;
class Dialogs;
class FlatButton;
class Game;
class MarkFrame;
class QKeyEvent;
class QLabel;

// The table a game is played on: the four score sheets, the dice, whose turn it is, and
// the two buttons. It shows what the rules tell it (it is the game's view) and turns the
// players' clicks into the rules' operations; it keeps no game state of its own.
class TfrmGame : public QWidget, public GameView {
    Q_OBJECT

public:
    TfrmGame(Game& game, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmGame() override;

    // The delay between handing the turn to a computer seat and its turn (100 ms).
    void SetComputerDelay(int milliseconds) { tmrComp.setInterval(milliseconds); }
    // Whether a computer seat's turn is to come: its delay runs, or it waits for the table
    // of perfect play it plays by.
    bool ComputerTurnPending() const { return tmrComp.isActive() || waitingForTable_; }
    // The category of the current seat's cell that the keys have selected; 0 for none.
    int SelectedCategory() const { return selected_; }
    // Where the best move shown on a right click comes from, and the table a Meister seat
    // plays by (the program's shared table unless a test puts its own). Before the game.
    void SetAdviceSource(AdviceSource& source);
    // Takes the window off the screen for good once the start window has taken over.
    void CloseForHandBack();

    // GameView
    void ShowColumn(int player, const TScoreSheet& sheet) override;
    void RepaintWindow() override;
    void ShowThrowsLeft(int throwsLeft) override;
    void RepaintThrowsLeft() override;
    void ShowPlayerAndRound(const QString& name, int round) override;
    void ShowDie(int position, const TDie& die) override;
    void RepaintDie(int position) override;
    void RepaintDice() override;
    void MoveMarkers(int player) override;
    void ShowTurnButtons(bool visible) override;
    void ArmComputerTurn() override;
    void DisarmComputerTurn() override;
    void AnnounceWinner(const QString& text) override;
    void ReportError(const QString& message) override;
    void ReturnToStartWindow() override;

signals:
    // The game is over or abandoned: whoever started it takes the players back.
    void returnToStart();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void BuildScoreSheet();
    void sbtDiceClick();
    void imgDClick(int position);
    void scoreCellClick(int player, int category);
    void sbtEndClick();
    void tmrCompTimer();
    // Plays the current computer seat's turn, or, for a seat whose table is not ready,
    // waits for it (TableReady).
    void PlayComputerSeat();
    void TableReady();
    // The seat's player at its level: made at the seat's first turn and kept for the game.
    SeatPlayer& SeatPlayerOf(int seat);
    // Whether a person plays now and may act: not during a computer's turn or the wait
    // before it, and not once the game is over. At all other times the window's input
    // acts on nothing.
    bool PersonsTurn() const;
    // Moves the keys' selection to the next (+1) or previous (-1) cell of the current seat
    // that a click would write, round the column; the first step starts at either end.
    void MoveSelection(int step);
    // Selects the cell of that category of the current seat (0: none) and marks it.
    void SetSelection(int category);
    // The selected cell's preview, as its tooltip shows it under the pointer.
    void ShowSelectionTip();
    // Whether an event is a click, key, wheel or the request of a menu or tooltip.
    static bool IsInput(const QEvent* event);
    // The score cells' names for a screen reader: seat, row, value, and during a person's
    // turn what a click would write now.
    void NameCells(int player);
    // The news a screen reader is told: a write (or a Quobble at 50 that stays) of the
    // sheet now shown for the seat, a throw, the turn of a seat, a die held or freed by the
    // person, the computer's holds as they now stand.
    void TellWrite(int player, const TScoreSheet& sheet);
    void TellThrow(int seat, int throwsLeft);
    void TellTurn(int seat, const QString& name, int round);
    void TellToggle(int position);
    void TellHolds();
    // Whether a click on the cell of this seat and category would be taken now.
    bool ClickWouldWrite(int player, int category) const;
    // What a click on a score cell would do now, for its tooltip; empty when it does nothing.
    QString PreviewText(int player, int category) const;
    // Whether a write of the category by the seat whose turn it is would keep its Quobble
    // cell at 50. Expects ClickWouldWrite.
    bool ClickKeepsFifty(int category) const;

    Game& game_;
    Dialogs& dialogs_;
    QTimer tmrComp;
    AdviceSource* advice_ = nullptr;
    std::array<std::unique_ptr<SeatPlayer>, SeatCount + 1> seatPlayers_; // by seat
    std::array<ComputerLevel, SeatCount + 1> seatLevels_{};              // what each plays at
    bool waitingForTable_ = false; // a Meister seat's turn waits for its table
    AdviceTip* adviceTip_ = nullptr;
    bool gameOver_ = false; // from the winner message on
    int selected_ = 0;
    const QKeyEvent* keyInHand_ = nullptr; // the key being acted on, if any
    quint64 turnFromKey_ = 0;              // keys of this number or lower came before the turn
    // The key that gave a "?" press, so that its release shows the advice even when Shift
    // went up first and the release reads "/"; 0 when no "?" is down.
    quint32 questionScanCode_ = 0;
    bool questionDown_ = false;
    // What the screen shows, to tell a screen reader what changed.
    std::array<TScoreSheet, SeatCount + 1> shownSheets_{};
    std::array<bool, SeatCount + 1> shown_{};
    std::array<TDie, DiceCount + 1> shownDice_{};
    bool holdsChanged_ = false;
    int shownThrowsLeft_ = -1;
    MarkFrame* selectionMark_ = nullptr;
    QLabel* selectedCell_ = nullptr; // the cell on the selection's cap, written in black

    BevelPanel* pnlBack = nullptr;
    QLabel* imgCurrPlayer1 = nullptr;
    QLabel* imgCurrPlayer2 = nullptr;
    std::array<ClickLabel*, DiceCount + 1> imgD{};
    QLabel* lblChances = nullptr;
    QLabel* lblPlayerName = nullptr;
    QLabel* lblRoundNum = nullptr;
    FlatButton* sbtDice = nullptr;
    FlatButton* sbtEnd = nullptr;
    // cells[seat][cell]: the 68 score cells
    std::array<std::array<QLabel*, CellCount + 1>, SeatCount + 1> cells{};
    // The die pictures, free and held, in the order of Artwork::DiePicture.
    std::array<QPixmap, Artwork::DiePictureCount> ImageList1;
};
