/*
 * Turns the state of the table into accessible names and German sentences for a screen reader.
 * NameCells rewrites the names of one player's score cells, and TellTurn has it do so for every
 * seat before the turn itself is announced. The others each build one sentence and announce it on
 * pnlBack. TellThrow takes the dice from the game, while TellToggle and TellHolds take them from
 * shownDice_. TellWrite finds its cell by comparing the sheet with shownSheets_, which must still
 * hold the values from before the write.
 */
#include "gamewindow.h"

#include "accessibility.h"
#include "bevelpanel.h"
#include "game.h"
#include "levels.h"
#include "wording.h"

#include <QLabel>
#include <QStringList>

// What a screen reader hears of the table: the names of the score cells, and the news of
// each throw, hold, write and turn, told as they are shown.

void TfrmGame::NameCells(int player) {
    const QString& name = game_.Players()[player].Name;
    for (int cell = 1; cell <= CellCount; ++cell) {
        QString text = QStringLiteral("%1, %2: ").arg(name, CellCaption(cell));
        if (cell == Cell::AllT)
            text = QStringLiteral("%1, gesamt oben: ").arg(name);
        else if (cell == Cell::AllB)
            text = QStringLiteral("%1, gesamt unten: ").arg(name);
        // Read from the label itself, so that the name says what is on screen; an empty label
        // becomes "offen".
        const QString shown = cells[player][cell]->text();
        text += shown.isEmpty() ? QStringLiteral("offen") : shown;
        if (IsCategoryCell(cell) && game_.Players()[player].Human) {
            const int category = CategoryOfCell(cell);
            if (ClickWouldWrite(player, category))
                text += CellNowWords(game_.CategoryValue(category), ClickKeepsFifty(category));
        }
        Accessibility::SetName(cells[player][cell], text);
    }
}

void TfrmGame::TellWrite(int player, const TScoreSheet& sheet) {
    // The cell whose value changed is the write; none changed: a Quobble at 50 that took
    // the turn and stays.
    QString written;
    // Changed totals are passed over, as only category cells count as a write.
    for (int cell = 1; cell <= CellCount; ++cell)
        if (IsCategoryCell(cell) && sheet[cell] != shownSheets_[player][cell])
            written = WriteAnnouncement(game_.Players()[player].Name, cell, sheet[cell]);
    Accessibility::Announce(
        pnlBack, written.isEmpty() ? KeptFiftyAnnouncement(game_.Players()[player].Name) : written);
}

void TfrmGame::TellThrow(int seat, int throwsLeft) {
    DiceFaces faces{};
    for (int k = 1; k <= DiceCount; ++k)
        faces[std::size_t(k)] = game_.Dice()[k].Value;
    Accessibility::Announce(pnlBack, QStringLiteral("%1 würfelt: %2. Würfe: %3")
                                         .arg(game_.Players()[seat].Name, FaceList(faces, AllDice))
                                         .arg(throwsLeft));
}

void TfrmGame::TellTurn(int seat, const QString& name, int round) {
    for (int player = 1; player <= SeatCount; ++player)
        NameCells(player);
    const TPlayer& player = game_.Players()[seat];
    const QString level = LevelSpokenName(player.Level);
    QString kind;
    if (!player.Human)
        kind = level.isEmpty() ? QStringLiteral(" (Computer)")
                               : QStringLiteral(" (Computer, %1)").arg(level);
    Accessibility::Announce(pnlBack,
                            QStringLiteral("Runde %1: %2 ist am Zug%3").arg(round).arg(name, kind));
}

void TfrmGame::TellToggle(int position) {
    const TDie& die = shownDice_[position];
    Accessibility::Announce(
        pnlBack, QStringLiteral("Würfel %1: %2, %3")
                     .arg(position)
                     .arg(die.Value)
                     .arg(die.Held ? QStringLiteral("gehalten") : QStringLiteral("frei")));
}

void TfrmGame::TellHolds() {
    DiceFaces faces{};
    unsigned held = 0;
    for (int k = 1; k <= DiceCount; ++k) {
        faces[std::size_t(k)] = shownDice_[k].Value;
        // Die k is bit k, not k - 1: dice 1 and 3 held give 2 + 8 = 10.
        held |= shownDice_[k].Held ? 1u << k : 0u;
    }
    const int seat = game_.CurrPlayer();
    // With no seat at turn the name stays empty, and Players() is not indexed outside 1 to
    // SeatCount.
    const QString name = seat >= 1 && seat <= SeatCount ? game_.Players()[seat].Name : QString();
    Accessibility::Announce(pnlBack, HoldAnnouncement(name, FaceList(faces, held)));
}
