/*
 * Turns the mouse events of one window into a drag, as an event filter with a small state machine.
 * A left press on the background records where the pointer and the window stood; later moves are
 * measured from that press and either hand the drag to the window system or shift the window. A
 * release, hiding the window or a move without the left button ends it.
 */
#include "windowdrag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowDrag::WindowDrag(QWidget* window)
    : QObject(window)
    , window_(window)
    , systemMove_([](QWindow* handle) { return handle->startSystemMove(); }) {
    setObjectName(QStringLiteral("windowDrag"));
    window->installEventFilter(this);
}

bool WindowDrag::OnBackground(const QWidget* window, QPoint pos) {
    // childAt gives the innermost child, so the walk up the parents also finds a control that
    // contains it. With no child there the loop is skipped and the point counts as background.
    for (const QWidget* widget = window->childAt(pos); widget && widget != window;
         widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget))
            return false;
        if (widget->testAttribute(Qt::WA_SetCursor) || widget->focusPolicy() != Qt::NoFocus)
            return false;
    }
    return true;
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    // A press that no control took reaches the window; so do the moves that follow it.
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Press(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        Move(static_cast<QMouseEvent*>(event));
        // Read after Move has run: the event is swallowed only while the window itself is being
        // shifted.
        return state_ == State::FollowingPointer;
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
        state_ = State::Idle;
        break;
    default:
        break;
    }
    return false;
}

void WindowDrag::Press(const QMouseEvent* event) {
    state_ = State::Idle;
    if (event->button() != Qt::LeftButton || !OnBackground(window_, event->position().toPoint()))
        return;
    state_ = State::Pressed;
    pressedAt_ = event->globalPosition().toPoint();
    windowAtPress_ = window_->pos();
}

void WindowDrag::Move(const QMouseEvent* event) {
    // The release may have gone elsewhere, so the button state of the move decides too.
    if (!(event->buttons() & Qt::LeftButton)) {
        state_ = State::Idle;
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - pressedAt_;
    if (state_ == State::Pressed && moved.manhattanLength() >= QApplication::startDragDistance()) {
        QWindow* handle = window_->windowHandle();
        if (handle && systemMove_(handle)) {
            state_ = State::Idle; // the window system has the pointer until the release
            return;
        }
        state_ = State::FollowingPointer;
    }
    // The offset counts from the press, not from the last move, so no error builds up: window at
    // (100, 100), pointer moved by (30, 10), gives (130, 110).
    if (state_ == State::FollowingPointer)
        window_->move(windowAtPress_ + moved);
}
