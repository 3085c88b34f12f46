#pragma once

#include "types.h"

#include <QMenu>

#include <array>

class QAction;

// The small menu of a computer seat's box on the new-game panel: how the seat plays and how
// fast every computer turn goes by, in the panel's look (white on black, the accent colour
// for its headings, its frame and the entry under the pointer). The seat's level and the
// pace are marked. It changes nothing itself: a choice is told by its signal.
class LevelMenu : public QMenu {
    Q_OBJECT

public:
    explicit LevelMenu(QWidget* parent);

    // Opens for the seat with its level and the pace marked, its top-left corner at `at`
    // (global). It does not wait: the choice comes by a signal, or none when it closes.
    void Open(int seat, ComputerLevel level, ComputerPace pace, QPoint at);
    // The seat it was last opened for.
    int Seat() const { return seat_; }
    QAction* LevelAction(ComputerLevel level) const;
    QAction* PaceAction(ComputerPace pace) const;

signals:
    void levelChosen(int seat, ComputerLevel level);
    void paceChosen(ComputerPace pace);

private:
    // A line that names what follows; it is never chosen.
    void AddHeading(const QString& text);

    int seat_ = 0;
    std::array<QAction*, 4> levels_{}; // by ComputerLevel
    std::array<QAction*, 3> paces_{};  // by ComputerPace
};
