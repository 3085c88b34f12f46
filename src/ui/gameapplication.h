#pragma once

#include <QApplication>

// The game's application object. It shows each key and use of the mouse to the keyboard's
// marks before any watcher installed on the application sees it: a screen reader's bridge
// is such a watcher, and it may take a key from the window system and send a copy of it
// later. The marks need this object; a program or test that shows the game's windows
// makes one in place of a plain QApplication.
class GameApplication : public QApplication {
public:
    GameApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
