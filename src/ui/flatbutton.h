#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>

// A flat button: only its bold caption until the pointer is over it, then a thin raised
// frame, sunken while pressed; hand pointer. With the keyboard's marks showing, the frame
// marks the button that has the focus instead, and Space or Return acts on it.
class FlatButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Trigger {
        LeftReleaseInside, // a left click, released over the button
        AnyReleaseInside,  // any mouse button pressed on it, released over it
    };

    FlatButton(const QString& text, QColor textColour, Trigger trigger, QWidget* parent);

    // The caption's colour, as a choice among buttons tells the one chosen.
    void SetTextColour(QColor colour) {
        textColour_ = colour;
        update();
    }

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool Framed() const;

    QColor textColour_;
    Trigger trigger_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// A label that reports a left click released inside it: dice and score cells.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
