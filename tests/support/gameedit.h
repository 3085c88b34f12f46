#pragma once

// The one way a test puts a game into a situation: Edit(game) is a copy of the game's
// state that the test changes as it likes, handed to the game as a whole (Game::SetUp)
// at the end of the statement. Nothing is totalled or shown on the way, as when the rules
// change a cell and show the column later:
//
//     Edit(game)->Sheets[2].Category(Category::One) = 3;
//     Edit(game)->Round = 13;
//     SetSheet(Edit(game)->Sheets[2], "xxxxxx xxooxx o");

#include "game.h"

#include <map>
#include <utility>

class Edit : public GameState {
public:
    explicit Edit(Game& game)
        : GameState(game.State())
        , game_(game) {
        // Two editors of one game at once would each hand back a copy without the other's
        // change: one edit a statement, or one named editor for several.
        if (std::exchange(Open(&game_), true))
            qFatal("a second Edit of a game while one is open");
    }
    ~Edit() {
        game_.SetUp(*this);
        Open(&game_) = false;
    }
    // The state being edited, as a place to write to.
    GameState* operator->() { return this; }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

private:
    static bool& Open(const Game* game) {
        static std::map<const Game*, bool> open;
        return open[game];
    }

    Game& game_;
};
