#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

// What a screen reader reads of the windows. Every control a player reads or uses has a
// German name; the few whose kind a plain label or panel would not tell (the dice and the
// score cells, which act when pressed; the seat boxes, which are ticked for a person; the
// windows and their panels) get their role and state here. Nothing of this is drawn.
//
// Every control given a role here, and every flat button, reads as not showing while a
// shown sibling that lies above it covers it whole (the menu under an open panel).
namespace Accessibility {

// Makes the controls set up with SetRole below known to the accessibility bridge. Called
// by each window before it builds its controls; once is enough.
void Install();

// How a control with a role of its own is used.
enum class Use {
    Focus, // the window's keys give it the focus, and it acts when pressed (a score cell)
    Press, // it acts when pressed, while the focus stays where it is (a die: its key is 1-5)
    Read,  // it is only read (a window, a panel, seat 1's box: always a person)
};

// Gives a control a role of its own, and for a checkable one its state. A control that is
// pressed offers the screen reader's "press", which acts as its click ("clicked" or
// "released" signal). Called before the control's name is set: the bridge keeps the first
// reading it makes of a control.
void SetRole(QWidget* control, QAccessible::Role role, Use use);
void SetChecked(QWidget* control, bool checked);

// Names a control for a screen reader. A name that stays as it was sends nothing: each
// change the bridge sends is an event the screen reader reads through, and a flood of
// them makes it drop the news.
void SetName(QWidget* control, const QString& name);

// Leaves a control out of what a screen reader finds: a source that is never seen, or a
// part of a row whose own control reads the whole row. Its parent must have a role from
// SetRole, which lists the parent's children.
void Hide(QWidget* control);

// Tells a screen reader what just happened at the table (a throw, a hold, a write, the
// next turn, the winner), by an invisible notification of the carrier's window that shows
// with the news as its name: that is what a screen reader speaks at once, wherever its
// focus is. The news of one pass of the event loop (a write and the next turn) is read
// together: the first shows at once, and the later ones join its name. A text told before
// is told again.
void Announce(QWidget* carrier, const QString& text);

// Hears every announcement as it is made, also where no accessibility bridge runs (tests
// without a display). Empty to stop.
void SetAnnouncementListener(std::function<void(QWidget* window, const QString& text)> listener);

// The object name of a window's notifications (one of them shows the latest news).
inline const char* const NewsName = "lblNews";

} // namespace Accessibility
