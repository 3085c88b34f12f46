#pragma once

#include "types.h"

#include <QColor>
#include <QPoint>
#include <QSize>

// Where things stand on the game window, in pixels from its top-left corner. The score
// sheet is a grid: rows 20 px apart with a wider gap after the bonus and after the lower
// total, one column per seat.
namespace Layout {

constexpr QSize GameWindowSize{521, 429};
constexpr QSize StartWindowSize{300, 400};

constexpr QColor Accent{0, 137, 216}; // row captions, button captions, outlines

// The top of a score-sheet row, by its cell (Cell::One .. Cell::Points).
constexpr int RowY(int cell) {
    return 48 + 20 * (cell - 1) + (cell > Cell::Bonus ? 8 : 0) + (cell > Cell::AllB ? 12 : 0);
}
// The left edge of a seat's column of score cells.
constexpr int ColumnX(int seat) {
    return 108 + 40 * (seat - 1);
}
constexpr QSize ScoreCellSize{29, 13};
constexpr int CaptionX = 24;

// Behind every score cell lies a grey-framed black box, 2 px left of and 1 px above it.
constexpr QSize CellBoxSize{31, 15};
constexpr QPoint CellBoxOffset{-2, -1};

// The current-player markers: 2 px left of the seat's column, over the category rows.
constexpr int MarkerX(int seat) {
    return 66 + 40 * seat;
}
constexpr int UpperMarkerY = 47;
constexpr int LowerMarkerY = 215;
constexpr int UpperMarkerBoxes = 6;
constexpr int LowerMarkerBoxes = 7;

constexpr QPoint ScoreSheetPos{12, 12}; // Image1
constexpr QSize ScoreSheetSize{261, 405};
constexpr QPoint TitlePos{284, 12}; // Image3
constexpr QSize TitleSize{221, 305};
constexpr QPoint TrayPos{284, 332}; // Image2
constexpr QSize TraySize{221, 85};

// Die k (1..5) of the tray.
constexpr QPoint DiePos(int position) {
    return {300 + 40 * (position - 1), 344};
}
constexpr QSize DieSize{30, 30};

} // namespace Layout
