#include "gameapplication.h"

#include "keyboardmarks.h"

GameApplication::GameApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool GameApplication::notify(QObject* receiver, QEvent* event) {
    // Only input goes to the marks: the events of other threads (the advice's workers)
    // pass here too.
    if (!KeyboardMarks::Concerns(event->type()))
        return QApplication::notify(receiver, event);
    KeyboardMarks& marks = KeyboardMarks::Instance();
    marks.Notice(receiver, event);
    const bool done = QApplication::notify(receiver, event);
    marks.Delivered(event);
    return done;
}
