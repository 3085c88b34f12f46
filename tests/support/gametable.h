#pragma once

// A game window at the table: a game with scripted dice, a silent pacer and scripted
// message boxes, its seats set up ("HCCH": a person or the computer for each seat), shown
// and begun. Computer seats play as soon as their timer is run.

#include "fakes.h"
#include "uifakes.h"

#include "game.h"
#include "gamewindow.h"

#include <QString>
#include <QTest>

#include <vector>

struct GameTable {
    ScriptedRandom random;
    SilentPacer pacer;
    ScriptedDialogs dialogs;
    Game game{random, pacer};
    TfrmGame window{game, dialogs};

    // begin false: the caller sets up more and calls Begin() itself.
    explicit GameTable(const char* kinds = "HHHH", bool begin = true) {
        SeatPlayers(game, kinds);
        window.SetComputerDelay(0);
        if (begin)
            Begin();
    }
    // Shows the window on the game and starts a new game.
    void Begin() {
        game.SetView(&window);
        window.show();
        game.NewGame();
    }

    template <typename T = QWidget>
    T* Find(const QString& name) const {
        auto* widget = window.findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    void Click(const QString& name) { QTest::mouseClick(Find(name), Qt::LeftButton); }
    // The next throw shows these faces (for the dice not held, left to right).
    void Throw(std::vector<int> faces) {
        random.Script(faces);
        Click("sbtDice");
    }
};
