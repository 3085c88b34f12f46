#include "reviewpanel.h"

#include "accessibility.h"
#include "advicesource.h"
#include "flatbutton.h"
#include "fonts.h"
#include "keyboardmarks.h"
#include "layout.h"
#include "review.h"
#include "textlabel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Thrown through the review of a record once its step is cancelled.
struct Cancelled {};

constexpr QRect PanelGeometry{20, 72, 261, 297};
constexpr QRect BodyBox{16, 40, 229, 216};

// A thin bar in the game's colours: the accent on black, without arrows.
const char* const ScrollBarLook = R"(
QScrollBar:vertical { background: black; width: 7px; margin: 0 0 0 2px; }
QScrollBar::handle:vertical { background: rgb(0, 137, 216); min-height: 16px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: black; }
)";

QString Computing() {
    return QStringLiteral("Die Analyse wird berechnet …");
}

// The review of a record's text, in German; what could not be read is named. Throws
// Cancelled once `cancelled` says so, between two questions to the table.
QString ReviewOf(const QString& recordText, const Adviser& adviser,
                 const std::function<bool()>& cancelled) {
    const RecordReading reading = ReadRecord(recordText);
    if (!reading.HasHeader)
        return QStringLiteral("Der letzte Spielverlauf ist unlesbar: Es ist kein Verlauf "
                              "dieses Spiels.");
    const MoveTable moves = [&adviser, &cancelled](const SeatSituation& situation) {
        if (cancelled())
            throw Cancelled();
        return adviser.Moves(situation);
    };
    const RecordReview review = ReviewRecord(moves, reading.Record);
    // The points, from the game played through again; a record with a line that could not
    // be read cannot be, and the review names no points.
    std::optional<std::array<int, SeatCount + 1>> points;
    std::array<TScoreSheet, SeatCount + 1> sheets{};
    QString replayError;
    if (ReplayRecord(reading.Record, sheets, replayError)) {
        points.emplace();
        for (int p = 1; p <= SeatCount; ++p)
            (*points)[p] = sheets[p][Cell::Points];
    }
    QString text = ReviewText(reading.Record, review, points);
    if (!reading.Errors.isEmpty())
        text += reading.Errors.size() == 1
                    ? QStringLiteral("\n\nEine Zeile des Verlaufs war unlesbar.")
                    : QStringLiteral("\n\n%1 Zeilen des Verlaufs waren unlesbar.")
                          .arg(reading.Errors.size());
    return text;
}

} // namespace

ReviewPanel::ReviewPanel(RecordShelf* shelf, AdviceSource& source, QWidget* parent)
    : BevelPanel(BevelPanel::Bevel::LoweredOuter, parent)
    , shelf_(shelf)
    , source_(&source) {
    Accessibility::Install();
    Accessibility::SetRole(this, QAccessible::Pane, Accessibility::Use::Read);
    setObjectName(QStringLiteral("pnlReview"));
    setAccessibleName(QStringLiteral("Analyse"));
    setGeometry(PanelGeometry);
    const qreal ratio = devicePixelRatioF();
    QFont heading = Fonts::GameFont(13, true, ratio);
    heading.setUnderline(true);
    QLabel* title = TextLabel(this, QStringLiteral("lblReviewTitle"), QStringLiteral("Analyse"),
                              {0, 12}, Qt::white, heading);
    title->move((width() - title->width()) / 2, 12);

    // The body scrolls: a game has as many costly decisions as it has.
    scrReview = new QScrollArea(this);
    scrReview->setObjectName(QStringLiteral("scrReview"));
    scrReview->setGeometry(BodyBox);
    scrReview->setFrameShape(QFrame::NoFrame);
    scrReview->setWidgetResizable(true);
    scrReview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrReview->setFocusPolicy(Qt::NoFocus); // the start window hands it its keys
    scrReview->verticalScrollBar()->setStyleSheet(QLatin1String(ScrollBarLook));
    QPalette black = scrReview->palette();
    black.setColor(QPalette::Window, Qt::black);
    scrReview->setPalette(black);
    scrReview->viewport()->setAutoFillBackground(false);

    lblReview = new QLabel;
    lblReview->setObjectName(QStringLiteral("lblReview"));
    lblReview->setFont(font());
    lblReview->setTextFormat(Qt::PlainText);
    lblReview->setWordWrap(true);
    lblReview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = lblReview->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Window, Qt::black);
    lblReview->setPalette(palette);
    scrReview->setWidget(lblReview);

    auto* ok = new FlatButton(QStringLiteral("OK"), Layout::Accent,
                              FlatButton::Trigger::AnyReleaseInside, this);
    ok->setObjectName(QStringLiteral("sbtReviewOK"));
    ok->setGeometry(180, 260, 61, 21);
    connect(ok, &FlatButton::activated, this, &ReviewPanel::Close);

    connect(&worker_, &QFutureWatcherBase::finished, this, [this] {
        const QFuture<Answer> future = worker_.future();
        if (future.resultCount() == 0)
            return; // cancelled
        const Answer answer = future.result();
        if (answer.Step != awaited_)
            return; // a step that another one took the place of
        awaited_ = 0;
        const Done done = std::move(done_);
        done(answer);
    });
    // A review that waits for the table goes on once the table is ready.
    connect(source_, &AdviceSource::ready, this, [this] {
        if (!waitingForTable_)
            return;
        waitingForTable_ = false;
        Continue();
    });
    hide();
}

ReviewPanel::~ReviewPanel() {
    worker_.cancel();
    worker_.waitForFinished();
    for (QFuture<Answer>& cancelled : cancelled_)
        cancelled.waitForFinished();
}

QString ReviewPanel::Text() const {
    return lblReview->text();
}

void ReviewPanel::ShowText(const QString& text) {
    lblReview->setText(text);
    scrReview->verticalScrollBar()->setValue(0);
}

void ReviewPanel::Close() {
    hide();
    emit closed();
}

void ReviewPanel::Key(QKeyEvent* event) {
    QScrollBar* bar = scrReview->verticalScrollBar();
    const int line = lblReview->fontMetrics().lineSpacing();
    const bool repeat = KeyboardMarks::Instance().IsRepeat(event);
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!repeat)
            Close();
        break;
    case Qt::Key_Up:
        bar->setValue(bar->value() - line);
        break;
    case Qt::Key_Down:
        bar->setValue(bar->value() + line);
        break;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - bar->pageStep());
        break;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + bar->pageStep());
        break;
    case Qt::Key_Home:
        bar->setValue(bar->minimum());
        break;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        break;
    default:
        break; // nothing under the panel takes a key
    }
}

void ReviewPanel::Open() {
    waitingForTable_ = false;
    show();
    raise();
    recordText_.clear();
    ShowText(Computing());
    // The file is read on the worker too: a slow or stuck disk never holds the window.
    RunOnWorker(
        [shelf = shelf_](QPromise<Answer>&) {
            Answer read;
            if (!shelf)
                return read;
            if (const QString lost = shelf->LostRecord(); !lost.isEmpty()) {
                read.Note =
                    QStringLiteral("Das letzte Spiel konnte nicht aufgezeichnet werden:\n") + lost;
                return read;
            }
            read.Text = shelf->NewestRecord(read.Note);
            if (!read.Note.isEmpty())
                read.Note.prepend(QStringLiteral("Der letzte Spielverlauf ist unlesbar:\n"));
            return read;
        },
        [this](const Answer& read) { Read(read); });
}

void ReviewPanel::Read(const Answer& read) {
    if (!read.Note.isEmpty()) {
        ShowText(read.Note);
        return;
    }
    if (read.Text.isEmpty()) {
        ShowText(QStringLiteral("Noch kein Spiel aufgezeichnet: Nach dem ersten Spiel steht hier, "
                                "was jede Entscheidung gegen das beste Spiel gekostet hat."));
        return;
    }
    recordText_ = read.Text;
    Continue();
}

void ReviewPanel::RunOnWorker(Work work, Done done) {
    if (worker_.isRunning()) {
        worker_.cancel();
        cancelled_.push_back(worker_.future());
    }
    cancelled_.erase(std::remove_if(cancelled_.begin(), cancelled_.end(),
                                    [](const QFuture<Answer>& f) { return f.isFinished(); }),
                     cancelled_.end());
    const int step = ++steps_;
    awaited_ = step;
    done_ = std::move(done);
    // The shelf and the table outlive the worker (the destructor waits for it).
    worker_.setFuture(QtConcurrent::run([step, work = std::move(work)](QPromise<Answer>& promise) {
        Answer answer = work(promise);
        answer.Step = step;
        promise.addResult(answer);
    }));
}

void ReviewPanel::Continue() {
    const Adviser* adviser = source_->Request();
    if (!adviser) {
        if (source_->Failed()) {
            ShowText(QStringLiteral("Die Analyse ist nicht möglich: Für die Tabelle des besten "
                                    "Spiels fehlt der Speicher."));
            return;
        }
        const QString why = StoredTableUnusedText(source_->StoredTableFault());
        ShowText(why.isEmpty() ? Computing() : Computing() + QStringLiteral("\n\n") + why);
        waitingForTable_ = true;
        return;
    }
    // A stored table that fails under the review is left for the computed one, and the
    // review starts again once that is ready.
    RunOnWorker(
        [text = recordText_, adviser](QPromise<Answer>& promise) {
            Answer review;
            try {
                review.Text = ReviewOf(text, *adviser, [&promise] { return promise.isCanceled(); });
            } catch (const PerfectPlay::ReadFailure&) {
                review.Note = QStringLiteral("stored table left"); // the source knows why
            } catch (const Cancelled&) {
                // Nobody waits for this answer.
            }
            return review;
        },
        [this](const Answer& review) {
            if (review.Note.isEmpty())
                ShowText(review.Text);
            else
                Continue();
        });
}
