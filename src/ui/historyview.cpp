/*
 * Shows persons and their figures in a list, and the selected one's games in two charts.
 * SetHistory fills persons_ and the list in the same order, so a row of the list is also an index
 * into persons_. ShowPerson then feeds the charts and calls Lay, which cuts the texts to the room
 * there is. While progress is told, or when there is nobody to show, a message takes the place of
 * list and charts. The row painter and the captions both take their places from ColumnsOf, which
 * keeps them in line.
 */
#include "historyview.h"

#include "accessibility.h"
#include "fonts.h"
#include "historychart.h"
#include "historywords.h"
#include "layout.h"
#include "textlabel.h"
#include "thinscrollbar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <array>
#include <functional>

namespace {

constexpr int Margin = 8;
constexpr int Gap = 14;       // between two columns
constexpr int RowPadding = 3; // left of the name and right of the last column
constexpr int ListRows = 6;   // rows the list shows at once
// The running means a chart is given at most: beyond them the line and the band are drawn
// between samples, which the eye cannot tell from every game's.
constexpr int MostMeans = 500;

const QColor CaptionColour = Layout::Accent;
const QColor NoteColour{200, 200, 200};

// The order from left to right. It also indexes Captions and the column spans and is added to
// ColumnRole, so a new column needs its entry in each of them. The name must stay first, as
// ColumnsOf stops its loop there.
enum Column {
    NameColumn,
    GamesColumnIndex,
    PointsColumnIndex,
    BestColumnIndex,
    LossColumnIndex,
    LuckColumnIndex,
    ColumnCount
};

// The item data of a column's text.
constexpr int ColumnRole = Qt::UserRole + 1;

const char* const Captions[ColumnCount] = {"Name", "Spiele", "Punkte", "Bestes", "Kosten", "Glück"};

// A column's place, counted from the left edge of its row.
struct Span {
    int left = 0;
    int width = 0;
};

// Where the columns lie in a row `width` wide: the figures as wide as their widest texts,
// the name what is left.
std::array<Span, ColumnCount> ColumnsOf(int width, const QFontMetrics& metrics) {
    // In the order of Column; the name has no sample because it takes what is left. Figures are
    // set flush right, so one wider than its sample runs out to the left, into the gap.
    const char* const widest[ColumnCount] = {"",       "999 + 99 abgebr.", "999,9 ± 99,9",
                                             "Bestes", "99,99 ± 9,99",     "−99,9"};
    std::array<Span, ColumnCount> columns;
    int right = width - RowPadding;
    // From the right edge leftwards: in a row 500 wide, a last column 40 wide lies from 457 to
    // 497, and the one before it ends at 443.
    for (int c = ColumnCount - 1; c > NameColumn; --c) {
        const int w = std::max(metrics.horizontalAdvance(QString::fromUtf8(widest[c])),
                               metrics.horizontalAdvance(QString::fromUtf8(Captions[c])));
        columns[size_t(c)] = {right - w, w};
        right -= w + Gap;
    }
    columns[NameColumn] = {RowPadding, std::max(0, right - RowPadding)};
    return columns;
}

QString ElidedName(const QString& name, int width, const QFontMetrics& metrics) {
    // The blanks are replaced before the cut, so that the width measured is that of the text
    // drawn.
    return metrics.elidedText(VisibleBlanks(name), Qt::ElideRight, width);
}

PersonFigures FiguresOf(const PersonHistory& person) {
    PersonFigures figures;
    figures.Name = person.Name;
    figures.Games = person.Count();
    figures.Abandoned = person.Abandoned;
    figures.Unfinished = person.Unfinished;
    // Without a counted game there is nothing to take a mean or a best of, so these fields stay as
    // PersonFigures sets them up.
    if (figures.Games > 0) {
        figures.MeanPoints = person.MeanPoints();
        figures.PointsError = person.PointsError();
        figures.Best = person.Best();
        figures.MeanLoss = person.MeanLossPerDecision();
        figures.LossError = person.LossPerDecisionError();
        figures.MeanLuck = person.MeanLuck();
    }
    return figures;
}

// The running means of both charts, as the history defines its figures: the figures of the
// person's first k games, for every k or for evenly spread samples of them.
void RunningMeans(const PersonHistory& person, std::vector<HistoryChart::Running>& points,
                  std::vector<HistoryChart::Running>& loss) {
    const int games = person.Count();
    // Rounded up, so that up to 500 games give a stride of 1, 501 to 1000 a stride of 2, and 1001
    // a stride of 3.
    const int stride = std::max(1, (games + MostMeans - 1) / MostMeans);
    // Grows by one game at a time, so that each running figure comes from the same PersonHistory
    // methods as the figures in the list, and the last entry agrees with them.
    PersonHistory first;
    first.Name = person.Name;
    first.Games.reserve(size_t(games));
    for (int k = 1; k <= games; ++k) {
        first.Games.push_back(person.Games[size_t(k - 1)]);
        // The first and the last game are kept whatever the stride, since the chart wants its
        // means to reach from game 1 to the end. 1200 games have a stride of 3 and give 1, 3, 6
        // and so on to 1200.
        if (k % stride != 0 && k != 1 && k != games)
            continue;
        points.push_back({k, first.MeanPoints(), first.PointsError()});
        loss.push_back({k, first.MeanLossPerDecision(), first.LossPerDecisionError()});
    }
}

// The list's rows in the game's look: the name and the figures in their columns, the
// selected row on the accent.
class RowPainter : public QStyledItemDelegate {
public:
    RowPainter(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , height_(height) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its other rows with the same painter, so font and pen are put back at
        // the end.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? Layout::Accent : QColor(Qt::black));
        painter->setFont(option.font);
        painter->setPen(Qt::white);
        const Fonts::Line line = Fonts::LineOf(option.font);
        const int baseline =
            option.rect.top() + (option.rect.height() - line.height) / 2 + line.ascent;
        const std::array<Span, ColumnCount> columns =
            ColumnsOf(option.rect.width(), option.fontMetrics);
        for (int c = 0; c < ColumnCount; ++c) {
            const Span span = columns[size_t(c)];
            // SetHistory stores the texts under these same roles, one for each column.
            QString text = index.data(ColumnRole + c).toString();
            int x = option.rect.left() + span.left;
            // The name starts at the left of its column and is cut to fit; a figure is moved right
            // until it ends at its column's edge.
            if (c == NameColumn)
                text = ElidedName(text, span.width, option.fontMetrics);
            else
                x += span.width - option.fontMetrics.horizontalAdvance(text);
            painter->drawText(x, baseline, text);
        }
        painter->restore();
    }

    // As narrow as can be: the list lays each row out as wide as its viewport.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, height_};
    }

private:
    int height_;
};

// The list hands its keys to the page, so that the host's keys and the list's own act alike.
class PersonList : public QListWidget {
public:
    PersonList(std::function<bool(QKeyEvent*)> keys, QWidget* parent)
        : QListWidget(parent)
        , keys_(std::move(keys)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // QListWidget's own key handling is not called at all, its search by typing included. A
        // key that is refused is ignored, so that Qt offers it to the parent.
        if (!keys_(event))
            event->ignore();
    }

private:
    std::function<bool(QKeyEvent*)> keys_;
};

} // namespace

HistoryView::HistoryView(QWidget* parent)
    : QWidget(parent) {
    Accessibility::Install();
    Accessibility::SetRole(this, QAccessible::Pane, Accessibility::Use::Read);
    setObjectName(QStringLiteral("pnlHistory"));
    setAccessibleName(QStringLiteral("Verlauf"));
    const qreal ratio = devicePixelRatioF();
    font_ = Fonts::GameFont(11, false, ratio);
    bold_ = Fonts::GameFont(11, true, ratio);
    setFont(font_);
    // Makes Qt fill the page with the Window colour set below; otherwise the parent's background
    // would show between the parts.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    black.setColor(QPalette::Highlight, Layout::Accent);
    black.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(black);

    lstHistory = new PersonList([this](QKeyEvent* event) { return Key(event); }, this);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->setAccessibleName(QStringLiteral("Spieler"));
    lstHistory->setFont(font_);
    lstHistory->setPalette(black);
    lstHistory->setFrameShape(QFrame::NoFrame);
    lstHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    lstHistory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstHistory->verticalScrollBar()->setStyleSheet(QLatin1String(ThinScrollBarLook));
    // Holds because RowPainter gives every row the same height.
    lstHistory->setUniformItemSizes(true);
    // RowHeight measures font_, which therefore has to be set by now.
    lstHistory->setItemDelegate(new RowPainter(RowHeight(), lstHistory));
    lstHistory->viewport()->setAutoFillBackground(true);
    connect(lstHistory, &QListWidget::currentRowChanged, this, [this](int row) {
        // The page shows the new person before anyone listening to selected() hears of it.
        ShowPerson(row);
        // A screen reader follows the list's focus; where the host keeps the focus and hands
        // on the keys, the row is told.
        if (row >= 0 && !lstHistory->hasFocus())
            Accessibility::Announce(this,
                                    lstHistory->item(row)->data(Qt::AccessibleTextRole).toString());
        emit selected(row);
    });

    // Only a starting place; Lay gives the labels their real ones.
    const QPoint nowhere(Margin, Margin);
    lblHistoryMessage =
        TextLabel(this, QStringLiteral("lblHistoryMessage"), QString(), nowhere, Qt::white, font_);
    lblHistoryMessage->setWordWrap(true);
    lblHistoryMessage->setAlignment(Qt::AlignCenter);
    lblHistoryMessage->setContentsMargins(0, 0, 0, 0);
    lblHistoryPerson =
        TextLabel(this, QStringLiteral("lblHistoryPerson"), QString(), nowhere, Qt::white, bold_);
    lblHistoryUncounted = TextLabel(this, QStringLiteral("lblHistoryUncounted"), QString(), nowhere,
                                    NoteColour, font_);
    lblHistorySkipped =
        TextLabel(this, QStringLiteral("lblHistorySkipped"), QString(), nowhere, NoteColour, font_);

    chtHistoryPoints = new HistoryChart(this);
    chtHistoryPoints->setObjectName(QStringLiteral("chtHistoryPoints"));
    chtHistoryLoss = new HistoryChart(this);
    chtHistoryLoss->setObjectName(QStringLiteral("chtHistoryLoss"));

    // Lay touches every child, so all of them must exist by here. It is called directly because a
    // widget not yet shown gets its resize event only on showing.
    resize(sizeHint());
    Lay();
    // Puts the page into its empty state, with the message in view and list and charts hidden.
    SetHistory(History());
}

QSize HistoryView::sizeHint() const {
    return {560, 440};
}

int HistoryView::RowHeight() const {
    return Fonts::LineOf(font_).height + 2;
}

void HistoryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Lay();
}

void HistoryView::Lay() {
    const int line = Fonts::LineOf(font_).height;
    const int inner = width() - 2 * Margin;
    lblHistoryMessage->setGeometry(Margin, Margin, inner, height() - 2 * Margin - line - 4);
    lblHistorySkipped->setGeometry(Margin, height() - Margin - line, inner, line);

    // Leaves one line above the list for the captions, which paintEvent draws on the page itself.
    const int listTop = Margin + line + 2;
    lstHistory->setGeometry(Margin, listTop, inner, ListRows * RowHeight());
    const int titleTop = lstHistory->geometry().bottom() + 1 + 8;
    lblHistoryPerson->move(Margin + RowPadding, titleTop);
    // The title's name is cut to half the width; the note of uncounted games follows it.
    if (const int row = Selected(); row >= 0) {
        const QString name = persons_[size_t(row)].Name;
        // Cut anew from the full name each time, so that a wider page brings back what a narrow
        // one had cut off.
        lblHistoryPerson->setText(
            QFontMetrics(bold_).elidedText(VisibleBlanks(name), Qt::ElideRight, inner / 2));
    }
    lblHistoryPerson->adjustSize();
    // The note starts where the title ends, so the title must have its text and its size first.
    const int noteLeft = lblHistoryPerson->geometry().right() + 1 + Gap;
    const int noteWidth = std::max(0, width() - Margin - noteLeft);
    // The accessible name holds the whole note, as ShowPerson put it there; the visible text is
    // only a copy cut to the room left.
    lblHistoryUncounted->setText(QFontMetrics(font_).elidedText(
        lblHistoryUncounted->accessibleName(), Qt::ElideRight, noteWidth));
    lblHistoryUncounted->move(noteLeft, titleTop);
    lblHistoryUncounted->resize(noteWidth, lblHistoryUncounted->sizeHint().height());

    const int chartsTop = titleTop + line + 6;
    const int chartsBottom = lblHistorySkipped->y() - 6;
    // The charts share the height between title and bottom line, less 10 pixels between them, but
    // neither gets less than 60.
    const int chartHeight = std::max(60, (chartsBottom - chartsTop - 10) / 2);
    chtHistoryPoints->setGeometry(Margin + RowPadding, chartsTop, inner - RowPadding, chartHeight);
    chtHistoryLoss->setGeometry(Margin + RowPadding, chartsTop + chartHeight + 10,
                                inner - RowPadding, chartHeight);
    update();
}

void HistoryView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The captions belong to the list and go when a message hides it.
    if (!lstHistory->isVisible())
        return;
    // The columns' captions, over the list's columns.
    QPainter painter(this);
    painter.setFont(bold_);
    painter.setPen(CaptionColour);
    const QFontMetrics metrics(font_);
    const QFontMetrics boldMetrics(bold_);
    // Measured with the plain font and the viewport's width, as the rows are, so that a scroll bar
    // moves captions and figures alike. The bold metrics serve only to end each caption at its
    // column's right edge.
    const std::array<Span, ColumnCount> columns =
        ColumnsOf(lstHistory->viewport()->width(), metrics);
    const int baseline = Margin + Fonts::LineOf(font_).ascent;
    for (int c = 0; c < ColumnCount; ++c) {
        const QString caption = QString::fromUtf8(Captions[c]);
        const Span span = columns[size_t(c)];
        int x = lstHistory->x() + span.left;
        if (c != NameColumn)
            x += span.width - boldMetrics.horizontalAdvance(caption);
        painter.drawText(x, baseline, caption);
    }
}

void HistoryView::ShowMessage(const QString& text) {
    lblHistoryMessage->setText(text);
    lblHistoryMessage->show();
    for (QWidget* part :
         {static_cast<QWidget*>(lstHistory), static_cast<QWidget*>(lblHistoryPerson),
          static_cast<QWidget*>(lblHistoryUncounted), static_cast<QWidget*>(chtHistoryPoints),
          static_cast<QWidget*>(chtHistoryLoss)})
        part->hide();
    update();
}

void HistoryView::SetProgress(int done, int total) {
    // The count of skipped records belongs to the previous history; SetHistory sets it again.
    // persons_ and the list's rows are only hidden, so the selection can still be found then.
    lblHistorySkipped->clear();
    ShowMessage(HistoryProgressWords(done, total));
}

void HistoryView::SetHistory(const History& history) {
    // The name has to be taken before the list is cleared and persons_ replaced, as both are
    // needed to find it.
    const int before = Selected();
    const QString selectedName = before >= 0 ? persons_[size_t(before)].Name : QString();
    {
        // Otherwise clearing would report a lost selection while persons_ still holds the old
        // history.
        const QSignalBlocker quiet(lstHistory);
        lstHistory->clear();
    }
    persons_ = history.Persons;
    lblHistorySkipped->setText(SkippedRecordsWords(history.Skipped));
    if (persons_.empty()) {
        ShowMessage(EmptyHistoryWords());
        emit selected(-1);
        return;
    }
    lblHistoryMessage->hide();
    lblHistoryMessage->clear();
    // The first row is selected unless the person selected before is found again by name, perhaps
    // in another row.
    int keep = 0;
    for (size_t i = 0; i < persons_.size(); ++i) {
        const PersonFigures figures = FiguresOf(persons_[i]);
        auto* item = new QListWidgetItem;
        item->setData(Qt::DisplayRole, figures.Name);
        // The row as a sentence; the constructor's handler announces it when the list lacks the
        // focus.
        item->setData(Qt::AccessibleTextRole, PersonRowWords(figures));
        item->setData(ColumnRole + NameColumn, figures.Name);
        item->setData(ColumnRole + GamesColumnIndex, GamesColumn(figures));
        item->setData(ColumnRole + PointsColumnIndex, PointsColumn(figures));
        item->setData(ColumnRole + BestColumnIndex, BestColumn(figures));
        item->setData(ColumnRole + LossColumnIndex, LossColumn(figures));
        item->setData(ColumnRole + LuckColumnIndex, LuckColumn(figures));
        lstHistory->addItem(item);
        if (figures.Name == selectedName)
            keep = int(i);
    }
    for (QWidget* part :
         {static_cast<QWidget*>(lstHistory), static_cast<QWidget*>(lblHistoryPerson),
          static_cast<QWidget*>(lblHistoryUncounted), static_cast<QWidget*>(chtHistoryPoints),
          static_cast<QWidget*>(chtHistoryLoss)})
        part->show();
    {
        // The same row of another list is another person all the same.
        const QSignalBlocker quiet(lstHistory);
        lstHistory->setCurrentRow(keep);
    }
    // The handler of currentRowChanged was kept quiet, so showing the person and telling listeners
    // is done here, without an announcement.
    ShowPerson(keep);
    emit selected(keep);
}

int HistoryView::Selected() const {
    // -1 stands for no selection, whether there are no persons or no current row; callers test for
    // it before they index persons_.
    return persons_.empty() ? -1 : lstHistory->currentRow();
}

void HistoryView::Select(int row) {
    // A row outside the list takes the selection away. The charts follow through
    // currentRowChanged, which is not sent when the row is already the current one.
    if (row < 0 || row >= lstHistory->count()) {
        lstHistory->setCurrentRow(-1);
        return;
    }
    lstHistory->setCurrentRow(row);
    lstHistory->scrollToItem(lstHistory->item(row));
}

QString HistoryView::ShownName(int row) const {
    if (row < 0 || row >= int(persons_.size()))
        return QString();
    const QFontMetrics metrics(font_);
    const Span name = ColumnsOf(lstHistory->viewport()->width(), metrics)[NameColumn];
    return ElidedName(persons_[size_t(row)].Name, name.width, metrics);
}

QString HistoryView::Message() const {
    // Asks whether the label is shown within this page, so the answer is right even while the page
    // itself is hidden.
    return lblHistoryMessage->isVisibleTo(this) ? lblHistoryMessage->text() : QString();
}

bool HistoryView::Key(QKeyEvent* event) {
    const int count = lstHistory->count();
    const int row = lstHistory->currentRow();
    // One row less than fits, so that a row of the old page stays in view: six rows give a step of
    // 5. Never below 1, or the page keys would do nothing in a very low list.
    const int page = std::max(1, lstHistory->viewport()->height() / RowHeight() - 1);
    int next = row;
    switch (event->key()) {
    case Qt::Key_Up:
        next = row - 1;
        break;
    case Qt::Key_Down:
        next = row + 1;
        break;
    case Qt::Key_PageUp:
        next = row - page;
        break;
    case Qt::Key_PageDown:
        next = row + page;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = count - 1;
        break;
    default:
        event->ignore();
        return false;
    }
    event->accept();
    // Steps stop at the ends: with 10 rows, five down from row 7 would be 12 and becomes 9. With
    // no current row, which is -1, Down leads to row 0. In an empty list the key is still taken,
    // but nothing moves.
    if (count > 0)
        Select(std::clamp(next, 0, count - 1));
    return true;
}

void HistoryView::FocusList() {
    lstHistory->setFocus(Qt::OtherFocusReason);
}

void HistoryView::ShowPerson(int row) {
    if (row < 0 || row >= int(persons_.size())) {
        lblHistoryPerson->clear();
        lblHistoryUncounted->setAccessibleName(QString());
        chtHistoryPoints->SetSeries({});
        chtHistoryLoss->SetSeries({});
        return;
    }
    const PersonHistory& person = persons_[size_t(row)];
    const PersonFigures figures = FiguresOf(person);
    lblHistoryPerson->setAccessibleName(person.Name);
    // Only the accessible names are set here; the visible title and note are made by Lay at the
    // end, which reads this one.
    lblHistoryUncounted->setAccessibleName(UncountedWords(figures));

    HistoryChart::Series points;
    points.Title = QStringLiteral("Punkte je Spiel");
    points.Unit = QStringLiteral("Punkte");
    points.Decimals = 0;
    HistoryChart::Series loss;
    loss.Title = QStringLiteral("Kosten je Entscheidung, in jedem Spiel");
    loss.Unit = QStringLiteral("Punkte je Entscheidung");
    loss.Decimals = 2;
    // Both charts get one value per game in the same order, so that game k is the same game in
    // each and fits the running means counted from 1.
    for (const PersonGame& game : person.Games) {
        points.Values.push_back(game.Points);
        loss.Values.push_back(game.MeanLoss());
    }
    RunningMeans(person, points.Means, loss.Means);
    if (figures.Games > 0) {
        points.Words = PointsMeanWords(figures.Games, figures.MeanPoints, figures.PointsError);
        loss.Words = LossMeanWords(figures.Games, figures.MeanLoss, figures.LossError);
    } else {
        // Said once, under the points; the loss chart is left with its title.
        points.Words = QStringLiteral("Kein beendetes Spiel");
    }
    chtHistoryPoints->SetSeries(std::move(points));
    chtHistoryLoss->SetSeries(std::move(loss));
    // Needed for each new person, since the length of the name decides where the note begins and
    // how much of it fits.
    Lay();
}
