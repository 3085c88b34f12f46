#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointF>

#include <deque>
#include <optional>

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
    // The keys down now (pressed and not released; a key with no news for a second
    // counts as up, as for IsRepeat).
    QList<int> KeysDown() const;
    // The order in which key presses were made, counted as they reach a window; a later
    // press has a higher number. A window that takes keys only at times uses it to drop a
    // key pressed before it took keys but delivered after (the bridge of a screen reader
    // holds keys back).
    quint64 Serial(const QKeyEvent* event) const;
    quint64 LastSerial() const { return serial_; }
    // Whether Notice needs to see events of this type.
    static bool Concerns(QEvent::Type type) {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ApplicationDeactivate:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
    // The application object shows each such event here before anything else of the
    // program sees it, and says when its delivery is over.
    void Notice(QObject* receiver, QEvent* event);
    void Delivered(const QEvent* event);
    // A key of the key map was pressed.
    void Show();
    void Hide();

signals:
    void changed(bool shown);

private:
    KeyboardMarks();

    bool shown_ = false;
    QPointF pointerAtShow_;
    void SeePress(const QKeyEvent* key, bool copy);
    void SeeRelease(const QKeyEvent* key, bool copy);

    // A key from the window system that no control has had yet: a bridge took it and may
    // send a copy later. Copies come in the order of their originals, without those the
    // screen reader kept for itself.
    struct Held {
        int Key;
        bool Press;
        quint64 Serial;
        bool Repeat;
    };
    void Hold(const QKeyEvent* key, quint64 serial, bool repeat);
    // The original of a copy, taken from the keys held; those held before it were kept by
    // the screen reader, and no copy of them comes.
    std::optional<Held> OriginalOf(const QKeyEvent* copy);

    QHash<int, qint64> down_; // the keys pressed and not yet released: when last seen
    QElapsedTimer clock_;
    const QKeyEvent* current_ = nullptr; // the press now delivered
    quint64 currentSerial_ = 0;
    bool currentRepeat_ = false;
    quint64 serial_ = 0;
    std::deque<Held> heldBack_;
    const QKeyEvent* delivering_ = nullptr; // the key from the window system on its way
    int lastRelease_ = 0;                   // the last key released, and when
    quint64 releasedAt_ = 0;
};

#include <QWidget>

// A keyboard mark drawn over a control: a 1-px frame along the edges of its own rectangle,
// raised (light on the top and left, shadow on the bottom and right, as the flat buttons
// under the pointer) or plain white; or a white key cap for a score cell's box: the white
// frame round the box, and inside the box's own 1-px frame a white ground, under the cell
// that then writes in black. It takes no input and no focus, and it is hidden unless a
// window places it.
class MarkFrame : public QWidget {
    Q_OBJECT

public:
    enum class Look { Raised, White, Cap };

    MarkFrame(Look look, QWidget* parent);
    // Shows the mark on that rectangle of the parent, or hides it for an empty one.
    void Place(const QRect& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};
