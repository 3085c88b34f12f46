#pragma once

#include <QPolygonF>
#include <QString>
#include <QWidget>

#include <vector>

// One figure of a person over its games, painted: a mark for each game in time order
// (x: game 1..n), the mean of the games so far as a line, and around it a band of one
// standard error of that mean, from the second game on. Above the plot its title, below it
// what the mean comes to in words. Nothing is a widget of its own, so thousands of games
// draw as fast as a few: where games are dense, each is a dot, and each pixel is drawn once.
class HistoryChart : public QWidget {
    Q_OBJECT

public:
    // The mean and its standard error over the first `Games` games.
    struct Running {
        int Games = 0;
        double Mean = 0;
        double Error = 0;
    };
    struct Series {
        QString Title;              // "Punkte je Spiel"
        QString Unit;               // of the values, for the screen reader: "Punkte"
        int Decimals = 0;           // of the axis' labels and the values read out
        std::vector<double> Values; // one per game, oldest first
        // Ascending in Games, from 1 to Values.size(); between two entries the line and the
        // band run straight. An entry for every game is exact; thousands can be sampled.
        std::vector<Running> Means;
        QString Words; // under the plot: "Mittel 231,4 ± 19,0 Punkte aus 10 Spielen"
    };

    explicit HistoryChart(QWidget* parent = nullptr);

    void SetSeries(Series series);
    const Series& Shown() const { return series_; }

    // Where the band lies, in the chart's coordinates: empty unless there are two games.
    QPolygonF Band() const;
    // The labelled values of the y axis, lowest first.
    std::vector<double> Ticks() const { return ticks_; }
    // The band's colour: the accent, dimmed on black.
    static QColor BandColour();
    // What the line and the band stand for, beside the words where there is room; from
    // two games on.
    static QString Legend();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the plot lies, and the values at its bottom and top edges.
    void Lay();
    QPointF At(double games, double value) const;
    QString Number(double value) const;
    // The chart's figures as text, for the screen reader.
    QString Description() const;

    Series series_;
    QFont font_;
    QFont bold_;
    QRect plot_;
    double low_ = 0;
    double high_ = 1;
    std::vector<double> ticks_;
    std::vector<int> gameTicks_;
};
