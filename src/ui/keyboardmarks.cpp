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
    // Parented to the application, so it goes with it.
    setParent(QCoreApplication::instance());
    clock_.start();
}

bool KeyboardMarks::IsRepeat(const QKeyEvent* event) const {
    return event->isAutoRepeat() || (event == current_ && currentRepeat_);
}

QList<int> KeyboardMarks::KeysDown() const {
    QList<int> keys;
    const qint64 now = clock_.elapsed();
    for (auto down = down_.cbegin(); down != down_.cend(); ++down)
        if (now - down.value() < 1000)
            keys << down.key();
    return keys;
}

quint64 KeyboardMarks::Serial(const QKeyEvent* event) const {
    // A key that did not pass a window (sent straight to a control) counts as the newest.
    return event == current_ ? currentSerial_ : serial_ + 1;
}

void KeyboardMarks::Hold(const QKeyEvent* key, quint64 serial, bool repeat) {
    heldBack_.push_back({key->key(), key->type() == QEvent::KeyPress, serial, repeat});
    if (heldBack_.size() > 64) // a bridge answers within a tenth of a second
        heldBack_.pop_front();
    delivering_ = key;
}

std::optional<KeyboardMarks::Held> KeyboardMarks::OriginalOf(const QKeyEvent* copy) {
    const bool press = copy->type() == QEvent::KeyPress;
    for (auto held = heldBack_.begin(); held != heldBack_.end(); ++held) {
        if (held->Key == copy->key() && held->Press == press) {
            const Held original = *held;
            heldBack_.erase(heldBack_.begin(), held + 1);
            return original;
        }
    }
    return std::nullopt;
}

void KeyboardMarks::SeePress(const QKeyEvent* key, bool copy) {
    current_ = key;
    if (copy) {
        if (const std::optional<Held> original = OriginalOf(key)) {
            currentSerial_ = original->Serial;
            currentRepeat_ = original->Repeat;
            return;
        }
    }
    // X repeats a held key as a release and a press at the same moment. A key is down from
    // its press to its release; a release that went where this program does not see it (to
    // a box that has closed) must not hold it down for good, so a key with no news for a
    // second counts as up. A held key repeats many times a second.
    const qint64 now = clock_.elapsed();
    const auto down = down_.constFind(key->key());
    currentRepeat_ =
        (down != down_.cend() && now - *down < 1000) ||
        (key->key() == lastRelease_ && releasedAt_ != 0 && key->timestamp() == releasedAt_);
    currentSerial_ = ++serial_;
    down_.insert(key->key(), now);
    if (key->spontaneous())
        Hold(key, currentSerial_, currentRepeat_);
}

void KeyboardMarks::SeeRelease(const QKeyEvent* key, bool copy) {
    if (copy && OriginalOf(key))
        return;
    lastRelease_ = key->key();
    releasedAt_ = key->timestamp();
    if (!key->isAutoRepeat())
        down_.remove(key->key());
    if (key->spontaneous())
        Hold(key, 0, false);
}

void KeyboardMarks::Delivered(const QEvent* event) {
    if (event == delivering_)
        delivering_ = nullptr;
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

void KeyboardMarks::Notice(QObject* watched, QEvent* event) {
    // Each key reaches its window before the window hands it to a control, as the same
    // event. A screen reader's bridge may take a key from the window system there and send
    // a copy of it later (with no time of its own); the copy keeps what was found out
    // about the key when it was pressed.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!watched->isWindowType()) {
            // The window hands the key on to a control: no bridge took it.
            if (key == delivering_ && !heldBack_.empty())
                heldBack_.pop_back();
            delivering_ = nullptr;
        } else {
            const bool copy = !event->spontaneous() && key->timestamp() == 0;
            if (event->type() == QEvent::KeyPress)
                SeePress(key, copy);
            else
                SeeRelease(key, copy);
        }
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        down_.clear(); // a release may go where this program does not see it
    }
    if (!shown_)
        return;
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
    // The box's frame, one pixel in, shows between the ring and the ground.
    if (look_ == Look::Cap)
        painter.fillRect(2, 2, w - 4, h - 4, light);
}
