#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

class AdviceSource;
class Game;
class QWidget;

// The best move on request: a right click anywhere on the game window during a person's
// own turn shows it as a tooltip at the pointer, and as the window's accessible description
// while the tooltip shows. It changes nothing on the table, and shows nothing during a
// computer's turn.
class AdviceTip : public QObject {
    Q_OBJECT

public:
    // Watches the window's context-menu requests (a right click on any of its controls
    // reaches the window, since none of them has a menu of its own).
    AdviceTip(const Game& game, AdviceSource& source, QWidget* window);

    void SetSource(AdviceSource& source) { source_ = &source; }
    // The best move at that place of the screen, as a right click there shows it (the key
    // "?" asks so).
    void ShowAt(QPoint globalPos) { Show(globalPos); }
    // What the last request showed; empty when it showed nothing.
    QString Shown() const { return shown_; }
    // Clears the accessible description once the tooltip is gone or shows something else.
    void Follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(QPoint globalPos);

    const Game& game_;
    AdviceSource* source_;
    QWidget* window_;
    QString shown_;
    QPoint pendingAt_;
    bool waitingForRelease_ = false;
    QTimer follow_;
};
