#include "keyboardmarks.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

KeyboardMarks& KeyboardMarks::Instance() {
    static KeyboardMarks* marks = new KeyboardMarks;
    return *marks;
}

KeyboardMarks::KeyboardMarks() {
    setObjectName(QStringLiteral("keyboardMarks"));
    // Parented to the application, so it goes with it. It watches every key as it
    // reaches a window, and the mouse while the marks show.
    setParent(QCoreApplication::instance());
    qApp->installEventFilter(this);
}

bool KeyboardMarks::IsRepeat(const QKeyEvent* event) const {
    return event->isAutoRepeat() || event == repeatPress_;
}

void KeyboardMarks::Show() {
    pointerAtShow_ = QCursor::pos();
    if (shown_)
        return;
    shown_ = true;
    emit changed(true);
}

void KeyboardMarks::Hide() {
    if (!shown_)
        return;
    shown_ = false;
    emit changed(false);
}

bool KeyboardMarks::eventFilter(QObject* watched, QEvent* event) {
    // Each key reaches its window once before the window hands it to a control, as the
    // same event.
    if (watched->isWindowType()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // X repeats a held key as a release and a press at the same moment.
            const bool again = down_.contains(key->key()) ||
                               (key->key() == lastRelease_ && key->timestamp() == releasedAt_);
            repeatPress_ = again ? key : nullptr;
            down_.insert(key->key());
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            repeatPress_ = nullptr;
            lastRelease_ = key->key();
            releasedAt_ = key->timestamp();
            if (!key->isAutoRepeat())
                down_.remove(key->key());
        }
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        down_.clear(); // a release may go where this program does not see it
    }
    if (!shown_)
        return QObject::eventFilter(watched, event);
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
