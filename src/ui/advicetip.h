#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class AdviceSource;
class Adviser;
class Game;
class QWidget;

// Where the advice tip stands. All rectangles in one coordinate system: the window's, the
// tray's, and `room`, the free part of the window's screen where the platform says where
// windows stand (nothing where it does not, as on Wayland). The tip stands under the window,
// unless the room is known and ends before the tip does: then above the tray, inside the
// window. Without room known the tip is a popup placed against the window, and where it
// would leave the screen the compositor moves it back (the platform asks it to slide or
// flip the popup).
bool AdviceTipAboveTray(QRect window, QSize tip, std::optional<QRect> room);
// The tip's top-left: its right edge with the tray's, a gap of 4 pixels from the window's
// bottom below it or from the tray's top above it, and inside the room where it is known.
QPoint AdviceTipTopLeft(QRect window, QRect tray, QSize tip, std::optional<QRect> room,
                        bool aboveTray);

// The best move on request: a right click anywhere on the game window during a person's
// own turn shows it as a tooltip at the pointer, and as the window's accessible description
// while the tooltip shows. "wird berechnet …" turns into the answer in place once the table
// is ready, while the tip is still up; when it is computed because the stored table could
// not be used, the tip says why meanwhile. A hold advice marks the dice to hold and the held
// dice to release on the tray while it shows, a write advice the cell to write; once the person has
// decided something this turn or last, the tip also says what that cost. It changes nothing on the
// table, and shows nothing during a computer's turn.
class AdviceTip : public QObject {
    Q_OBJECT

public:
    // Watches the window's context-menu requests (a right click on any of its controls
    // reaches the window, since none of them has a menu of its own).
    AdviceTip(const Game& game, AdviceSource& source, QWidget* window);

    void SetSource(AdviceSource& source);
    // The best move at that place of the screen, as a right click there shows it (the key
    // "?" asks so).
    void ShowAt(QPoint globalPos) { Show(globalPos); }
    // What the last request showed; empty when it showed nothing.
    QString Shown() const { return shown_; }
    // Whether the tip stands on the screen now.
    bool Up() const;
    // Clears the accessible description and the marks once the tooltip is gone or shows
    // something else; puts the answer in place of "wird berechnet …" once it is ready.
    // Runs when the source's computation is over and when the tooltip hides or repaints.
    void Follow();
    // The marks on the tray: bit k set when die k is marked to hold (framed in red while
    // free, in the accent colour while held already), or to release (in white).
    unsigned MarkedToHold() const { return markedHold_; }
    unsigned MarkedToRelease() const { return markedRelease_; }
    // The category whose cell in the current seat's column is framed to write; 0 for none.
    int MarkedToWrite() const { return markedWrite_; }
    // Whether the tip may use the screen's room round the window (from the platform unless
    // a test says otherwise).
    void SetWindowPlacesKnown(bool known) { windowPlacesKnown_ = known; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(QPoint globalPos);
    // The tip's text for the game now; sets the marks' bits for a hold advice, and the
    // category for a write.
    QString Text(unsigned& hold, unsigned& release, int& write) const;
    // The same from that adviser; throws its PerfectPlay::ReadFailure.
    QString Text(const Adviser& adviser, unsigned& hold, unsigned& release, int& write) const;
    void Mark(unsigned hold, unsigned release, int write);
    // Shows the tip where it reads with the dice and covers neither tray nor sheet. The tip
    // is placed before it shows: a platform may take a shown tip's place as final.
    void ShowPlaced(QPoint globalPos);
    // Puts a tip that is about to show in its place, its lines broken to the tray's width
    // when it stands above the tray.
    void Place(QWidget* tip);
    static QWidget* TipLabel();

    const Game& game_;
    AdviceSource* source_;
    QWidget* window_;
    QString shown_;
    QString tipText_; // shown_ as the tip shows it, perhaps broken into lines
    QPoint pendingAt_;
    QPoint shownAt_;
    unsigned markedHold_ = 0;
    unsigned markedRelease_ = 0;
    int markedWrite_ = 0;
    std::array<QWidget*, 6> marks_{}; // [1..5], made on first use
    QWidget* cellMark_ = nullptr;     // made on first use
    bool waitingForRelease_ = false;
    bool placing_ = false; // a tip shown now is ours, to be put in place
    bool windowPlacesKnown_;
    QPointer<QWidget> followed_; // the tooltip that shows shown_, watched for its end
    QMetaObject::Connection ready_;
};
