/*
 * Shows reviewed decisions as rows of two text lines with the dice between them, scrolled by a bar
 * of its own. SetDecisions turns the analysis into finished texts in rows_, so painting needs
 * neither the analysis nor any wording. The bar's value is the scroll offset in pixels, shared by
 * painting, mouse and Select, and its range has to follow each change of the rows or the height.
 * Select is the one place that chooses a row: it scrolls, tells the screen reader and emits
 * selected.
 */
#include "decisionlist.h"

#include "accessibility.h"
#include "artwork.h"
#include "coursechart.h"
#include "fonts.h"
#include "layout.h"
#include "thinscrollbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int BarWidth = 7;
constexpr int PlaceX = 6;
constexpr int PlaceWidth = 118;
constexpr int DiceX = 130;
constexpr int DieGap = 3;
// Five dice of 30 px with four gaps of 3 end at 292; 12 px of air put the moves at 304.
constexpr int MovesX = DiceX + 5 * 30 + 4 * DieGap + 12;
constexpr int FiguresWidth = 96;

const QColor Selection(0, 45, 80);
const QColor Quiet(160, 160, 160);

} // namespace

DecisionList::DecisionList(QWidget* parent)
    : QWidget(parent) {
    Accessibility::SetRole(this, QAccessible::List, Accessibility::Use::Read);
    setObjectName(QStringLiteral("lstDecisions"));
    setAccessibleName(QStringLiteral("Entscheidungen"));
    setFont(Fonts::GameFont(11, false, devicePixelRatioF()));
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setObjectName(QStringLiteral("scbDecisions"));
    bar_->setStyleSheet(QLatin1String(ThinScrollBarLook));
    bar_->setFocusPolicy(Qt::NoFocus);
    // The bar holds the only scroll offset, so each change of it has to repaint the list.
    connect(bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    const qreal ratio = devicePixelRatioF();
    // Fills the places Artwork::DiePicture counts on: picture 8 is face 8 % 6 + 1 = 3, held, and
    // DiePicture(3, true) is 8 again.
    for (int picture = 0; picture < Artwork::DiePictureCount; ++picture)
        faces_.push_back(Artwork::DieFace(picture % 6 + 1, picture >= 6, ratio));
}

// The box is for a row whose top is 0; position counts from 1, so the third die starts at 130 + 2
// * 33 = 196.
QRect DecisionList::DieBox(int position) {
    return {DiceX + (position - 1) * (30 + DieGap), 4, 30, 30};
}

void DecisionList::SetDecisions(const GameAnalysis& analysis, const std::vector<int>& order) {
    rows_.clear();
    note_.clear();
    for (int index : order) {
        const ReviewedDecision& decision = analysis.Review.Decisions.at(std::size_t(index));
        const RecordedDecision& made = decision.Decision;
        Row row;
        // Keeps the index in the review, not the row: with the order 7, 2 the first row stands for
        // decision 7. An index outside the review makes the at() above throw.
        row.Decision = index;
        row.Seat = made.Seat;
        row.Place = DecisionPlace(made);
        row.Name = analysis.Record.Players[made.Seat].Name;
        row.Played = QStringLiteral("gespielt: ") + MoveWords(made.Move, made.Situation);
        row.Best = decision.Loss > 0
                       ? QStringLiteral("besser: ") + MoveWords(decision.Best, made.Situation)
                       : QStringLiteral("der beste Zug");
        row.Cost = decision.Loss > 0 ? QStringLiteral("−") + DecimalPoints(decision.Loss, 2)
                                     : DecimalPoints(0, 2);
        // Only sets the colours. A loss of 0.03 still names a better move and shows its cost, but
        // in grey.
        row.Costly = decision.Loss >= 0.05;
        row.Luck = LuckWords(decision);
        row.Words = DecisionWords(analysis, decision);
        for (int k = 1; k <= DiceCount; ++k)
            row.Dice[std::size_t(k)] = made.Situation.Dice[std::size_t(k)];
        // Only a move that holds dice and throws again has a hold to show; for other moves Held
        // keeps its initial value.
        if (made.Move.Action == TurnMove::Kind::HoldAndThrow)
            row.Held = made.Move.Hold.Positions;
        rows_.push_back(row);
    }
    // With no row selected, the Select(0) below counts as a move and emits selected, even if the
    // first row was selected before.
    selected_ = -1;
    UpdateScrollRange();
    bar_->setValue(0);
    if (rows_.empty())
        SetNote(QStringLiteral("In diesem Spiel hat keine Person entschieden."));
    else
        Select(0);
}

// Emits nothing: a listener to selected does not learn from it that the selection is gone.
void DecisionList::SetNote(const QString& note) {
    rows_.clear();
    selected_ = -1;
    note_ = note;
    UpdateScrollRange();
    setAccessibleDescription(note);
    update();
}

int DecisionList::SelectedDecision() const {
    return selected_ >= 0 ? rows_[std::size_t(selected_)].Decision : -1;
}

QString DecisionList::SelectedWords() const {
    return selected_ >= 0 ? rows_[std::size_t(selected_)].Words : QString();
}

// Counts whole rows only, but at least one, so a page step still moves in a list lower than a row.
int DecisionList::PageRows() const {
    return std::max(1, height() / RowHeight);
}

void DecisionList::Select(int row) {
    if (rows_.empty())
        return;
    // Rows outside the list go to the nearest end, so a caller may step past the first or last row
    // unchecked.
    row = std::clamp(row, 0, int(rows_.size()) - 1);
    const bool moved = row != selected_;
    selected_ = row;
    // Scrolls only as far as needed: a row above the view goes to its top edge, one below to its
    // bottom edge, and a row fully in view leaves the offset alone.
    const int top = row * RowHeight;
    if (top < bar_->value())
        bar_->setValue(top);
    else if (top + RowHeight > bar_->value() + height())
        bar_->setValue(top + RowHeight - height());
    // The row's words are the list's description, and its name says which row: a screen
    // reader hears the change.
    setAccessibleDescription(SelectedWords());
    // The words are filled in last, so a percent sign with a digit in them is not taken for a
    // place by a later arg.
    Accessibility::SetName(this, QStringLiteral("Entscheidungen, %1 von %2: %3")
                                     .arg(row + 1)
                                     .arg(rows_.size())
                                     .arg(SelectedWords()));
    update();
    // Choosing the same row again stays silent. The signal comes last, so a slot that asks for
    // SelectedWords already gets the new row.
    if (moved)
        emit selected(rows_[std::size_t(row)].Seat, rows_[std::size_t(row)].Decision);
}

void DecisionList::UpdateScrollRange() {
    const int total = int(rows_.size()) * RowHeight;
    // With 500 px of rows in a height of 200 the offset runs from 0 to 300. setRange also pulls an
    // offset beyond the new end back into it.
    bar_->setRange(0, std::max(0, total - height()));
    bar_->setPageStep(height());
    bar_->setSingleStep(RowHeight);
    bar_->setVisible(total > height());
}

void DecisionList::resizeEvent(QResizeEvent*) {
    bar_->setGeometry(width() - BarWidth, 0, BarWidth, height());
    UpdateScrollRange();
}

void DecisionList::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || rows_.empty())
        return;
    // Adding the offset turns the place in the view into one in the whole list; a press below the
    // last row selects nothing.
    const int row = (int(event->position().y()) + bar_->value()) / RowHeight;
    if (row < int(rows_.size()))
        Select(row);
}

void DecisionList::wheelEvent(QWheelEvent* event) {
    event->accept();
    // One notch of the wheel is 120 units and moves one row; the bar itself stops at the ends.
    bar_->setValue(bar_->value() - event->angleDelta().y() / 120 * RowHeight);
}

void DecisionList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QFontMetrics metrics(font());
    const int right = width() - BarWidth - 4;
    if (rows_.empty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(PlaceX, 4, -PlaceX, -4), Qt::AlignLeft | Qt::TextWordWrap,
                         note_);
        return;
    }
    // The first row may be cut at the top: its top is then negative, and painting goes on until a
    // row starts below the view.
    const int first = bar_->value() / RowHeight;
    const int line = metrics.height() + 2;
    for (int i = first; i < int(rows_.size()); ++i) {
        const int top = i * RowHeight - bar_->value();
        if (top >= height())
            break;
        const Row& row = rows_[std::size_t(i)];
        // Ends short of the bar's strip, which stays free even while the bar is hidden.
        const QRect box(0, top, right + 2, RowHeight);
        if (i == selected_) {
            painter.fillRect(box, Selection);
            painter.setPen(Layout::Accent);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
        const int text1 = top + 4;
        const int text2 = top + 4 + line;
        const auto write = [&](int x, int y, int room, const QString& text, QColor colour) {
            painter.setPen(colour);
            painter.drawText(QRect(x, y, room, line), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(text, Qt::ElideRight, room));
        };
        write(PlaceX, text1, PlaceWidth, row.Place, Qt::white);
        write(PlaceX, text2, PlaceWidth, row.Name, CourseChart::SeatColour(row.Seat));
        for (int k = 1; k <= DiceCount; ++k) {
            const int face = row.Dice[std::size_t(k)];
            // A value outside 1 to 6 has no picture and would give a wrong or invalid place in
            // faces_, so its box stays empty.
            if (face < 1 || face > 6)
                continue;
            // Bit k stands for position k and bit 0 is not read: a Held of 10 (bits 1 and 3) shows
            // the first and third dice in red.
            const bool held = (row.Held >> k) & 1u;
            painter.drawPixmap(DieBox(k).topLeft() + QPoint(0, top),
                               faces_[std::size_t(Artwork::DiePicture(face, held))]);
        }
        // The moves get what the fixed columns leave: at a width of 600, right is 589 and 589 - 96
        // - 304 - 8 = 181 px remain, to which longer texts are cut.
        const int movesRoom = right - FiguresWidth - MovesX - 8;
        write(MovesX, text1, movesRoom, row.Played, Qt::white);
        write(MovesX, text2, movesRoom, row.Best, row.Costly ? Layout::Accent : Quiet);
        const int figuresX = right - FiguresWidth;
        write(figuresX, text1, FiguresWidth, row.Cost, row.Costly ? Qt::white : Quiet);
        write(figuresX, text2, FiguresWidth, row.Luck, Quiet);
    }
}
