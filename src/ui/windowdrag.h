#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QMouseEvent;
class QWidget;
class QWindow;

// Lets a borderless window be moved by a left-button drag on its background: once the
// pointer has gone the platform's drag distance from the press, the window system moves
// the window (QWindow::startSystemMove, on X11 and on Wayland). Where it cannot, the
// window follows the pointer itself until the release. A press on a control (a button,
// a die, a score cell, a field: whatever shows the hand pointer or takes the keyboard's
// focus) is the control's alone, and a press that does not move is a click as ever.
class WindowDrag : public QObject {
public:
    using SystemMove = std::function<bool(QWindow*)>;

    // Watches the window; owned by it.
    explicit WindowDrag(QWidget* window);

    // What starts the window system's move (QWindow::startSystemMove unless a test puts its
    // own); false: the window system did not take it.
    void SetSystemMove(SystemMove move) { systemMove_ = std::move(move); }

    // Whether a press at that point of the window (its own coordinates) lands on its
    // background rather than on a control.
    static bool OnBackground(const QWidget* window, QPoint pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Idle, Pressed, FollowingPointer };

    void Press(const QMouseEvent* event);
    void Move(const QMouseEvent* event);

    QWidget* window_;
    SystemMove systemMove_;
    State state_ = State::Idle;
    QPoint pressedAt_;     // global
    QPoint windowAtPress_; // the window's position at the press
};
