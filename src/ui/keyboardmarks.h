#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>

#include <deque>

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
    // The order in which key presses were made, counted as they reach a window; a later
    // press has a higher number. A window that takes keys only at times uses it to drop a
    // key pressed before it took keys but delivered after (the bridge of a screen reader
    // holds keys back).
    quint64 Serial(const QKeyEvent* event) const;
    quint64 LastSerial() const { return serial_; }
    // Sees each key before any other watcher of the whole program does (a screen reader's
    // bridge among them, which may take keys and send copies later). Called as windows
    // open; the latest call wins.
    void WatchFirst();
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
    void SeePress(const QKeyEvent* key, bool copy);
    void SeeRelease(const QKeyEvent* key, bool copy);

    struct Press {
        int Key;
        quint64 Serial;
        bool Repeat;
    };
    QHash<int, qint64> down_; // the keys pressed and not yet released: when last seen
    QElapsedTimer clock_;
    const QKeyEvent* current_ = nullptr; // the press now delivered
    quint64 currentSerial_ = 0;
    bool currentRepeat_ = false;
    quint64 serial_ = 0;
    std::deque<Press> heldBack_;  // presses from the window system, until their copies come
    QList<int> releasesHeldBack_; // and releases
    int lastRelease_ = 0;         // the last key released, and when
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
