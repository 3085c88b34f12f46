#pragma once

// A thin vertical scroll bar in the game's colours: the accent on black, without arrows. A
// style sheet for the bar itself (QScrollBar::setStyleSheet).
inline const char* const ThinScrollBarLook = R"(
QScrollBar:vertical { background: black; width: 7px; margin: 0 0 0 2px; }
QScrollBar::handle:vertical { background: rgb(0, 137, 216); min-height: 16px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: black; }
)";
