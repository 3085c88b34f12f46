/*
 * Paints a labelled horizontal bar with its figure for each yardstick, and offers the same figures
 * as text to a screen reader. SetSticks replaces the data, renews that text and asks for a
 * repaint; paintEvent then works out the whole layout afresh from the current width.
 */
#include "yardstickchart.h"

#include "accessibility.h"
#include "fonts.h"
#include "layout.h"
#include "wording.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int HeadingHeight = 17;
constexpr int LabelWidth = 142;
constexpr int FigureWidth = 34;

} // namespace

YardstickChart::YardstickChart(QWidget* parent)
    : QWidget(parent) {
    Accessibility::SetRole(this, QAccessible::Chart, Accessibility::Use::Read);
    setObjectName(QStringLiteral("chtYardstick"));
    setAccessibleName(QStringLiteral("Verlust je Entscheidung im Vergleich"));
    setFont(Fonts::GameFont(11, false, devicePixelRatioF()));
}

void YardstickChart::SetSticks(const std::vector<Yardstick>& sticks) {
    sticks_ = sticks;
    // The description is plain text made from the sticks, so it has to be renewed with each
    // change.
    setAccessibleDescription(Figures());
    update();
}

QString YardstickChart::Figures() const {
    QStringList lines;
    for (const Yardstick& stick : sticks_)
        lines << stick.Label + QStringLiteral(": ") + PerDecisionWords(stick.MeanLoss);
    return lines.join(QLatin1Char('\n'));
}

void YardstickChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (sticks_.empty())
        return;
    const QFontMetrics metrics(font());
    QFont bold = Fonts::GameFont(11, true, devicePixelRatioF());
    painter.setFont(bold);
    painter.setPen(Layout::Accent);
    painter.drawText(QRect(0, 0, width(), HeadingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Verlust je Entscheidung"));
    painter.setFont(font());
    // One scale for all bars, at least two points wide, so that small costs look small.
    double most = 2.0;
    // A loss above 2 becomes the scale itself, and its bar then fills the whole room.
    for (const Yardstick& stick : sticks_)
        most = std::max(most, stick.MeanLoss);
    const int barX = LabelWidth + 6;
    const int room = width() - barX - FigureWidth - 4;
    for (std::size_t i = 0; i < sticks_.size(); ++i) {
        const Yardstick& stick = sticks_[i];
        // The rows need 17 points for the heading and 15 for each bar, so five bars take 92.
        const int top = HeadingHeight + int(i) * RowHeight;
        // This pen also draws the figure behind the bar.
        painter.setPen(stick.Person ? Qt::white : QColor(160, 160, 160));
        painter.drawText(QRect(0, top, LabelWidth, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(stick.Label, Qt::ElideRight, LabelWidth));
        // Rounded to the nearest point. At a width of 300 the room is 300 - 148 - 34 - 4 = 114, so
        // a loss of 0.5 on a scale of 2 gives 29.
        const int length = int(room * stick.MeanLoss / most + 0.5);
        // A loss of zero still shows a bar one point wide.
        painter.fillRect(barX, top + 4, std::max(1, length), RowHeight - 8,
                         stick.Person ? Layout::Accent : QColor(110, 110, 110));
        painter.drawText(QRect(barX + length + 4, top, FigureWidth, RowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, DecimalPoints(stick.MeanLoss, 2));
    }
}
