#pragma once

// Answers for the game's message boxes, so no test ever waits on a modal box.

#include "dialogs.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

class ScriptedDialogs : public Dialogs {
public:
    QStringList Shown;                // what was shown, in order ("winner ...", "abandon?", ...)
    QList<QPointer<QWidget>> Parents; // the window each of them belonged to
    bool AbandonAnswer = false;       // the answer to "Möchten Sie das Spiel wirklich abbrechen?"
    std::function<bool()> AbandonChooser; // when set, answers instead of AbandonAnswer

    void ShowWinner(QWidget* parent, const QString& text) override {
        Note(parent, QStringLiteral("winner ") + text);
    }
    bool AskAbandon(QWidget* parent) override {
        Note(parent, QStringLiteral("abandon?"));
        return AbandonChooser ? AbandonChooser() : AbandonAnswer;
    }
    void ShowMissingName(QWidget* parent) override { Note(parent, QStringLiteral("missing name")); }
    void ShowError(QWidget* parent, const QString& message) override {
        Note(parent, QStringLiteral("error ") + message);
    }

private:
    // Every box belongs to a window on the screen: one without (a box the desktop places
    // anywhere, on Wayland beside the game) ends the test that showed it, whichever it is.
    void Note(QWidget* parent, const QString& what) {
        if (!parent || !parent->window()->isVisible()) {
            std::fprintf(stderr, "FAIL: the box \"%s\" has no shown window to belong to\n",
                         qPrintable(what));
            std::abort();
        }
        Shown << what;
        Parents << QPointer<QWidget>(parent);
    }
};
