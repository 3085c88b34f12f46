#include "dialogs.h"
#include "fonts.h"
#include "game.h"
#include "gameapplication.h"
#include "highscores.h"
#include "random.h"
#include "recordfolder.h"
#include "screenpacer.h"
#include "settingsstorage.h"
#include "startupprobe.h"
#include "startwindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    GameApplication app(argc, argv);
    // The name, not a display name: the message boxes keep their own titles.
    QApplication::setApplicationName(QStringLiteral("Quobble"));
    // The program ends on "Beenden" alone; between a game window closing and the start
    // window showing again no window is visible, and that must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every text in the game font, the score preview's tooltip included.
    const QFont font = Fonts::GameFont(11, false, app.devicePixelRatio());
    QApplication::setFont(font);
    QApplication::setFont(font, "QTipLabel"); // over a font that a desktop theme gives tooltips

    ClockRandomSource random;
    ScreenPacer pacer;
    MessageBoxDialogs dialogs;
    SettingsStorage store(DefaultHighscoreStorePath());
    HighscoreTable highscores(store);
    Game game(random, pacer);
    game.SetHighscores(&highscores);
    RecordFolder records(DefaultRecordFolder());
    game.SetRecordSink(&records);

    TfrmStart frmStart(game, highscores, dialogs);
    frmStart.SetRecordShelf(&records);
    QObject::connect(&frmStart, &TfrmStart::endRequested, &app, [] { QCoreApplication::exit(0); });
    StartupProbe::Arm(&frmStart);
    frmStart.show();
    return app.exec();
}
