#pragma once

#include <QIcon>
#include <QPixmap>

// The game's pictures, drawn in code so they are sharp at any device pixel ratio. Each
// function returns a pixmap of the given logical size rendered at devicePixelRatio, with
// that ratio set on it, so a widget shows it at its logical size with full detail.
namespace Artwork {

// 261 x 405: navy stone texture in a blue outline, the heading "Punkte", and a grey-framed
// black box behind every score cell of the four columns.
QPixmap ScoreSheet(qreal devicePixelRatio);
// 221 x 305: the game's name in wide thin white letters over five ivory dice in a pool of
// light, on black, in a blue outline.
QPixmap TitlePicture(qreal devicePixelRatio);
// 221 x 85: the navy texture of the score sheet in the same outline.
QPixmap DiceTray(qreal devicePixelRatio);
// 31 x (20 * boxes - 5): white-framed black boxes at a pitch of 20 px.
QPixmap PlayerMarker(int boxes, qreal devicePixelRatio);
// 30 x 30: a die showing value (1..6) pips, ivory when free and red when held.
QPixmap DieFace(int value, bool held, qreal devicePixelRatio);
// A game window keeps its die pictures in one list: the free faces 1..6 at places 0..5,
// the held ones at 6..11.
constexpr int DiePictureCount = 12;
constexpr int DiePicture(int value, bool held) {
    return held ? value + 5 : value - 1;
}
// 300 x 400: the start window's picture: the name in large thin white letters, five ivory
// dice under a spotlight. A program that carries the picture drawn at build time (as
// ":/pictures/start@<ratio>x.rgb", ratios 1 and 2, plain 32-bit pixels row after row) gets
// that; it is drawn otherwise.
QPixmap StartBackground(qreal devicePixelRatio);
// The same picture, always drawn.
QPixmap DrawStartBackground(qreal devicePixelRatio);
// An ivory die seen in perspective, at the usual icon sizes.
QIcon WindowIcon();

} // namespace Artwork
