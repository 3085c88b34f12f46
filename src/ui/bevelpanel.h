#pragma once

#include <QWidget>

// A black panel with 1-px bevels: raised outer and inner rings for the game window's
// background, a lowered outer ring for the start window's panels.
class BevelPanel : public QWidget {
public:
    enum class Bevel { RaisedOuterAndInner, LoweredOuter };

    BevelPanel(Bevel bevel, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Bevel bevel_;
};
