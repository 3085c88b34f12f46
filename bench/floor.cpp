// The floor for any Qt Widgets program here: one frameless empty window, measured the
// same way as the game by bench/startup.sh.
#include "startupprobe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(300, 400);
    StartupProbe::Arm(&window);
    window.show();
    return app.exec();
}
