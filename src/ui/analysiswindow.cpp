/*
 * Shows what each decision of a recorded game cost against the best play, with a second page for
 * the player's history. Open lists the records on a worker thread and picks one, Read takes the
 * answer back on the window's thread, Continue values the record on the worker with the adviser's
 * table, and ShowAnalysis fills the title, charts, summary and decision list. While the table is
 * not ready, the chain stops in Continue and the source's ready signal takes it up again.
 * RunOnWorker gives each step a number, so an answer that a later step has overtaken is dropped.
 * The history page has its own loader, started the first time the page is shown after an opening.
 */
#include "analysiswindow.h"

#include "accessibility.h"
#include "advicesource.h"
#include "centerform.h"
#include "coursechart.h"
#include "decisionlist.h"
#include "flatbutton.h"
#include "fonts.h"
#include "historyloader.h"
#include "historyview.h"
#include "keyboardmarks.h"
#include "layout.h"
#include "review.h"
#include "ruleswindow.h"
#include "textlabel.h"
#include "thinscrollbar.h"
#include "windowground.h"
#include "yardstickchart.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace {

// Thrown through the valuing of a record once its step is cancelled.
struct Cancelled {};

// The page area ends at 30 + 580 = 610, which leaves 42 pixels below it for the keys' line at 624
// and "OK" at 620.
constexpr QSize WindowSize{760, 652};
constexpr int Margin = 16;
// The pages lie under the title, above the keys' line and "OK".
constexpr QRect PageBox{0, 30, 760, 580};
// On the game's page.
constexpr QRect OlderBox{Margin, 4, 110, 21};
constexpr QRect NewerBox{760 - Margin - 110, 4, 110, 21};
// Fills the space between the two buttons with 10 pixels free on each side: "Älteres Spiel" ends
// at 16 + 110 = 126 and the title starts at 136; it is 760 - 32 - 240 = 488 wide, so it ends at
// 624, and "Neueres Spiel" starts at 634.
constexpr QRect GameTitleBox{Margin + 120, 4, 760 - 2 * Margin - 240, 21};
// The chart ends at 16 + 468 = 484, one margin before the right column at 500. That column is 244
// wide and ends at 744, one margin before the window's edge.
constexpr QRect ChartBox{Margin, 32, 468, 276};
constexpr QRect SummaryBox{500, 32, 244, 150};
constexpr QRect YardstickBox{500, 190, 244, 17 + 7 * YardstickChart::RowHeight};
constexpr QRect OrderBox{760 - Margin - 210, 314, 210, 21};
// The height is a whole number of rows, so five decisions show without a cut one; a change of the
// row height moves the list's end towards DecisionBox at 532.
constexpr QRect ListBox{Margin, 338, 760 - 2 * Margin, 5 * DecisionList::RowHeight};
constexpr QRect DecisionBox{Margin, 532, 760 - 2 * Margin, 44};
// How many records are read, newest first, to find the newest finished game.
constexpr int FinishedSearch = 50;
// A reading of the history shorter than this goes untold (milliseconds).
constexpr int HistoryMoment = 300;

// Besides being shown, this text is how ShowNote tells a note of progress from a final one, so a
// progress note has to start with exactly these words.
QString Computing() {
    return QStringLiteral("Die Analyse wird berechnet …");
}

// The parent may be null, as for the summary's label, which gets its owner when the scroll area
// takes it as its widget. The box may be empty too where a layout or scroll area sets the size
// later.
QLabel* WrappedText(QWidget* parent, const QString& name, QRect box, QColor colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Window, Qt::black);
    label->setPalette(palette);
    label->setGeometry(box);
    return label;
}

FlatButton* Button(QWidget* parent, const char* name, const QString& text, QRect box) {
    auto* button =
        new FlatButton(text, Layout::Accent, FlatButton::Trigger::AnyReleaseInside, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(box);
    button->setFocusPolicy(Qt::NoFocus); // the window takes every key itself
    return button;
}

QString OrderCaption(DecisionOrder order) {
    return order == DecisionOrder::Game ? QStringLiteral("Reihenfolge: Spielverlauf (S)")
                                        : QStringLiteral("Reihenfolge: teuerste zuerst (S)");
}

} // namespace

// Builds both pages and wires them, but reads nothing yet: that starts with Open. The parent is
// the top-level window of `over`, which the window modality then blocks while this one is shown.
AnalysisWindow::AnalysisWindow(RecordShelf* shelf, AdviceSource& source, QWidget* over)
    : QWidget(over->window(), Qt::Window | Qt::FramelessWindowHint)
    , shelf_(shelf)
    , source_(&source) {
    Accessibility::Install();
    Accessibility::SetRole(this, QAccessible::Window, Accessibility::Use::Read);
    setObjectName(QStringLiteral("frmAnalysis"));
    setWindowTitle(QStringLiteral("Quobble – Analyse"));
    setAccessibleName(QStringLiteral("Analyse"));
    setWindowModality(Qt::WindowModal);
    setFocusPolicy(Qt::StrongFocus);
    const qreal ratio = devicePixelRatioF();
    const QFont plain = Fonts::GameFont(11, false, ratio);
    const QFont bold = Fonts::GameFont(11, true, ratio);
    setFont(plain);
    setFixedSize(WindowSize);

    QFont heading = Fonts::GameFont(13, true, ratio);
    heading.setUnderline(true);
    QLabel* title = TextLabel(this, QStringLiteral("lblAnalysisTitle"), QStringLiteral("Analyse"),
                              {0, 10}, Qt::white, heading);
    // Centred by hand from the label's width, so the move has to come after the text and its font
    // are set.
    title->move((width() - title->width()) / 2, 10);

    pnlGame = new QWidget(this);
    pnlGame->setObjectName(QStringLiteral("pnlGame"));
    pnlGame->setGeometry(PageBox);
    Accessibility::SetRole(pnlGame, QAccessible::Pane, Accessibility::Use::Read);
    pnlGame->setAccessibleName(QStringLiteral("Spiel"));

    sbtOlder = Button(pnlGame, "sbtOlder", QStringLiteral("Älteres Spiel"), OlderBox);
    sbtNewer = Button(pnlGame, "sbtNewer", QStringLiteral("Neueres Spiel"), NewerBox);
    // The records are ordered newest first, so an older game has the higher index. ChooseRecord
    // turns down an index outside the list.
    connect(sbtOlder, &FlatButton::activated, this, [this] { ChooseRecord(at_ + 1); });
    connect(sbtNewer, &FlatButton::activated, this, [this] { ChooseRecord(at_ - 1); });
    lblGame = new QLabel(pnlGame);
    lblGame->setObjectName(QStringLiteral("lblGame"));
    lblGame->setTextFormat(Qt::PlainText);
    lblGame->setFont(bold);
    lblGame->setAlignment(Qt::AlignCenter);
    QPalette white = lblGame->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblGame->setPalette(white);
    lblGame->setGeometry(GameTitleBox);

    chtCourse = new CourseChart(pnlGame);
    chtCourse->setGeometry(ChartBox);

    // The summary scrolls: four seats' lines may be more than its box holds.
    scrSummary = new QScrollArea(pnlGame);
    scrSummary->setObjectName(QStringLiteral("scrSummary"));
    scrSummary->setGeometry(SummaryBox);
    scrSummary->setFrameShape(QFrame::NoFrame);
    // The label follows the viewport's width and so wraps there; with the horizontal bar off,
    // longer text can only grow downwards and be scrolled.
    scrSummary->setWidgetResizable(true);
    scrSummary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrSummary->setFocusPolicy(Qt::NoFocus);
    scrSummary->verticalScrollBar()->setStyleSheet(QLatin1String(ThinScrollBarLook));
    QPalette black = scrSummary->palette();
    black.setColor(QPalette::Window, Qt::black);
    scrSummary->setPalette(black);
    scrSummary->viewport()->setAutoFillBackground(false);
    lblSummary = WrappedText(nullptr, QStringLiteral("lblSummary"), {}, Qt::white);
    lblSummary->setFont(plain);
    // The scroll area takes ownership of the label, which was made without a parent.
    scrSummary->setWidget(lblSummary);

    chtYardstick = new YardstickChart(pnlGame);
    chtYardstick->setGeometry(YardstickBox);

    QLabel* decisionsTitle =
        TextLabel(pnlGame, QStringLiteral("lblDecisionsTitle"), QStringLiteral("Entscheidungen"),
                  {Margin, OrderBox.y() + 4}, Layout::Accent, bold);
    Q_UNUSED(decisionsTitle);
    sbtOrder = Button(pnlGame, "sbtOrder", OrderCaption(order_), OrderBox);
    connect(sbtOrder, &FlatButton::activated, this, [this] {
        SetOrder(order_ == DecisionOrder::Game ? DecisionOrder::Costliest : DecisionOrder::Game);
    });
    lstDecisions = new DecisionList(pnlGame);
    lstDecisions->setGeometry(ListBox);
    lblDecision = WrappedText(pnlGame, QStringLiteral("lblDecision"), DecisionBox, Qt::white);
    lblDecision->setFont(plain);
    // The window keeps the focus and hands the list its keys: a screen reader is told each
    // decision selected, as it hears the news of the game.
    connect(lstDecisions, &DecisionList::selected, this, [this](int seat, int decision) {
        chtCourse->Mark(seat, decision);
        lblDecision->setText(lstDecisions->SelectedWords());
        if (isVisible())
            Accessibility::Announce(this, lstDecisions->SelectedWords());
    });

    // The player's history, the other page, read by a loader of the window's own.
    pnlHistory = new HistoryView(this);
    pnlHistory->setObjectName(QStringLiteral("pnlHistory"));
    pnlHistory->setGeometry(PageBox.adjusted(Margin, 4, -Margin, 0));
    pnlHistory->hide();
    history_ = new HistoryLoader(shelf_, *source_, this);
    connect(history_, &HistoryLoader::progress, this, [this](int done, int total) {
        // The numbers are kept even while the timer runs, so that ShowHistoryProgress has the
        // latest ones when it fires. A reading that is over within the 300 milliseconds shows no
        // progress at all.
        historyDone_ = done;
        historyTotal_ = total;
        if (!historyMoment_.isActive())
            pnlHistory->SetProgress(done, total);
    });
    connect(history_, &HistoryLoader::finished, this, [this](const History& history) {
        // Stopped before the result is set: a timeout still to come must not put a progress line
        // over the finished history. The same holds for the failure below.
        historyMoment_.stop();
        pnlHistory->SetHistory(history);
    });
    connect(history_, &HistoryLoader::failed, this, [this] {
        historyMoment_.stop();
        pnlHistory->SetMessage(QStringLiteral("Der Verlauf ist nicht möglich: Für die Tabelle "
                                              "des besten Spiels fehlt der Speicher."));
    });
    historyMoment_.setSingleShot(true);
    historyMoment_.setInterval(HistoryMoment);
    connect(&historyMoment_, &QTimer::timeout, this, &AnalysisWindow::ShowHistoryProgress);
    sbtGamePage = Button(this, "sbtGamePage", QStringLiteral("Spiel (G)"), {Margin, 8, 80, 21});
    sbtHistoryPage =
        Button(this, "sbtHistoryPage", QStringLiteral("Verlauf (V)"), {Margin + 84, 8, 90, 21});
    connect(sbtGamePage, &FlatButton::activated, this, [this] { ShowPage(Page::Game); });
    connect(sbtHistoryPage, &FlatButton::activated, this, [this] { ShowPage(Page::History); });

    lblKeys = TextLabel(this, QStringLiteral("lblAnalysisKeys"), QString(),
                        {Margin, WindowSize.height() - 28}, QColor(160, 160, 160), plain);
    ShowKeys();
    auto* ok = Button(this, "sbtAnalysisOK", QStringLiteral("OK"),
                      {WindowSize.width() - Margin - 61, WindowSize.height() - 32, 61, 21});
    connect(ok, &FlatButton::activated, this, &AnalysisWindow::Close);

    connect(&worker_, &QFutureWatcherBase::finished, this, [this] {
        const QFuture<Answer> future = worker_.future();
        // A promise that was cancelled before its addResult stores nothing, and result() must not
        // be called on a future without a result.
        if (future.resultCount() == 0)
            return; // cancelled
        const Answer answer = future.result();
        if (answer.Step != awaited_)
            return; // a step that another one took the place of
        // Both members are cleared before the call, because the handler may start the next step
        // itself: Read goes on to Continue, which calls RunOnWorker and sets awaited_ and done_
        // anew. Moving done_ into a local also keeps the running function alive when that happens.
        awaited_ = 0;
        const Done done = std::move(done_);
        done(answer);
    });
    // A valuing that waits for the table goes on once the table is ready.
    connect(source_, &AdviceSource::ready, this, [this] {
        if (!waitingForTable_)
            return;
        // Cleared before Continue, which sets it again if the table still cannot be had.
        waitingForTable_ = false;
        Continue();
    });
    CenterForm(this);
}

// The work on the thread pool holds plain pointers to the shelf and the adviser, so each step has
// to be over before the window goes. Cancelling only asks a step to stop; the steps replaced
// earlier are no longer watched by worker_ and are waited for one by one.
AnalysisWindow::~AnalysisWindow() {
    worker_.cancel();
    worker_.waitForFinished();
    for (QFuture<Answer>& cancelled : cancelled_)
        cancelled.waitForFinished();
}

// Switches the pages by visibility alone, so the game's page keeps its selection and scroll
// position. The history is read at most once per opening, when its page is first shown.
void AnalysisWindow::ShowPage(Page page) {
    pnlGame->setVisible(page == Page::Game);
    pnlHistory->setVisible(page == Page::History);
    // The page shown has its caption in white, the other in the accent.
    sbtGamePage->SetTextColour(page == Page::Game ? QColor(Qt::white) : Layout::Accent);
    sbtHistoryPage->SetTextColour(page == Page::History ? QColor(Qt::white) : Layout::Accent);
    ShowKeys();
    if (page != Page::History || !historyStale_)
        return;
    // Records kept since the window opened are in the history the next time it opens.
    historyStale_ = false;
    historyDone_ = 0;
    historyTotal_ = 0;
    // Started ahead of the loader, so that its first report already finds the timer active and is
    // held back.
    historyMoment_.start();
    history_->Start();
}

// A child counts as visible only while its window is, so this gives the game's page whenever the
// window is hidden.
AnalysisWindow::Page AnalysisWindow::PageShown() const {
    return pnlHistory->isVisible() ? Page::History : Page::Game;
}

void AnalysisWindow::ShowHistoryProgress() {
    if (history_->Running())
        pnlHistory->SetProgress(historyDone_, historyTotal_);
}

void AnalysisWindow::ShowKeys() {
    lblKeys->setText(
        PageShown() == Page::History
            ? QStringLiteral("Pfeile, Pos1, Ende, Bild auf, Bild ab: Person · G: Spiel · "
                             "Escape: schließen")
            : QStringLiteral("Pfeile, Pos1, Ende: Entscheidung · S: Reihenfolge · Bild auf, "
                             "Bild ab: anderes Spiel · V: Verlauf · Escape: schließen"));
    // The two texts differ in length, and the label lies in no layout that would fit it to them.
    lblKeys->adjustSize();
}

void AnalysisWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintWindowGround(painter, rect());
}

// Starts afresh each time: the list of records is read again and the newest finished game chosen,
// whatever was shown before. The window appears at once with the "computing" note, and the content
// follows from the worker.
void AnalysisWindow::Open() {
    // A wait left over from an earlier opening must not resume with that opening's record when the
    // table becomes ready.
    waitingForTable_ = false;
    history_->Cancel();
    historyMoment_.stop();
    historyStale_ = true;
    ShowPage(Page::Game);
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    asked_.start();
    ShowNote(Computing());
    lblGame->clear();
    // Hidden until SetTitle knows the new list; until then keys_ and at_ are still those of the
    // last opening.
    sbtOlder->setVisible(false);
    sbtNewer->setVisible(false);
    // The files are read on the worker: a slow or stuck disk never holds the window.
    RunOnWorker(
        [shelf = shelf_](QPromise<Answer>&) {
            Answer read;
            // Tells Read to replace its list of records. An answer from ChooseRecord leaves this
            // unset, and the list stays as it is.
            read.HasKeys = true;
            // Without a shelf the list stays empty, and Read shows the note that no game has been
            // recorded yet.
            if (!shelf)
                return read;
            read.Lost = shelf->LostRecord();
            read.Keys = shelf->Records();
            // The newest finished game; where there is none among the newest, the newest.
            for (int i = 0; i < std::min<int>(FinishedSearch, int(read.Keys.size())); ++i) {
                QString reason;
                const QString text = shelf->Record(read.Keys[i], reason);
                // The newest record is the fallback, kept with the reason it could not be read, if
                // there is one. For example, if record 0 was abandoned and record 1 is finished,
                // the loop ends with Index 1; if none of the first 50 is finished, Index stays 0.
                if (i == 0) {
                    read.Index = 0;
                    read.Text = text;
                    read.Note = reason;
                }
                if (reason.isEmpty() && ReadRecord(text).Record.Finished) {
                    read.Index = i;
                    read.Text = text;
                    // Drops the reason that record 0 may have left; otherwise Read would call this
                    // readable game unreadable.
                    read.Note.clear();
                    break;
                }
            }
            return read;
        },
        [this](const Answer& read) { Read(read); });
}

// Shows another record of the list already read. Out-of-range indexes are ignored, so the callers
// can pass at_ + 1 or at_ - 1 without checking; with an empty list nothing passes.
void AnalysisWindow::ChooseRecord(int index) {
    if (index < 0 || index >= int(keys_.size()) || index == at_)
        return;
    // Set before the record is read, so that quick presses add up: two presses of Page Down from
    // record 0 ask for 1 and then 2, and the answer for 1 is dropped.
    at_ = index;
    asked_.start();
    // Comes before SetTitle, since it resets analysis_; otherwise the title would still name the
    // game shown before.
    ShowNote(Computing());
    SetTitle();
    RunOnWorker(
        [shelf = shelf_, key = keys_[index], index](QPromise<Answer>&) {
            Answer read;
            read.Index = index;
            read.Text = shelf->Record(key, read.Note);
            return read;
        },
        [this](const Answer& read) { Read(read); });
}

// Takes the answer of either reading, from Open or ChooseRecord, on the window's thread. It ends
// in a note when there is no record or the record could not be read, and otherwise hands the text
// to Continue.
void AnalysisWindow::Read(const Answer& read) {
    if (read.HasKeys) {
        keys_ = read.Keys;
        lost_ = read.Lost;
    }
    at_ = read.Index;
    SetTitle();
    if (keys_.isEmpty()) {
        ShowNote(lost_.isEmpty()
                     ? QStringLiteral("Noch kein Spiel aufgezeichnet: Nach dem ersten Spiel steht "
                                      "hier, was jede Entscheidung gegen das beste Spiel gekostet "
                                      "hat.")
                     : QStringLiteral("Das letzte Spiel konnte nicht aufgezeichnet werden:\n") +
                           lost_);
        return;
    }
    if (!read.Note.isEmpty()) {
        ShowNote(QStringLiteral("Dieser Spielverlauf ist unlesbar:\n") + read.Note);
        return;
    }
    // Kept as a member because Continue may run several times for one record: now, when the table
    // becomes ready, and after the stored table failed during a valuing.
    recordText_ = read.Text;
    Continue();
}

// Runs `work` on the thread pool and later `done` on the window's thread with its answer. One step
// at a time is awaited; a new one cancels the one before, whose `done` is then never called.
// `work` must not touch the window's members and therefore gets what it needs as captured copies.
void AnalysisWindow::RunOnWorker(Work work, Done done) {
    if (worker_.isRunning()) {
        worker_.cancel();
        // Kept because setFuture below makes the watcher let go of this future, while its work may
        // still be running and the destructor has to wait for it.
        cancelled_.push_back(worker_.future());
    }
    // Forgets the steps that have ended meanwhile, so the list does not grow with each record
    // leafed through.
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

// Values recordText_ as soon as the source has an adviser. Without one it either reports the
// failure for good or notes that it waits, and the ready signal calls it again.
void AnalysisWindow::Continue() {
    const Adviser* adviser = source_->Request();
    if (!adviser) {
        if (source_->Failed()) {
            ShowNote(QStringLiteral("Die Analyse ist nicht möglich: Für die Tabelle des besten "
                                    "Spiels fehlt der Speicher."));
            return;
        }
        const QString why = StoredTableUnusedText(source_->StoredTableFault());
        // The reason is appended after the "computing" text, so ShowNote still takes the whole for
        // progress.
        ShowNote(why.isEmpty() ? Computing() : Computing() + QStringLiteral("\n\n") + why);
        waitingForTable_ = true;
        return;
    }
    RunOnWorker(
        [text = recordText_, adviser](QPromise<Answer>& promise) {
            Answer valued;
            // AnalyseRecord asks for its moves through this function, which makes it the place to
            // stop a long valuing: once the step is cancelled, the next question throws and
            // unwinds out of the analysis.
            const MoveTable moves = [adviser, &promise](const SeatSituation& situation) {
                if (promise.isCanceled())
                    throw Cancelled();
                return adviser->Moves(situation);
            };
            try {
                // Shared and const, so the finished analysis passes from the worker to the window
                // without a copy of its contents.
                valued.Analysis = std::make_shared<const GameAnalysis>(AnalyseRecord(moves, text));
            } catch (const PerfectPlay::ReadFailure&) {
                valued.TableLeft = true; // the source knows why
            } catch (const Cancelled&) {
                // Nobody waits for this answer.
            }
            return valued;
        },
        [this](const Answer& valued) {
            // Asks the source anew, which may now give another adviser, a wait or a failure. An
            // answer with neither field set comes from a cancelled valuing and changes nothing.
            if (valued.TableLeft)
                Continue();
            else if (valued.Analysis)
                ShowAnalysis(valued.Analysis);
        });
}

// Depends on keys_, at_ and analysis_, and so runs again after each of them changes. With three
// records and at_ 0, "Älteres Spiel" shows, "Neueres Spiel" does not, and the place reads "1 von
// 3".
void AnalysisWindow::SetTitle() {
    sbtOlder->setVisible(at_ + 1 < int(keys_.size()));
    sbtNewer->setVisible(at_ > 0);
    if (keys_.isEmpty()) {
        lblGame->clear();
        return;
    }
    const QString place = QStringLiteral("%1 von %2").arg(at_ + 1).arg(keys_.size());
    // The record's own title is known only once it has been valued; until then, and for an
    // unreadable record, the caption is just "Spiel".
    const QString title =
        analysis_ && analysis_->Readable ? RecordTitle(analysis_->Record) : QStringLiteral("Spiel");
    lblGame->setText(title + QStringLiteral(" (") + place + QStringLiteral(")"));
    Accessibility::SetName(lblGame, lblGame->text());
}

// Puts a note in the summary's place and empties the rest of the page, so nothing of an earlier
// game stands beside it. A final note is announced and reported by shown(); a note of progress is
// neither, since an answer is still to come.
void AnalysisWindow::ShowNote(const QString& note) {
    analysis_.reset();
    lblSummary->setText(note);
    scrSummary->verticalScrollBar()->setValue(0);
    chtCourse->Clear();
    chtYardstick->SetSticks({});
    lstDecisions->SetNote(QString());
    lblDecision->clear();
    if (note != Computing() && !note.startsWith(Computing())) {
        if (isVisible())
            Accessibility::Announce(this, note);
        // The time since the record was asked for, in milliseconds, or -1 if the clock was never
        // started.
        shownAfter_ = asked_.isValid() ? asked_.elapsed() : -1;
        emit shown();
    }
}

void AnalysisWindow::ShowAnalysis(std::shared_ptr<const GameAnalysis> analysis) {
    if (!analysis->Readable) {
        ShowNote(QStringLiteral("Dieser Spielverlauf ist unlesbar: Es ist kein Verlauf dieses "
                                "Spiels."));
        return;
    }
    // Set before SetTitle, which takes the game's title from it.
    analysis_ = std::move(analysis);
    SetTitle();
    QStringList summary;
    // The lost game would have been the newest, so the hint belongs only to the first record of
    // the list.
    if (at_ == 0 && !lost_.isEmpty())
        summary << QStringLiteral("Das letzte Spiel konnte nicht aufgezeichnet werden: ") + lost_ +
                       QStringLiteral("\nHier das Spiel davor.");
    if (!analysis_->Record.Finished)
        summary << AbandonedGameWords(analysis_->Record.Started) + QLatin1Char('.');
    summary << SummaryLines(*analysis_);
    if (analysis_->UnreadLines == 1)
        summary << QStringLiteral("Eine Zeile des Verlaufs war unlesbar.");
    else if (analysis_->UnreadLines > 1)
        summary
            << QStringLiteral("%1 Zeilen des Verlaufs waren unlesbar.").arg(analysis_->UnreadLines);
    lblSummary->setText(summary.join(QStringLiteral("\n\n")));
    scrSummary->verticalScrollBar()->setValue(0);
    Accessibility::SetName(lblSummary, lblSummary->text());
    // Seats count from 1, so the array has one place more and place 0 stays empty.
    std::array<QString, SeatCount + 1> names;
    for (int p = 1; p <= SeatCount; ++p)
        names[std::size_t(p)] = analysis_->Record.Players[p].Name;
    chtCourse->SetCourse(analysis_->Seats, names);
    chtYardstick->SetSticks(Yardsticks(*analysis_));
    // Told first: which game, and each seat's points told apart; the first decision follows.
    Accessibility::Announce(this, lblGame->text() + QStringLiteral(". ") +
                                      summary.join(QStringLiteral(" ")));
    FillDecisions();
    shownAfter_ = asked_.isValid() ? asked_.elapsed() : -1;
    if (qEnvironmentVariableIsSet("QUOBBLE_ANALYSIS_TIMING"))
        std::fprintf(stderr, "analysis shown %lld ms after it was asked for\n",
                     static_cast<long long>(shownAfter_));
    emit shown();
}

// Fills the list in the current order and brings the chart's mark and the words below in line with
// its selection. Without an analysis only the button's caption changes; the order chosen is used
// for the next game shown.
void AnalysisWindow::FillDecisions() {
    sbtOrder->setText(OrderCaption(order_));
    Accessibility::SetName(sbtOrder, sbtOrder->text());
    if (!analysis_)
        return;
    lstDecisions->SetDecisions(*analysis_, PersonDecisions(*analysis_, order_));
    const int decision = lstDecisions->SelectedDecision();
    // The list gives the decision's index in the review, not its row, so the lookup holds in
    // either order. A negative index means that nothing is selected and goes with seat 0.
    chtCourse->Mark(decision >= 0 ? analysis_->Review.Decisions[std::size_t(decision)].Decision.Seat
                                  : 0,
                    decision);
    lblDecision->setText(lstDecisions->SelectedWords());
}

void AnalysisWindow::SetOrder(DecisionOrder order) {
    order_ = order;
    FillDecisions();
}

// Hides the window without destroying it; Open can show it again. The history's loading is
// dropped, and Open marks the page stale so that it is read anew.
void AnalysisWindow::Close() {
    history_->Cancel();
    historyMoment_.stop();
    hide();
    emit closed();
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
    // A close request from the window system is "OK".
    event->ignore();
    Close();
}

void AnalysisWindow::keyPressEvent(QKeyEvent* event) {
    Key(event);
}

// Handles every key for both pages, since the buttons and lists take no focus. Moving through the
// decisions goes on while a key is held; closing, changing page, order or game, and opening the
// rules happen once per press.
void AnalysisWindow::Key(QKeyEvent* event) {
    event->accept(); // no key goes on to the window under it
    const bool repeat = KeyboardMarks::Instance().IsRepeat(event);
    // The keypad's flag is removed so that its Enter and arrows count like the others. Shift is
    // let through, while Ctrl, Alt and Meta combinations do nothing.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return;
    // On the history's page its list takes the keys that move over it; the decisions and
    // their order are the game's page's.
    const bool history = pnlHistory->isVisible();
    if (history && pnlHistory->Key(event)) {
        // Accepted again after the list has handled the event, so that it cannot reach the window
        // below whatever the list did with its accepted flag.
        event->accept();
        return;
    }
    event->accept();
    if (history && event->key() == Qt::Key_S)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!repeat)
            Close();
        break;
    case Qt::Key_Up:
        lstDecisions->Step(-1);
        break;
    case Qt::Key_Down:
        lstDecisions->Step(1);
        break;
    case Qt::Key_Home:
        lstDecisions->Select(0);
        break;
    case Qt::Key_End:
        lstDecisions->Select(lstDecisions->Count() - 1);
        break;
    case Qt::Key_PageDown:
        // Page Down goes to the older game, as the higher index is the older record.
        if (!repeat)
            ChooseRecord(at_ + 1);
        break;
    case Qt::Key_PageUp:
        if (!repeat)
            ChooseRecord(at_ - 1);
        break;
    case Qt::Key_F1:
        if (!repeat)
            RulesWindow::ShowOver(this);
        break;
    case Qt::Key_S:
        if (!repeat)
            SetOrder(order_ == DecisionOrder::Game ? DecisionOrder::Costliest
                                                   : DecisionOrder::Game);
        break;
    case Qt::Key_G:
        if (!repeat)
            ShowPage(Page::Game);
        break;
    case Qt::Key_V:
        if (!repeat)
            ShowPage(Page::History);
        break;
    default:
        break; // nothing under the window takes a key
    }
}
