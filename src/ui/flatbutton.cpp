#include "flatbutton.h"

#include "fonts.h"
#include "keyboardmarks.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

FlatButton::FlatButton(const QString& text, QColor textColour, Trigger trigger, QWidget* parent)
    : QAbstractButton(parent)
    , textColour_(textColour)
    , trigger_(trigger) {
    setFont(Fonts::GameFont(11, true, devicePixelRatioF()));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setText(text);
    // Reached by the keys of its window, never by a click: a click leaves no focus mark.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text);
    // A screen reader's "press" arrives as a click.
    connect(this, &QAbstractButton::clicked, this, &FlatButton::activated);
    connect(&KeyboardMarks::Instance(), &KeyboardMarks::changed, this,
            qOverload<>(&QWidget::update));
}

bool FlatButton::Framed() const {
    // While the keyboard's marks show, the frame marks the focus and not the pointer, which
    // may rest anywhere.
    return KeyboardMarks::Instance().Shown() ? hasFocus() : hovered_;
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool sunken = pressed_ && hovered_;
    if (Framed() || sunken) {
        const QRect r = rect(); // right() and bottom() are the last pixels themselves
        const QColor light(255, 255, 255);
        const QColor dark(128, 128, 128);
        painter.setPen(sunken ? dark : light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(sunken ? light : dark);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    painter.setPen(textColour_);
    // The caption's line is centred in the button and the text stands on its baseline.
    const Fonts::Line line = Fonts::LineOf(font());
    QPoint baseline((width() - fontMetrics().horizontalAdvance(text())) / 2,
                    (height() - line.height) / 2 + line.ascent);
    if (sunken)
        baseline += QPoint(1, 1);
    painter.drawText(baseline, text());
}

void FlatButton::mousePressEvent(QMouseEvent* event) {
    if (trigger_ == Trigger::LeftReleaseInside && event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    update();
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    if (trigger_ == Trigger::LeftReleaseInside && event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    update();
    const bool inside = rect().contains(event->position().toPoint());
    // A press taken back by moving off before the release does nothing: on this window
    // one stray release would empty the high-score table or end the program.
    if (inside)
        emit activated();
}

void FlatButton::mouseMoveEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != hovered_) {
        hovered_ = inside;
        update();
    }
}

void FlatButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void FlatButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void FlatButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool acts = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!acts || (event->modifiers() & ~Qt::KeypadModifier)) {
        event->ignore(); // the window's keys
        return;
    }
    // A key held down acts once.
    if (KeyboardMarks::Instance().IsRepeat(event))
        return;
    KeyboardMarks::Instance().Show();
    emit activated();
}

void FlatButton::keyReleaseEvent(QKeyEvent* event) {
    event->ignore(); // the press has acted
}

void FlatButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    update();
}

void FlatButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    update();
}
