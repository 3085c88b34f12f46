#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>

class AdviceSource;
class Adviser;
class Game;
class QWidget;

// The best move on request: a right click anywhere on the game window during a person's
// own turn shows it as a tooltip at the pointer, and as the window's accessible description
// while the tooltip shows. "wird berechnet …" turns into the answer in place once the table
// is ready, while the tip is still up; when it is computed because the stored table could
// not be used, the tip says why meanwhile. A hold advice marks the dice to hold and the held
// dice to release on the tray while it shows; once the person has decided something this
// turn or last, the tip also says what that cost. It changes nothing on the table, and
// shows nothing during a computer's turn.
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
    // Clears the accessible description and the marks once the tooltip is gone or shows
    // something else; puts the answer in place of "wird berechnet …" once it is ready.
    // Runs when the source's computation is over and when the tooltip hides or repaints.
    void Follow();
    // The marks on the tray: bit k set when die k is marked to hold, or to release.
    unsigned MarkedToHold() const { return markedHold_; }
    unsigned MarkedToRelease() const { return markedRelease_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(QPoint globalPos);
    // The tip's text for the game now; sets the marks' bits for a hold advice.
    QString Text(unsigned& hold, unsigned& release) const;
    // The same from that adviser; throws its PerfectPlay::ReadFailure.
    QString Text(const Adviser& adviser, unsigned& hold, unsigned& release) const;
    void Mark(unsigned hold, unsigned release);
    // Shows the tip where it reads with the dice and covers neither tray nor sheet.
    void ShowPlaced(QPoint globalPos);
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
    std::array<QWidget*, 6> marks_{}; // [1..5], made on first use
    bool waitingForRelease_ = false;
    QPointer<QWidget> followed_; // the tooltip that shows shown_, watched for its end
    QMetaObject::Connection ready_;
};
