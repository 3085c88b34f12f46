/*
 * Builds single-line labels whose height follows the font's own line metrics rather than Qt's, and
 * resizes them when their text changes.
 */
#include "textlabel.h"

#include "fonts.h"

#include <QLabel>

QLabel* TextLabel(QWidget* parent, const QString& name, const QString& text, QPoint at,
                  QColor colour, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Needs the font set above and must precede adjustSize(), whose result includes the margins
    // set here.
    SetBaseline(label);
    label->move(at);
    label->adjustSize();
    return label;
}

void SetBaseline(QLabel* label) {
    const QFontMetrics metrics(label->font());
    const Fonts::Line line = Fonts::LineOf(label->font());
    const int top = line.ascent - metrics.ascent();
    const int bottom = line.height - line.ascent - metrics.descent();
    // Where Qt's ascent or descent is the larger, the difference is negative and that margin stays
    // 0.
    label->setContentsMargins(0, qMax(0, top), 0, qMax(0, bottom));
    label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

void FitToText(QLabel* label) {
    // Taken before adjustSize(), which keeps the left edge and moves the right one.
    const int right = label->geometry().right();
    label->adjustSize();
    if (label->alignment() & Qt::AlignRight)
        label->move(right - label->width() + 1, label->y());
}
