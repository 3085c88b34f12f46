#pragma once

#include <QWidget>

// The rules of the game in a borderless window of its own, in the game's look: black, the
// headings in the accent colour, the text white, all in the game's font. F1 opens it over
// either window; Escape, Return or a click anywhere on it closes it. While it stands the
// window under it takes no input.
class RulesWindow : public QWidget {
    Q_OBJECT

public:
    // Opens the rules over `over`'s window, or raises them when they stand already; they go
    // with that window.
    static RulesWindow* ShowOver(QWidget* over);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    explicit RulesWindow(QWidget* over);
};
