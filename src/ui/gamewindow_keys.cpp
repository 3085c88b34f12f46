#include "gamewindow.h"

#include "advicetip.h"
#include "flatbutton.h"
#include "game.h"
#include "keyboardmarks.h"
#include "layout.h"
#include "ruleswindow.h"
#include "wording.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolTip>

// The keys of the table: Space throws, 1 to 5 hold, Up and Down select a cell a click
// would write, Return writes it, Escape asks to end, "?" shows the best move. They act only
// in a person's own turn, once for a key held down, and never for a key pressed before
// the turn began.

void TfrmGame::SetSelection(int category) {
    // The cell that was selected writes in white again.
    if (selectedCell_) {
        QPalette palette = selectedCell_->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        selectedCell_->setPalette(palette);
        selectedCell_ = nullptr;
    }
    selected_ = category;
    if (category == 0) {
        selectionMark_->Place({});
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        return;
    }
    QLabel* cell = cells[game_.CurrPlayer()][CellOfCategory(category)];
    // A white cap on the cell's box, its frame round the box in the dark strips between the
    // boxes; the cell lies on it, in black.
    selectionMark_->Place(QRect(cell->pos() + Layout::CellBoxOffset - QPoint(1, 1),
                                Layout::CellBoxSize + QSize(2, 2)));
    selectionMark_->stackUnder(cell);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    cell->setPalette(palette);
    selectedCell_ = cell;
    // The focus follows, for a screen reader.
    cell->setFocus(Qt::OtherFocusReason);
}

void TfrmGame::MoveSelection(int step) {
    const int seat = game_.CurrPlayer();
    int category = selected_;
    for (int tries = 0; tries < CategoryCount; ++tries) {
        if (category == 0)
            category = step > 0 ? 1 : CategoryCount;
        else
            category = (category - 1 + step + CategoryCount) % CategoryCount + 1;
        if (ClickWouldWrite(seat, category)) {
            SetSelection(category);
            return;
        }
    }
}

void TfrmGame::ShowSelectionTip() {
    if (selected_ == 0)
        return;
    QLabel* cell = cells[game_.CurrPlayer()][CellOfCategory(selected_)];
    // Named by its category: the tip stands away from the row's caption.
    const QString preview = PreviewText(game_.CurrPlayer(), selected_);
    const QString text = preview.isEmpty()
                             ? preview
                             : NamedPreviewWords(selected_, game_.CategoryValue(selected_),
                                                 ClickKeepsFifty(selected_));
    QToolTip::showText(cell->mapToGlobal(QPoint(cell->width() / 2, cell->height())), text, cell);
}

void TfrmGame::keyPressEvent(QKeyEvent* event) {
    // Keys out of turn are dropped, as clicks are.
    if (!PersonsTurn() || KeyboardMarks::Instance().Serial(event) <= turnFromKey_) {
        event->accept();
        return;
    }
    const int key = event->key();
    const bool moves = key == Qt::Key_Up || key == Qt::Key_Down;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool digit = key >= Qt::Key_1 && key <= Qt::Key_5;
    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        event->accept();
        if (!KeyboardMarks::Instance().IsRepeat(event))
            RulesWindow::ShowOver(this);
        return;
    }
    const bool known = moves || digit || key == Qt::Key_Space || key == Qt::Key_Return ||
                       key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Question;
    if (!known || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A key held down moves the selection on, but acts only once.
    if (KeyboardMarks::Instance().IsRepeat(event) && !moves)
        return;
    KeyboardMarks::Instance().Show();
    if (key == Qt::Key_Question) {
        questionDown_ = true;
        questionScanCode_ = event->nativeScanCode();
    }
    const QKeyEvent* outer = std::exchange(keyInHand_, event);
    if (moves) {
        MoveSelection(key == Qt::Key_Down ? 1 : -1);
    } else if (digit) {
        imgDClick(key - Qt::Key_0);
    } else if (key == Qt::Key_Space) {
        if (sbtDice->isVisible())
            sbtDiceClick();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (selected_ != 0)
            scoreCellClick(game_.CurrPlayer(), selected_);
    } else if (key == Qt::Key_Escape) {
        if (sbtEnd->isVisible())
            sbtEndClick();
    }
    keyInHand_ = outer;
}

void TfrmGame::keyReleaseEvent(QKeyEvent* event) {
    // A tooltip goes with any key's press and release, so the keys' tooltips come up once
    // the key is released.
    const int key = event->key();
    // People often let go of Shift before the "?" key, whose release then reads "/".
    const bool question =
        questionDown_ && (key == Qt::Key_Question ||
                          (questionScanCode_ != 0 && event->nativeScanCode() == questionScanCode_));
    if (question && !event->isAutoRepeat())
        questionDown_ = false;
    if (event->isAutoRepeat() || !PersonsTurn() || !KeyboardMarks::Instance().Shown()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        ShowSelectionTip();
    else if (question)
        adviceTip_->ShowAt(mapToGlobal(
            selected_ != 0
                ? cells[game_.CurrPlayer()][CellOfCategory(selected_)]->geometry().center()
                : Layout::TrayPos + QPoint(110, 10)));
    else
        QWidget::keyReleaseEvent(event);
}
