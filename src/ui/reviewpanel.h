#pragma once

#include "bevelpanel.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QString>

#include <functional>
#include <vector>

class AdviceSource;
class QKeyEvent;
class QLabel;
class QScrollArea;
class RecordShelf;

// The review of the newest recorded game, on a panel of the start window: for each
// person of that game the points, what was lost against perfect play in total and per
// decision, and every costly decision, explained; the text scrolls. The record is read and
// valued on a worker; the panel says "wird berechnet …" until the answer replaces it.
class ReviewPanel : public BevelPanel {
    Q_OBJECT

public:
    ReviewPanel(RecordShelf* shelf, AdviceSource& source, QWidget* parent);
    // Cancels the valuing of a record and waits for the worker: it never outlives the
    // panel, its shelf or its table.
    ~ReviewPanel() override;

    // Shows the panel and starts the review of the newest record.
    void Open();
    // The text the panel shows now.
    QString Text() const;
    // A key while the panel shows; it takes every key, so that nothing under it acts:
    // Escape and Return close it, the arrows, Page Up and Down, Home and End scroll it.
    void Key(QKeyEvent* event);
    // "OK": hides the panel and says so.
    void Close();

signals:
    void closed();

private:
    // What a step on the worker gives: its text, and a note beside it.
    struct Answer {
        QString Text;
        QString Note;
        int Step = 0; // the RunOnWorker call it answers
    };
    using Work = std::function<Answer(QPromise<Answer>&)>;
    using Done = std::function<void(const Answer&)>;

    // The newest record's text has been read (or why it could not be).
    void Read(const Answer& read);
    // Once the table of perfect play is ready, values the record on the worker; until then
    // the source's ready() brings the panel back here.
    void Continue();
    // Runs `work` on a worker and `done` with its answer back on the GUI thread. A step
    // still running is cancelled, and its answer dropped.
    void RunOnWorker(Work work, Done done);
    // Puts `text` in the panel's body.
    void ShowText(const QString& text);

    RecordShelf* shelf_;
    AdviceSource* source_;
    QScrollArea* scrReview = nullptr;
    QLabel* lblReview = nullptr;
    QString recordText_;
    bool waitingForTable_ = false;
    QFutureWatcher<Answer> worker_;
    std::vector<QFuture<Answer>> cancelled_; // cancelled steps, perhaps still running
    int steps_ = 0;
    int awaited_ = 0; // the step whose answer is still to come; 0 for none
    Done done_;       // what that step's answer is for
};
