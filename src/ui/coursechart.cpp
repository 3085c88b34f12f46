/*
 * Paints the seats' expected points as lines over a grid of points and rounds. SetCourse keeps
 * copies of the course and the names and derives the scale (low_, high_, rounds_) once; Place and
 * paintEvent both read that scale, so it has to be set before shown_ lets the lines be drawn. Mark
 * only stores a seat and a decision for the next paint. SetCourse and Clear both drop the mark, so
 * a mark has to be set after them. Figures gives the same course as text for a screen reader.
 */
#include "coursechart.h"

#include "accessibility.h"
#include "fonts.h"
#include "layout.h"
#include "wording.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int LeftMargin = 30; // the points' figures
constexpr int RightMargin = 6;
constexpr int TopMargin = 6;
constexpr int RoundsHeight = 16; // the rounds' figures
constexpr int LegendHeight = 18;
// SetCourse rounds the ends of the scale to multiples of this, so the grid lines fall on round
// figures.
constexpr double Step = 50; // between two lines of the grid

const QColor Grid(64, 64, 64);
const QColor Figure(160, 160, 160);

} // namespace

CourseChart::CourseChart(QWidget* parent)
    : QWidget(parent) {
    Accessibility::SetRole(this, QAccessible::Chart, Accessibility::Use::Read);
    setObjectName(QStringLiteral("chtCourse"));
    setAccessibleName(QStringLiteral("Erwartete Punkte im Lauf des Spiels"));
    setFont(Fonts::GameFont(11, false, devicePixelRatioF()));
}

QColor CourseChart::SeatColour(int seat) {
    // The accent, the ivory of a free die, the red of a held one, the grey of the cell frames.
    switch (seat) {
    case 1:
        return Layout::Accent;
    case 2:
        return {230, 230, 206};
    case 3:
        return {230, 0, 0};
    default:
        return {150, 150, 150};
    }
}

void CourseChart::SetCourse(const Course& course, const std::array<QString, SeatCount + 1>& names) {
    course_ = course;
    names_ = names;
    shown_ = true;
    markedSeat_ = 0;
    markedDecision_ = -1;
    // The two start crossed, so the first point sets both. If no seat has a point they stay
    // crossed, and the 250 put in below gives a scale from 250 to 300.
    double low = 1e9;
    double high = -1e9;
    // The axis keeps room for at least this many rounds, so a short game does not stretch over the
    // whole width; a point of a later round widens it.
    rounds_ = LastRound - 1;
    for (int p = 1; p <= SeatCount; ++p)
        for (const CoursePoint& point : course_[std::size_t(p)].Points) {
            low = std::min(low, point.Value);
            high = std::max(high, point.Value);
            rounds_ = std::max(rounds_, point.Round);
        }
    if (low > high)
        low = high = 250;
    // The ends are rounded outward: 183 and 322 give 150 to 350. Equal ends such as 250 and 250
    // would leave a span of zero, by which Place and paintEvent divide, so the top lies at least
    // one step above the bottom.
    low_ = std::floor(low / Step) * Step;
    high_ = std::max(low_ + Step, std::ceil(high / Step) * Step);
    setAccessibleDescription(Figures());
    update();
}

// The names and the scale keep their old values; with no points and shown_ false neither Figures
// nor paintEvent uses them.
void CourseChart::Clear() {
    course_ = {};
    shown_ = false;
    markedSeat_ = 0;
    markedDecision_ = -1;
    setAccessibleDescription(QString());
    update();
}

void CourseChart::Mark(int seat, int decision) {
    markedSeat_ = seat;
    markedDecision_ = decision;
    update();
}

// A seat without points gives no line, so the text is empty after Clear.
QString CourseChart::Figures() const {
    QStringList lines;
    for (int p = 1; p <= SeatCount; ++p)
        if (!course_[std::size_t(p)].Points.empty())
            lines << CourseWords(names_[std::size_t(p)], course_[std::size_t(p)]);
    return lines.join(QLatin1Char('\n'));
}

QPointF CourseChart::Place(const CoursePoint& point) const {
    const QRectF plot(LeftMargin, TopMargin, width() - LeftMargin - RightMargin,
                      height() - TopMargin - RoundsHeight - LegendHeight);
    // A turn in sixths: its start, then each throw and the decision on it.
    double along = point.Round - 1;
    // The second throw of round 3 lies at 2 + 3/6 = 2.5 rounds, the decision on it at 2 + 4/6. The
    // decision on a third throw reaches 3, exactly where round 4 starts.
    if (point.What == CoursePoint::Kind::Throw)
        along += (2.0 * point.Throw - 1) / 6;
    else if (point.What == CoursePoint::Kind::Decision)
        along += 2.0 * point.Throw / 6;
    const double x = plot.left() + plot.width() * along / rounds_;
    // Screen y grows downward, so the height is taken off the bottom: low_ lies on the bottom
    // edge, high_ on the top one.
    const double y = plot.bottom() - plot.height() * (point.Value - low_) / (high_ - low_);
    return {x, y};
}

void CourseChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect plot(LeftMargin, TopMargin, width() - LeftMargin - RightMargin,
                     height() - TopMargin - RoundsHeight - LegendHeight);
    painter.setPen(Layout::Accent);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    if (!shown_)
        return;
    const QFontMetrics metrics(font());
    // The grid: points up, rounds along.
    for (double value = low_; value <= high_ + 0.5; value += Step) {
        const int y =
            plot.bottom() - int(std::lround(plot.height() * (value - low_) / (high_ - low_)));
        painter.setPen(Grid);
        // Both ends of the scale lie at the frame, so they get a figure but no line.
        if (value > low_ && value < high_)
            painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
        painter.setPen(Figure);
        const QString figure = QString::number(int(value));
        painter.drawText(QRect(0, y - 7, LeftMargin - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                         figure);
    }
    for (int round = 1; round <= rounds_; ++round) {
        // The figure stands under the middle of its round: with 13 rounds on 260 px, round 1 is 10
        // px in and round 2 is 30 px in. Multiplying before the integer division keeps the
        // fractions from being lost early.
        const int x = plot.left() + plot.width() * (2 * round - 1) / (2 * rounds_);
        painter.setPen(Figure);
        painter.drawText(QRect(x - 10, plot.bottom() + 2, 20, RoundsHeight - 2), Qt::AlignCenter,
                         QString::number(round));
    }
    painter.save();
    // Keeps lines and ring inside the frame. The restore further down ends the clip, without which
    // the legend below the plot would not show.
    painter.setClipRect(plot.adjusted(1, 1, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing);
    for (int p = 1; p <= SeatCount; ++p) {
        QPainterPath path;
        for (const CoursePoint& point : course_[std::size_t(p)].Points) {
            // A point that is not joined starts a new piece and leaves a gap. The first point
            // needs a move in any case, since a line on an empty path would start at (0, 0).
            if (path.elementCount() == 0 || !point.Joined)
                path.moveTo(Place(point));
            else
                path.lineTo(Place(point));
        }
        painter.setPen(QPen(SeatColour(p), p == markedSeat_ ? 2.0 : 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    // The marked decision: across the chart at its throw, a ring where it leaves the seat.
    if (markedSeat_ >= 1 && markedSeat_ <= SeatCount) {
        // A decision's throw and its outcome carry the same index, so one mark can give both the
        // dotted line and the ring.
        for (const CoursePoint& point : course_[std::size_t(markedSeat_)].Points) {
            if (point.Decision != markedDecision_)
                continue;
            const QPointF at = Place(point);
            if (point.What == CoursePoint::Kind::Throw) {
                painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
                painter.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
            } else {
                painter.setPen(QPen(Qt::white, 1.5));
                painter.drawEllipse(at, 4, 4);
            }
        }
    }
    painter.restore();
    // The legend: each seat's colour and name, the name cut to its room.
    const int legendTop = plot.bottom() + RoundsHeight + 2;
    const int room = (width() - LeftMargin) / SeatCount;
    int slot = 0;
    for (int p = 1; p <= SeatCount; ++p) {
        if (course_[std::size_t(p)].Points.empty())
            continue;
        // Only seats with points take a slot, so the legend closes up to the left while each
        // colour still follows the seat number.
        const int x = LeftMargin + room * slot++;
        painter.fillRect(x, legendTop + 6, 14, 3, SeatColour(p));
        painter.setPen(Qt::white);
        painter.drawText(QRect(x + 18, legendTop, room - 22, LegendHeight - 2),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(names_[std::size_t(p)], Qt::ElideRight, room - 22));
    }
}
