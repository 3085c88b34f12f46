#pragma once

#include <QFont>

// The game writes everything in Tahoma, 11 px high. Debian installs Tahoma with the Wine
// fonts, where fontconfig does not look, so the files are registered by hand once; where
// they are missing a plain sans font stands in.
namespace Fonts {

// Registers the game's font files; cheap to call again. Returns the family in use.
QString LoadGameFont();
// The game's font at the given pixel height.
QFont GameFont(int pixelSize = 11, bool bold = false);

} // namespace Fonts
