#pragma once

#include <QObject>
#include <QPointF>
#include <QSet>

class QKeyEvent;

// Whether the keyboard's marks show: the focus frame of the start window's controls and the
// selected score cell. They show from the first key a window acts on and go as soon as the
// mouse is used again (a press, the wheel or a move to another place), so that a player who
// only uses the mouse never sees them. One state for the whole program: a game set up by
// keys goes on by keys in its game window.
class KeyboardMarks : public QObject {
    Q_OBJECT

public:
    static KeyboardMarks& Instance();

    bool Shown() const { return shown_; }
    // Whether a key press only repeats a key held down. The window system does not always
    // mark such presses (X with detectable auto-repeat sends presses alone), so a press of
    // a key that is already down counts as a repeat too.
    bool IsRepeat(const QKeyEvent* event) const;
    // A key of the key map was pressed.
    void Show();
    void Hide();

signals:
    void changed(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardMarks();

    bool shown_ = false;
    QPointF pointerAtShow_;
    QSet<int> down_;                         // the keys pressed and not yet released
    const QKeyEvent* repeatPress_ = nullptr; // the press now delivered, when it repeats
    int lastRelease_ = 0;                    // the last key released, and when
    quint64 releasedAt_ = 0;
};

#include <QWidget>

// A keyboard mark drawn over a control: a 1-px frame along the edges of its own rectangle,
// raised (light on the top and left, shadow on the bottom and right, as the flat buttons
// under the pointer) or plain white. It takes no input and no focus, and it is hidden
// unless a window places it.
class MarkFrame : public QWidget {
    Q_OBJECT

public:
    enum class Look { Raised, White };

    MarkFrame(Look look, QWidget* parent);
    // Shows the mark on that rectangle of the parent, or hides it for an empty one.
    void Place(const QRect& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};
