#pragma once

#include "history.h"

#include <QWidget>

#include <vector>

class HistoryChart;
class QKeyEvent;
class QLabel;
class QListWidget;

// A player's history, on a page in the game's look: a list of every person the records
// know, with its games and figures, and for the person selected two charts over its games,
// of the points and of the cost per decision. While the records are read it tells how far
// the reading has come; an empty history says so.
//
// The list is a QListWidget painted in the game's look: each row is an item that a screen
// reader finds and reads as a whole sentence, with the name whole, while the row shows the
// name cut to its column.
class HistoryView : public QWidget {
    Q_OBJECT

public:
    explicit HistoryView(QWidget* parent = nullptr);

    // Shows how far the reading has come, in place of the history. The host calls it once
    // the reading has taken longer than a moment, and at each progress after that.
    void SetProgress(int done, int total);
    // Shows a history. The person selected before stays selected (by name) while the
    // history still has it, else the first.
    void SetHistory(const History& history);
    // Shows a text in place of the history: why there is none.
    void SetMessage(const QString& text) { ShowMessage(text); }

    // A key handed on by the host. Up, Down, Home, End, Page Up and Page Down move the
    // selection and are taken (true); any other key is left to the host (false, and the
    // event ignored). While the list has not the focus, a screen reader is told the row
    // each move selects.
    bool Key(QKeyEvent* event);
    // Gives the list the keyboard's focus, so that a screen reader follows the selected
    // row; the list then takes the keys above itself, and leaves the others to its parents.
    void FocusList();

    // The selected row (a person, in the history's order), -1 for none.
    int Selected() const;
    // Selects a row; -1 or a row past the last selects nothing.
    void Select(int row);
    // A row's name as the list shows it: its blanks made visible, cut to the column's width.
    QString ShownName(int row) const;
    // What the page says in place of a list (the reading's progress, an empty history), or
    // empty while the list shows.
    QString Message() const;

    QSize sizeHint() const override;

signals:
    // Another person is selected (-1: none).
    void selected(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Lay();
    void ShowMessage(const QString& text);
    void ShowPerson(int row);
    int RowHeight() const;

    QFont font_;
    QFont bold_;
    std::vector<PersonHistory> persons_;
    QListWidget* lstHistory = nullptr;
    QLabel* lblHistoryMessage = nullptr;
    QLabel* lblHistoryPerson = nullptr;
    QLabel* lblHistoryUncounted = nullptr;
    QLabel* lblHistorySkipped = nullptr;
    HistoryChart* chtHistoryPoints = nullptr;
    HistoryChart* chtHistoryLoss = nullptr;
};
