#include "choicesfile.h"
#include "dialogs.h"
#include "endsignals.h"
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
#include "storethread.h"
#include "windowsystem.h"

#include <QApplication>

namespace {

// The program from start to its end; `endedBy` is the signal that ended it, if any.
int Run(int argc, char* argv[], int& endedBy) {
    WindowSystem::ChoosePlatform();
    // Before the first window: a compositor takes its app id from this at the window's start.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(WindowSystem::DesktopEntryName));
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
    // The table's work waits for another copy of the game, and for the disk, on a thread
    // of its own; it goes before the table and the game, which its work and `then`s use.
    StoreThread storeThread;
    highscores.SetRunner(&storeThread);
    Game game(random, pacer);
    game.SetHighscores(&highscores);
    RecordFolder records(DefaultRecordFolder());
    game.SetRecordSink(&records);

    // The levels and pace the players chose, beside the high-score table.
    ChoicesFile choices(ChoicesPathBeside(DefaultHighscoreStorePath()));

    TfrmStart frmStart(game, highscores, dialogs);
    frmStart.SetRecordShelf(&records);
    frmStart.SetChoicesStore(&choices);
    QObject::connect(&frmStart, &TfrmStart::endRequested, &app, [] { QCoreApplication::exit(0); });
    // However the program ends (a logout or shutdown, a signal, "Beenden"), the table's work
    // that runs or waits is done first, so every store is whole and every result stored;
    // then a game still in progress is kept as an abandoned record.
    EndSignals endSignals;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&storeThread, &game] {
        storeThread.Finish();
        game.Abandon();
    });
    StartupProbe::Arm(&frmStart);
    frmStart.show();
    const int status = app.exec();
    endedBy = endSignals.Received();
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    int endedBy = 0;
    const int status = Run(argc, argv, endedBy);
    EndSignals::EndBy(endedBy);
    return status;
}
