/*
 * Lays out and paints one value per game as a chart, and puts the same figures into words for a
 * screen reader. SetSeries and a resize both call Lay, which derives the plot's rectangle, the
 * value range and the ticks. At turns a game and a value into a point from those results, so Lay
 * must have run for the current series and size before Band or the painting uses it. paintEvent
 * works in layers: texts, grid, band, games, mean line and, last, the axes.
 */
#include "historychart.h"

#include "accessibility.h"
#include "fonts.h"
#include "layout.h"
#include "wording.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QColor GridColour{48, 48, 48};
const QColor AxisColour{120, 120, 120};
const QColor LabelColour{200, 200, 200};
const QColor GameColour{230, 230, 230};
const QColor DenseGameColour{170, 170, 170};

// Games are drawn one by one while each has this many pixels of the plot's width.
constexpr int PixelsPerMarkedGame = 4;
// Between the plot's edges and the lowest and highest labelled values, so that a game on
// them is not hidden under an axis.
constexpr int InnerPad = 4;
// The values a screen reader hears one by one, at most.
constexpr int ValuesReadOut = 20;

// 1, 2 or 5 times a power of ten, the smallest that is at least `rough`.
double NiceStep(double rough) {
    // Written as a negation so that NaN leaves here too, along with zero and negatives, before the
    // logarithm is taken.
    if (!(rough > 0))
        return 1;
    // 37 has the power 10 and the fraction 3.7, which gives 50; 0.03 has the power 0.01 and the
    // fraction 3, which gives 0.05.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / power;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

// The decimals that tell the labels of a step apart: 0 for 50, 1 for 0,5, 2 for 0,25.
int DecimalsOf(double step) {
    int decimals = 0;
    // The margin of 1e-6 absorbs the binary rounding of decimal fractions, and the limit of four
    // places ends the loop for steps that never come out whole.
    while (decimals < 4 && std::abs(step * std::pow(10.0, decimals) -
                                    std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent)
    : QWidget(parent) {
    Accessibility::Install();
    Accessibility::SetRole(this, QAccessible::Chart, Accessibility::Use::Read);
    const qreal ratio = devicePixelRatioF();
    font_ = Fonts::GameFont(11, false, ratio);
    bold_ = Fonts::GameFont(11, true, ratio);
    setFont(font_);
    // Qt no longer clears the widget before painting, so paintEvent has to cover all of it, which
    // its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor HistoryChart::BandColour() {
    // Near the accent at 40 % on black, and off the line of the accent blended with black,
    // which the smooth edges of the accent's text and lines are made of.
    return {8, 52, 86};
}

QSize HistoryChart::sizeHint() const {
    return {400, 150};
}

void HistoryChart::SetSeries(Series series) {
    series_ = std::move(series);
    Lay();
    setAccessibleName(series_.Title);
    // Built from series_, so the new series must already be stored.
    setAccessibleDescription(Description());
    update();
}

void HistoryChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Lay();
}

void HistoryChart::Lay() {
    ticks_.clear();
    gameTicks_.clear();
    const std::vector<double>& values = series_.Values;
    const int line = Fonts::LineOf(font_).height;
    // min_element below needs at least one value to point at. The empty plot has no ticks, and
    // paintEvent stops after the texts.
    if (values.empty()) {
        plot_ = QRect();
        return;
    }
    double low = *std::min_element(values.begin(), values.end());
    double high = *std::max_element(values.begin(), values.end());
    // The band must fit on the axis as well, so each mean counts with its error on both sides.
    for (const Running& mean : series_.Means) {
        low = std::min(low, mean.Mean - mean.Error);
        high = std::max(high, mean.Mean + mean.Error);
    }
    // A few steps over the range; a single value, or many equal ones, get one step either side.
    const double least = std::pow(10.0, -series_.Decimals);
    // Values from 130 to 310 give 180 / 3 = 60, hence a step of 100 and an axis from 100 to 400.
    // When all values are equal, `least` alone sets the step: 1 without decimals.
    double step = NiceStep(std::max((high - low) / 3, least));
    // The 1e-9 keeps a bound that already lies on a step from being moved a whole step further by
    // rounding.
    low_ = std::floor(low / step + 1e-9) * step;
    high_ = std::ceil(high / step - 1e-9) * step;
    // Without this a range of zero would make At divide by zero. A lone 200 with a step of 1 gets
    // an axis from 199 to 201.
    if (high_ - low_ < step / 2) {
        low_ -= step;
        high_ += step;
    }
    const int decimals = DecimalsOf(step);
    int labelWidth = 0;
    const QFontMetrics metrics(font_);
    // Repeated adding can overshoot high_ by a rounding error; the small slack still lets the top
    // tick in.
    for (double v = low_; v <= high_ + step / 1000; v += step) {
        ticks_.push_back(v);
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(DecimalPoints(v, decimals)));
    }
    const int top = line + 5;
    const int bottom = height() - 2 * line - 4; // the games' labels and the words below
    // The left edge depends on the widest label, so the ticks come first. The bottom stays at
    // least 8 pixels below the top, however low the widget is.
    plot_ = QRect(QPoint(labelWidth + 6, top), QPoint(width() - 4, std::max(top + 8, bottom)));

    // The games' labels: 1 and the multiples of a round step, as many as leave room.
    const int games = int(values.size());
    const int gap = metrics.horizontalAdvance(QString::number(games)) + 10;
    const int most = std::max(1, plot_.width() / gap);
    // With room enough, 100 games give 100 / 6 = 16.7, so a step of 20 and labels at 1, 20, 40,
    // 60, 80 and 100. A few games can give a step below 1, which becomes 1, since the loop would
    // not advance by 0.
    const int gameStep = std::max(1, int(NiceStep(double(games) / std::min(most, 6))));
    gameTicks_.push_back(1);
    for (int g = gameStep; g <= games; g += gameStep)
        if (At(g, 0).x() - At(gameTicks_.back(), 0).x() >= gap)
            gameTicks_.push_back(g);
    // The last game gets a label in any case. If the one before it is too near, that one gives
    // way, unless it is game 1.
    if (games > 1 && gameTicks_.back() != games) {
        if (At(games, 0).x() - At(gameTicks_.back(), 0).x() < gap && gameTicks_.size() > 1)
            gameTicks_.pop_back();
        gameTicks_.push_back(games);
    }
}

QPointF HistoryChart::At(double games, double value) const {
    const double count = double(std::max<size_t>(1, series_.Values.size()));
    // Each game sits in the middle of its own slot: with 10 games on 300 pixels, game 1 lies 15
    // from the left edge and game 10 lies 285.
    const double x = plot_.left() + (games - 0.5) / count * plot_.width();
    const double y = plot_.bottom() - InnerPad -
                     (value - low_) / (high_ - low_) * (plot_.height() - 2 * InnerPad);
    return {x, y};
}

QString HistoryChart::Number(double value) const {
    return DecimalPoints(value, series_.Decimals);
}

QPolygonF HistoryChart::Band() const {
    QPolygonF band;
    if (series_.Values.size() < 2)
        return band;
    // The upper edge is taken from left to right and the lower one back again, so the points go
    // once round the band.
    for (const Running& mean : series_.Means)
        if (mean.Games >= 2)
            band << At(mean.Games, mean.Mean + mean.Error);
    for (auto mean = series_.Means.rbegin(); mean != series_.Means.rend(); ++mean)
        if (mean->Games >= 2)
            band << At(mean->Games, mean->Mean - mean->Error);
    return band;
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const Fonts::Line line = Fonts::LineOf(font_);
    painter.setFont(bold_);
    painter.setPen(Layout::Accent);
    painter.drawText(0, line.ascent, series_.Title);
    painter.setFont(font_);
    painter.setPen(Qt::white);
    const int wordsBaseline = height() - line.height + line.ascent;
    painter.drawText(0, wordsBaseline, series_.Words);
    // What the line and the band are, where there is room beside the words.
    if (series_.Values.size() >= 2) {
        const QString legend = Legend();
        const QFontMetrics metrics(font_);
        const int left = width() - metrics.horizontalAdvance(legend);
        if (left >= metrics.horizontalAdvance(series_.Words) + 20) {
            painter.setPen(LabelColour);
            painter.drawText(left, wordsBaseline, legend);
        }
    }
    if (series_.Values.empty() || plot_.isEmpty())
        return;

    // The grid and the values' labels.
    const double step = ticks_.size() > 1 ? ticks_[1] - ticks_[0] : 1;
    const int decimals = DecimalsOf(step);
    const QFontMetrics metrics(font_);
    for (double tick : ticks_) {
        const int y = qRound(At(1, tick).y());
        painter.setPen(GridColour);
        painter.drawLine(plot_.left() + 1, y, plot_.right(), y);
        const QString label = DecimalPoints(tick, decimals);
        painter.setPen(LabelColour);
        painter.drawText(plot_.left() - 5 - metrics.horizontalAdvance(label),
                         y - line.height / 2 + line.ascent, label);
    }
    for (int game : gameTicks_) {
        const int x = qRound(At(game, 0).x());
        const QString label = QString::number(game);
        painter.setPen(AxisColour);
        painter.drawLine(x, plot_.bottom() + 1, x, plot_.bottom() + 3);
        painter.setPen(LabelColour);
        const int labelWidth = metrics.horizontalAdvance(label);
        // Centred under its mark, but moved left where it would run past the widget's edge.
        painter.drawText(std::min(x - labelWidth / 2, width() - labelWidth),
                         plot_.bottom() + 3 + line.ascent, label);
    }

    painter.save();
    // Keeps band, marks and mean line off the column of the value axis; the restore below lifts
    // the clipping before the axes are drawn.
    painter.setClipRect(plot_.adjusted(1, 0, 0, 0));
    const QPolygonF band = Band();
    if (!band.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(BandColour());
        painter.drawPolygon(band);
    }

    // Each game: a mark while there is room, else a dot, each pixel drawn once however many
    // games fall on it.
    const std::vector<double>& values = series_.Values;
    const int games = int(values.size());
    // A plot 350 pixels wide marks up to 87 games, as 87 * 4 = 348.
    if (games * PixelsPerMarkedGame <= plot_.width()) {
        for (int g = 1; g <= games; ++g) {
            const QPointF at = At(g, values[size_t(g - 1)]);
            painter.fillRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3), GameColour);
        }
    } else {
        // One flag per pixel, row by row. Offsets from 0 up to and including the width and the
        // height have a place, and the clamps below keep every index inside.
        const int columns = plot_.width() + 1;
        std::vector<bool> drawn(size_t(columns) * size_t(plot_.height() + 1), false);
        for (int g = 1; g <= games; ++g) {
            const QPointF at = At(g, values[size_t(g - 1)]);
            const int x = std::clamp(int(at.x()) - plot_.left(), 0, columns - 1);
            const int y = std::clamp(int(at.y()) - plot_.top(), 0, plot_.height());
            const size_t pixel = size_t(y) * size_t(columns) + size_t(x);
            if (drawn[pixel])
                continue;
            drawn[pixel] = true;
            painter.fillRect(QRect(plot_.left() + x, plot_.top() + y, 1, 1), DenseGameColour);
        }
    }

    // The mean so far.
    QPolygonF means;
    for (const Running& mean : series_.Means)
        means << At(mean.Games, mean.Mean);
    // Switched on only now, so that the games' marks and dots stay sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Layout::Accent, 1.5));
    painter.setBrush(Qt::NoBrush);
    // One mean alone makes no line, so it is drawn as a dash 12 pixels long.
    if (means.size() > 1)
        painter.drawPolyline(means);
    else if (!means.isEmpty())
        painter.drawLine(QLineF(means[0].x() - 6, means[0].y(), means[0].x() + 6, means[0].y()));
    painter.restore();

    painter.setPen(AxisColour);
    painter.drawLine(plot_.left(), plot_.top(), plot_.left(), plot_.bottom());
    painter.drawLine(plot_.left(), plot_.bottom(), plot_.right(), plot_.bottom());
}

QString HistoryChart::Description() const {
    const std::vector<double>& values = series_.Values;
    if (values.empty())
        return series_.Words;
    const int games = int(values.size());
    QStringList shown;
    // Up to 20 games are read out in full; with 21, `first` is 11 and only the last 10 are heard,
    // after the lowest and highest of all.
    const int first = games <= ValuesReadOut ? 0 : games - ValuesReadOut / 2;
    for (int g = first; g < games; ++g)
        shown << Number(values[size_t(g)]);
    QString text;
    if (games == 1) {
        text = QStringLiteral("%1 %2 im einzigen Spiel").arg(shown.first(), series_.Unit);
    } else if (first == 0) {
        text = QStringLiteral("%1 in %2 Spielen, vom ersten an: %3")
                   .arg(series_.Unit)
                   .arg(games)
                   .arg(shown.join(QStringLiteral(", ")));
    } else {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        text = QStringLiteral("%1 in %2 Spielen, von %3 bis %4; die letzten %5: %6")
                   .arg(series_.Unit)
                   .arg(games)
                   .arg(Number(*low), Number(*high))
                   .arg(int(shown.size()))
                   .arg(shown.join(QStringLiteral(", ")));
    }
    text += QStringLiteral(". ") + series_.Words + QLatin1Char('.');
    if (games > 1)
        text += QStringLiteral(" Das Band um das Mittel der Spiele bis dahin reicht einen "
                               "Standardfehler darüber und darunter.");
    return text;
}

QString HistoryChart::Legend() {
    return QStringLiteral("Linie: Mittel bis dahin, Band: ± 1 Standardfehler");
}
