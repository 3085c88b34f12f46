#pragma once

// Answers for the game's message boxes, so no test ever waits on a modal box.

#include "dialogs.h"

#include <QStringList>

#include <functional>

class ScriptedDialogs : public Dialogs {
public:
    QStringList Shown;          // what was shown, in order ("winner ...", "abandon?", ...)
    bool AbandonAnswer = false; // the answer to "Möchten Sie das Spiel wirklich abbrechen?"
    std::function<bool()> AbandonChooser; // when set, answers instead of AbandonAnswer

    void ShowWinner(QWidget*, const QString& text) override {
        Shown << QStringLiteral("winner ") + text;
    }
    bool AskAbandon(QWidget*) override {
        Shown << QStringLiteral("abandon?");
        return AbandonChooser ? AbandonChooser() : AbandonAnswer;
    }
    void ShowMissingName(QWidget*) override { Shown << QStringLiteral("missing name"); }
    void ShowError(QWidget*, const QString& message) override {
        Shown << QStringLiteral("error ") + message;
    }
};
