#pragma once

#include "analysis.h"

#include <QWidget>

#include <vector>

// What a decision cost on average, as bars to compare: each person of the game beside the
// computer seats and perfect play (Yardsticks). A screen reader reads the figures.
class YardstickChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int RowHeight = 15;
    explicit YardstickChart(QWidget* parent);
    void SetSticks(const std::vector<Yardstick>& sticks);
    // The figures as text: a line a bar.
    QString Figures() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<Yardstick> sticks_;
};
