#pragma once

#include <QColor>
#include <QWidget>

// A rectangle with a 1-px outline and a fill: the frames around the name fields, and the
// seat boxes, which are cross-hatched for a person and empty for the computer. A seat box
// reports the release of any mouse button that was pressed on it.
class Shape : public QWidget {
    Q_OBJECT

public:
    enum class Fill { Black, CrossHatch, Empty };

    Shape(Fill fill, QWidget* parent);
    void SetFill(Fill fill);
    Fill CurrentFill() const { return fill_; }
    // A letter drawn in the accent colour inside an empty box (a computer seat that plays at
    // a level of its own); empty for none. A hatched box shows no mark.
    void SetMark(const QString& letter);
    QString Mark() const { return mark_; }

signals:
    void released();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override { emit released(); }

private:
    Fill fill_;
    QString mark_;
};
