/*
 * Picks a Qt platform from environment variables and writes it back to the environment, where Qt
 * reads it as the application object is made.
 */
#include "windowsystem.h"

#include <QtGlobal>

namespace WindowSystem {

QByteArray ChosenPlatform(const QByteArray& qpaPlatform, const QByteArray& display,
                          const QByteArray& waylandDisplay) {
    if (!qpaPlatform.isEmpty())
        return {}; // the user's own choice, which the toolkit reads itself
    // Qt tries the names in a list from left to right.
    if (!display.isEmpty())
        return waylandDisplay.isEmpty() ? QByteArrayLiteral("xcb")
                                        : QByteArrayLiteral("xcb;wayland");
    if (!waylandDisplay.isEmpty())
        return QByteArrayLiteral("wayland");
    return {};
}

QByteArray ChosenPlatform() {
    return ChosenPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                          qgetenv("WAYLAND_DISPLAY"));
}

bool KnowsWindowPlaces(const QString& platformName) {
    return !platformName.startsWith(QLatin1String("wayland"));
}

void ChoosePlatform() {
    const QByteArray platform = ChosenPlatform();
    // Empty can also mean that the user's own value stands, which writing would erase.
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace WindowSystem
