#include "reviewpanel.h"

#include "accessibility.h"
#include "advicesource.h"
#include "flatbutton.h"
#include "fonts.h"
#include "layout.h"
#include "review.h"
#include "textlabel.h"

#include <QLabel>

namespace {

constexpr QRect PanelGeometry{20, 72, 261, 297};
constexpr QRect BodyBox{16, 40, 229, 216};
// Lines of the body: the panel's room under the heading, at the font's line pitch.
constexpr int BodyLines = 16;

QString Computing() {
    return QStringLiteral("Die Analyse wird berechnet …");
}

// The review of a record's text, in German; what could not be read is named.
QString ReviewOf(const QString& recordText, const Adviser& adviser) {
    const RecordReading reading = ReadRecord(recordText);
    if (!reading.HasHeader)
        return QStringLiteral("Der letzte Spielverlauf ist unlesbar: Es ist kein Verlauf "
                              "dieses Spiels.");
    const MoveTable moves = [&adviser](const SeatSituation& situation) {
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
    QString text =
        ReviewText(reading.Record, review, points, BodyLines - (reading.Errors.isEmpty() ? 0 : 2));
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

    lblReview = new QLabel(this);
    lblReview->setObjectName(QStringLiteral("lblReview"));
    lblReview->setGeometry(BodyBox);
    lblReview->setFont(font());
    lblReview->setTextFormat(Qt::PlainText);
    lblReview->setWordWrap(true);
    lblReview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = lblReview->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    lblReview->setPalette(palette);

    auto* ok = new FlatButton(QStringLiteral("OK"), Layout::Accent,
                              FlatButton::Trigger::AnyReleaseInside, this);
    ok->setObjectName(QStringLiteral("sbtReviewOK"));
    ok->setGeometry(180, 260, 61, 21);
    connect(ok, &FlatButton::activated, this, &QWidget::hide);

    tableWait_.setInterval(100);
    tableWait_.setSingleShot(true);
    connect(&tableWait_, &QTimer::timeout, this, &ReviewPanel::Continue);
    hide();
}

ReviewPanel::~ReviewPanel() {
    if (worker_.joinable())
        worker_.join();
}

QString ReviewPanel::Text() const {
    return lblReview->text();
}

void ReviewPanel::Show(const QString& text) {
    lblReview->setText(text);
}

void ReviewPanel::Open() {
    ++generation_;
    tableWait_.stop();
    show();
    raise();
    recordText_.clear();
    Show(Computing());
    // The file is read on the worker too: a slow or stuck disk never holds the window.
    RunOnWorker(
        [shelf = shelf_](QString& reason) {
            if (!shelf)
                return QString();
            if (const QString lost = shelf->LostRecord(); !lost.isEmpty()) {
                reason =
                    QStringLiteral("Das letzte Spiel konnte nicht aufgezeichnet werden:\n") + lost;
                return QString();
            }
            const QString text = shelf->NewestRecord(reason);
            if (!reason.isEmpty())
                reason.prepend(QStringLiteral("Der letzte Spielverlauf ist unlesbar:\n"));
            return text;
        },
        [this](const QString& text, const QString& reason) { Read(text, reason); });
}

void ReviewPanel::Read(const QString& text, const QString& reason) {
    if (!reason.isEmpty()) {
        Show(reason);
        return;
    }
    if (text.isEmpty()) {
        Show(QStringLiteral("Noch kein Spiel aufgezeichnet: Nach dem ersten Spiel steht hier, "
                            "was jede Entscheidung gegen das beste Spiel gekostet hat."));
        return;
    }
    recordText_ = text;
    Continue();
}

void ReviewPanel::RunOnWorker(std::function<QString(QString&)> work,
                              std::function<void(const QString&, const QString&)> done) {
    if (worker_.joinable())
        worker_.join(); // an earlier step, long done or nearly so
    const int generation = generation_;
    QPointer<ReviewPanel> self(this);
    worker_ = std::thread([this, self, generation, work = std::move(work), done = std::move(done)] {
        QString note;
        const QString result = work(note);
        // The panel outlives the worker (its destructor joins), so `this` is valid here;
        // an answer to an earlier request is dropped.
        QMetaObject::invokeMethod(
            this,
            [self, generation, done, result, note] {
                if (self && self->generation_ == generation)
                    done(result, note);
            },
            Qt::QueuedConnection);
    });
}

void ReviewPanel::Continue() {
    const Adviser* adviser = source_->Request();
    if (!adviser) {
        if (source_->Failed())
            Show(QStringLiteral("Die Analyse ist nicht möglich: Für die Tabelle des besten "
                                "Spiels fehlt der Speicher."));
        else
            tableWait_.start();
        return;
    }
    RunOnWorker([text = recordText_, adviser](QString&) { return ReviewOf(text, *adviser); },
                [this](const QString& review, const QString&) { Show(review); });
}
