#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

// What a screen reader reads of the windows. Every control a player reads or uses has a
// German name; the few whose kind a plain label or panel would not tell (the dice and the
// score cells, which act when pressed; the seat boxes, which are ticked for a person) get
// their role and state here. Nothing of this is drawn.
namespace Accessibility {

// Makes the controls set up with SetRole below known to the accessibility bridge. Called
// by each window before it builds its controls; once is enough.
void Install();

// Gives a control a role of its own, and for a checkable one its state. A control that
// acts on a click ("clicked" or "released" signal) offers the screen reader's "press".
void SetRole(QWidget* control, QAccessible::Role role);
void SetChecked(QWidget* control, bool checked);

// Tells a screen reader what just happened at the table (a throw, a hold, a write, the
// next turn, the winner): the description of the control that carries the news (the game
// window's panel) becomes the text, and the change is sent as an accessibility event.
void Announce(QWidget* carrier, const QString& text);

// Hears every announcement as it is made, also where no accessibility bridge runs (tests
// without a display). Empty to stop.
void SetAnnouncementListener(std::function<void(QWidget* window, const QString& text)> listener);

} // namespace Accessibility
