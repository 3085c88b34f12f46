#include "gamesession.h"

#include "centerform.h"
#include "game.h"
#include "gamewindow.h"

GameSession::GameSession(Game& game, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , game_(game)
    , dialogs_(dialogs) {}

GameSession::~GameSession() {
    delete window_.data();
}

void GameSession::Start() {
    auto* window = new TfrmGame(game_, dialogs_);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->SetComputerDelay(computerDelay_);
    if (adviceSource_)
        window->SetAdviceSource(*adviceSource_);
    connect(window, &TfrmGame::returnToStart, this, &GameSession::End);
    window_ = window;
    game_.SetView(window);
    CenterForm(window);
    window->show();
    game_.NewGame();
}

void GameSession::End() {
    if (window_) {
        // The game ends inside one of the game window's own handlers: it may only go once
        // that handler has returned.
        game_.SetView(nullptr);
        window_->CloseForHandBack();
        window_->deleteLater();
        window_.clear();
    }
    emit ended();
}
