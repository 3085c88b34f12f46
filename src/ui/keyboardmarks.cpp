#include "keyboardmarks.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

KeyboardMarks& KeyboardMarks::Instance() {
    static KeyboardMarks* marks = new KeyboardMarks;
    return *marks;
}

KeyboardMarks::KeyboardMarks() {
    setObjectName(QStringLiteral("keyboardMarks"));
    // Parented to the application, so it goes with it.
    setParent(QCoreApplication::instance());
}

void KeyboardMarks::Show() {
    pointerAtShow_ = QCursor::pos();
    if (shown_)
        return;
    shown_ = true;
    qApp->installEventFilter(this);
    emit changed(true);
}

void KeyboardMarks::Hide() {
    if (!shown_)
        return;
    shown_ = false;
    qApp->removeEventFilter(this);
    emit changed(false);
}

bool KeyboardMarks::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        Hide();
        break;
    case QEvent::MouseMove:
        // A window that opens under a resting pointer is no use of the mouse.
        if (static_cast<QMouseEvent*>(event)->globalPosition() != pointerAtShow_)
            Hide();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

MarkFrame::MarkFrame(Look look, QWidget* parent)
    : QWidget(parent)
    , look_(look) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void MarkFrame::Place(const QRect& rect) {
    if (rect.isEmpty()) {
        hide();
        return;
    }
    setGeometry(rect);
    raise();
    show();
}

void MarkFrame::paintEvent(QPaintEvent*) {
    // Whole pixels filled, so the lines are as sharp at a pixel ratio of 2 as of 1.
    QPainter painter(this);
    const int w = width(), h = height();
    const QColor light(255, 255, 255);
    const QColor shadow = look_ == Look::Raised ? QColor(128, 128, 128) : light;
    painter.fillRect(0, 0, w, 1, light);
    painter.fillRect(0, 0, 1, h, light);
    painter.fillRect(0, h - 1, w, 1, shadow);
    painter.fillRect(w - 1, 0, 1, h, shadow);
}
