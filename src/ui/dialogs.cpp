#include "dialogs.h"

#include <QMessageBox>

static int Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText); // a name like "<b>x" shows as typed
    return box.exec();
}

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
