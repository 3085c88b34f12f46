#pragma once

#include "analysis.h"
#include "wording.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class QScrollBar;

// The list of a game's decisions, one row each: where it was and whose, the dice as the game
// draws them (those the move kept as held), what was played and what was best, what it cost
// and the luck of the throw. One row is selected; the mouse selects by a click and the wheel
// scrolls, the window's keys move the selection. A screen reader reads the selected row.
class DecisionList : public QWidget {
    Q_OBJECT

public:
    static constexpr int RowHeight = 38;

    explicit DecisionList(QWidget* parent);
    // Where die k (1..5) of a row stands, from the row's top-left corner.
    static QRect DieBox(int position);

    // The rows of `analysis`'s decisions `order` (indices into its review), the first
    // selected; the analysis is read only here.
    void SetDecisions(const GameAnalysis& analysis, const std::vector<int>& order);
    // Shows a text in place of rows ("keine Entscheidung", "wird berechnet").
    void SetNote(const QString& note);
    int Count() const { return int(rows_.size()); }
    int Selected() const { return selected_; } // -1 with no rows
    // The selected decision's index in the review; -1 with no rows.
    int SelectedDecision() const;
    // The selected row's words (DecisionWords).
    QString SelectedWords() const;
    // Selects a row (clamped to the rows) and scrolls it into sight.
    void Select(int row);
    void Step(int rows) { Select(selected_ + rows); }
    // Rows that show at once.
    int PageRows() const;

signals:
    // The selection moved to another decision of `seat`.
    void selected(int seat, int decision);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Row {
        int Decision = -1;
        int Seat = 0;
        QString Place;
        QString Name;
        QString Played;
        QString Best;
        QString Cost;
        bool Costly = false;
        QString Luck;
        QString Words;
        DiceFaces Dice{};
        unsigned Held = 0;
    };
    void UpdateScrollRange();

    std::vector<Row> rows_;
    QString note_;
    int selected_ = -1;
    QScrollBar* bar_ = nullptr;
    std::vector<QPixmap> faces_; // by Artwork::DiePicture
};
