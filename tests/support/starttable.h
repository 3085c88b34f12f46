#pragma once

// The start window at the table: a game with seeded dice, a silent pacer, scripted message
// boxes and a high-score table in memory, shown. Every game window it opens plays its
// computer seats as soon as their timer is run, and asks a stand-in for the table of
// perfect play, which answers at once.

#include "fakes.h"
#include "memorystorage.h"
#include "uifakes.h"

#include "advicesource.h"
#include "game.h"
#include "highscores.h"
#include "random.h"
#include "startwindow.h"

#include <QStringList>

#include <memory>
#include <vector>

struct StartTable {
    // Passes every result on to the table and remembers the order they came in.
    struct ForwardingSink : HighscoreSink {
        HighscoreTable* Table = nullptr;
        QStringList Entries;
        void AddHighscore(int score, const QString& name) override {
            Entries << QStringLiteral("%1,%2").arg(score).arg(name);
            Table->AddHighscore(score, name);
        }
        QString TakeNotice() override { return Table->TakeNotice(); }
    };

    // An adviser whose every answer is the simplest legal move: throw, throw again holding
    // nothing, or write the first open category.
    static std::unique_ptr<const Adviser> StandInAdviser() {
        return std::make_unique<const Adviser>(
            [](const SeatSituation& situation) {
                PerfectMove move;
                if (situation.ThrowsLeft == 0) {
                    move.Action = PerfectMove::Write;
                    for (int c = CategoryCount; c >= 1; --c)
                        if (situation.Cells[std::size_t(c)] == -1)
                            move.Category = c;
                } else if (situation.ThrowsLeft < 3) {
                    move.Action = PerfectMove::HoldAndThrow;
                }
                return std::vector<PerfectMove>{move};
            },
            0);
    }

    SeededRandomSource random{2026};
    SilentPacer pacer;
    ScriptedDialogs dialogs;
    MemoryStorage storage;
    HighscoreTable table{storage};
    ForwardingSink sink;
    Game game{random, pacer};
    // Advice ready at the first request: what the game windows do then never waits on a
    // computation that ends at some moment or other.
    AdviceSource advice{[](const std::atomic<bool>&) { return std::unique_ptr<const Adviser>(); },
                        [](TableFault&) { return StandInAdviser(); }};
    std::unique_ptr<TfrmStart> start;

    StartTable() {
        sink.Table = &table;
        game.SetHighscores(&sink);
        start = std::make_unique<TfrmStart>(game, table, dialogs);
        start->SetAdviceSource(advice);
        start->SetComputerDelay(0);
        start->show();
    }
    template <typename T = QWidget>
    T* Find(const QString& name) const {
        auto* widget = start->findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
};
