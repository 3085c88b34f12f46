#include "dialogs.h"

#include "keyboardmarks.h"

#include <QKeyEvent>
#include <QMessageBox>

namespace {

// One rule for held keys on every box: a box answers only a key pressed while it stands,
// held or tapped. A key already down when it opened (Return that wrote the last cell,
// Escape that asked) answers nothing until it is let go and pressed again, and no key's
// repeats answer anything.
class DropRepeats : public QObject {
public:
    DropRepeats()
        : downAtOpen_(KeyboardMarks::Instance().KeysDown()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease) {
            if (key->isAutoRepeat())
                return true;
            // Let go: the next press of the key is one made while the box stands.
            if (downAtOpen_.removeAll(key->key()) > 0)
                return true;
            return QObject::eventFilter(watched, event);
        }
        if (downAtOpen_.contains(key->key()) || KeyboardMarks::Instance().IsRepeat(key))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QList<int> downAtOpen_;
};

int Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons) {
    Q_ASSERT(parent); // a box belongs to its window: the desktop keeps it with that window
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText); // a name like "<b>x" shows as typed
    // Return answers with the first button (OK, Yes), Escape with the last (OK, No).
    box.setDefaultButton(buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok);
    box.setEscapeButton(buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok);
    DropRepeats dropRepeats;
    box.installEventFilter(&dropRepeats);
    for (QObject* child : box.findChildren<QWidget*>())
        child->installEventFilter(&dropRepeats);
    return box.exec();
}

} // namespace

void MessageBoxDialogs::ShowWinner(QWidget* parent, const QString& text) {
    Ask(parent, QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Ok);
}

bool MessageBoxDialogs::AskAbandon(QWidget* parent) {
    return Ask(parent, QMessageBox::Question, QStringLiteral("Confirm"),
               QStringLiteral("Möchten Sie das Spiel wirklich abbrechen?"),
               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxDialogs::ShowMissingName(QWidget* parent) {
    Ask(parent, QMessageBox::Information, QStringLiteral("Information"),
        QStringLiteral("Bitte geben Sie einen Namen ein!"), QMessageBox::Ok);
}

void MessageBoxDialogs::ShowError(QWidget* parent, const QString& message) {
    Ask(parent, QMessageBox::Critical, QStringLiteral("Quobble"), message, QMessageBox::Ok);
}
