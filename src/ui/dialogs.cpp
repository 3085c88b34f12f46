#include "dialogs.h"

#include "keyboardmarks.h"

#include <QKeyEvent>
#include <QMessageBox>

namespace {

// A key held down since before a box opened (Return that wrote the last cell, Escape that
// asked) repeats into the box: a repeat answers nothing.
class DropRepeats : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            KeyboardMarks::Instance().IsRepeat(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->isAutoRepeat())
            return true;
        return QObject::eventFilter(watched, event);
    }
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
