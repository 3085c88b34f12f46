#pragma once

#include <QFont>

// The game writes everything in Tahoma, 11 px high (13 px for the two headings). Debian
// installs Tahoma with the Wine fonts, where fontconfig does not look, so the files are
// registered by hand once; where they are missing a plain sans font stands in.
namespace Fonts {

// Registers the game's font files; cheap to call again. Returns the family in use.
QString LoadGameFont();

// The game's font for text drawn at the given device pixel ratio.
//
// At ratio 1 the text is drawn bilevel and fully hinted, which makes FreeType use the
// face's own bitmaps for the small sizes: crisp stems in the pure text colour, as the
// face's makers drew them. At any other ratio there are far more pixels than those
// bitmaps have, and the outlines are drawn smooth instead.
//
// Bold at 11 px and ratio 1 is the bold face's own bitmaps. The bold face's 13 px bitmaps
// are its regular glyphs, and its outlines draw hardly heavier than the regular ones; there
// the regular face is emboldened, which reads as bold at every size and ratio.
QFont GameFont(int pixelSize = 11, bool bold = false, qreal ratio = 1.0);

// How a one-line text sits in its label: the label is `height` high and the text's
// baseline lies `ascent` below its top. Taken from the face's Windows line metrics
// (13 and 11 px for 11-px Tahoma, 16 and 13 px at 13 px), which are larger than those of
// the bitmaps FreeType reports.
struct Line {
    int ascent = 0;
    int height = 0;
};
Line LineOf(const QFont& font);

} // namespace Fonts
