#pragma once

#include <QByteArray>
#include <QString>

// What the game asks of the desktop it runs on.
namespace WindowSystem {

// The name of the game's desktop entry (without ".desktop"): the name a dock, a task
// switcher or a Wayland compositor ties the windows to, for their name and icon.
inline constexpr char DesktopEntryName[] = "org.quobble.Quobble";

// The platform the game asks for, from the environment it was started in; empty leaves the
// choice to the toolkit. A platform the user names (QT_QPA_PLATFORM) is always kept.
// Where an X server is there (DISPLAY, XWayland on a Wayland desktop included) the game
// runs on it: there the windows stand where the game puts them, centred and moved by the
// game, as its look wants; Wayland comes second, should the X server refuse. With Wayland
// alone, the game runs on Wayland.
QByteArray ChosenPlatform(const QByteArray& qpaPlatform, const QByteArray& display,
                          const QByteArray& waylandDisplay);

// The same from this process's environment.
QByteArray ChosenPlatform();

// Whether the platform tells a program where its windows stand on the screen and lets it
// place them. Wayland does neither: a window's place there is the compositor's, and a
// popup is placed relative to its window once, as it is shown.
bool KnowsWindowPlaces(const QString& platformName);

// Sets the chosen platform for the application object made next. Call before it.
void ChoosePlatform();

} // namespace WindowSystem
