// The floor for a Qt Widgets program here that shows text: the bare frameless window of
// quobble-floor with one label in the game's font, measured the same way by
// bench/startup.sh. Whatever fontconfig and the font engine cost, this pays too.
#include "fonts.h"
#include "startupprobe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(300, 400);
    QLabel label(QStringLiteral("Neues Spiel"), &window);
    label.setFont(Fonts::GameFont(11, false, window.devicePixelRatioF()));
    label.move(100, 92);
    StartupProbe::Arm(&window);
    window.show();
    return app.exec();
}
