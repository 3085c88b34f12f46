/*
 * Builds one popup menu with two exclusive groups, levels and paces, and reuses it for whichever
 * seat it is opened on. The constructor creates the entries and files each under its enum value,
 * so that Open can find the ones to tick. Open stores the seat first; a later pick emits a signal,
 * and for a level that signal carries the stored seat.
 */
#include "levelmenu.h"

#include "fonts.h"
#include "layout.h"
#include "levels.h"

#include <QActionGroup>

namespace {

constexpr std::array<ComputerPace, 3> Paces{ComputerPace::Designed, ComputerPace::Fast,
                                            ComputerPace::FinalWriteOnly};

// Each %1 in the sheet becomes the accent colour. The mark sits 8px in and is 5px wide, so it ends
// at 13 and the 20px left padding keeps an entry's text clear of it.
QString LookSheet() {
    const QString accent = Layout::Accent.name();
    // The mark of the chosen entry is a small square: white, or black on the accent colour
    // of the entry under the pointer.
    return QStringLiteral("QMenu { background: black; color: white; border: 1px solid %1;"
                          " padding: 2px 0px; }"
                          "QMenu::item { padding: 1px 12px 1px 20px; background: transparent; }"
                          "QMenu::item:selected { background: %1; color: white; }"
                          "QMenu::item:disabled { color: %1; padding-left: 6px; }"
                          "QMenu::indicator { width: 5px; height: 5px; left: 8px; }"
                          "QMenu::indicator:checked { background: white; }"
                          "QMenu::indicator:checked:selected { background: black; }"
                          "QMenu::separator { height: 1px; background: %1; margin: 2px 4px; }")
        .arg(accent);
}

} // namespace

LevelMenu::LevelMenu(QWidget* parent)
    : QMenu(parent) {
    setObjectName(QStringLiteral("mnuSeat"));
    setWindowFlag(Qt::FramelessWindowHint);
    setFont(Fonts::GameFont(11, false, devicePixelRatioF()));
    setStyleSheet(LookSheet());

    AddHeading(QStringLiteral("Spielstärke"));
    auto* levelGroup = new QActionGroup(this);
    for (ComputerLevel level : ComputerLevels) {
        QAction* action = addAction(LevelMenuName(level));
        action->setObjectName(QStringLiteral("actLevel") + LevelId(level));
        action->setCheckable(true);
        levelGroup->addAction(action);
        // seat_ is read when the entry is picked, not when it is connected, so one menu can serve
        // different seats.
        connect(action, &QAction::triggered, this,
                [this, level] { emit levelChosen(seat_, level); });
        // The enum value is the index: levels_ has four slots, so the values must stay within 0 to
        // 3.
        levels_[std::size_t(level)] = action;
    }
    addSeparator();
    AddHeading(QStringLiteral("Tempo aller Computer"));
    auto* paceGroup = new QActionGroup(this);
    for (ComputerPace pace : Paces) {
        QAction* action = addAction(PaceMenuName(pace));
        action->setObjectName(QStringLiteral("actPace%1").arg(int(pace)));
        action->setCheckable(true);
        paceGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, pace] { emit paceChosen(pace); });
        paces_[std::size_t(pace)] = action;
    }
}

void LevelMenu::AddHeading(const QString& text) {
    QAction* heading = addAction(text);
    heading->setEnabled(false);
}

QAction* LevelMenu::LevelAction(ComputerLevel level) const {
    return levels_[std::size_t(level)];
}

QAction* LevelMenu::PaceAction(ComputerPace pace) const {
    return paces_[std::size_t(pace)];
}

void LevelMenu::Open(int seat, ComputerLevel level, ComputerPace pace, QPoint at) {
    seat_ = seat;
    // Ticking an entry unticks the former one of its exclusive group. setChecked does not emit
    // triggered, so opening the menu reports no choice.
    LevelAction(level)->setChecked(true);
    PaceAction(pace)->setChecked(true);
    popup(at);
    // The keys start on the seat's own level.
    setActiveAction(LevelAction(level));
}
