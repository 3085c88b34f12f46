#pragma once

#include <QString>

class QWidget;

// The modal messages of the game. The windows ask through this seam, so tests can answer
// without a box ever waiting on screen.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Names the winner; returns once confirmed.
    virtual void ShowWinner(QWidget* parent, const QString& text) = 0;
    // "Möchten Sie das Spiel wirklich abbrechen?" True for Yes.
    virtual bool AskAbandon(QWidget* parent) = 0;
    // "Bitte geben Sie einen Namen ein!"
    virtual void ShowMissingName(QWidget* parent) = 0;
    // A failure the player must hear of (a store that cannot be read or written).
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
};

// The real boxes. Every text a player typed is shown as plain text.
class MessageBoxDialogs : public Dialogs {
public:
    void ShowWinner(QWidget* parent, const QString& text) override;
    bool AskAbandon(QWidget* parent) override;
    void ShowMissingName(QWidget* parent) override;
    void ShowError(QWidget* parent, const QString& message) override;
};
