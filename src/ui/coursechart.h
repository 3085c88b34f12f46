#pragma once

#include "analysis.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>

// The chart of each seat's expected final points over a game, rounds along, points up, one
// line a seat in its colour, and a legend of the names below. A rise is the dice's luck, a
// fall what a decision cost. The marked decision shows as a ring on its seat's line and a
// thin line across the chart. A screen reader reads the figures as text (CourseWords).
class CourseChart : public QWidget {
    Q_OBJECT

public:
    explicit CourseChart(QWidget* parent);

    // The seats' colours: the game's palette, one that tells the seats apart on black.
    static QColor SeatColour(int seat);

    // Shows the course; names [1..4]. A seat without a decision has no line and no legend.
    void SetCourse(const Course& course, const std::array<QString, SeatCount + 1>& names);
    // Nothing to show (while a record is read, or where it could not be).
    void Clear();
    // Marks a decision (its index in the review) of `seat`; -1: none.
    void Mark(int seat, int decision);
    int MarkedDecision() const { return markedDecision_; }
    // What the screen reader reads: a line a seat.
    QString Figures() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Where a point of the course lies on the chart: its round and throw along.
    QPointF Place(const CoursePoint& point) const;

    Course course_;
    std::array<QString, SeatCount + 1> names_;
    bool shown_ = false;
    double low_ = 0;
    double high_ = 0;
    int rounds_ = LastRound - 1;
    int markedSeat_ = 0;
    int markedDecision_ = -1;
};
