#pragma once

#include "bevelpanel.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

class AdviceSource;
class QLabel;
class RecordShelf;

// The review of the newest recorded game, on a panel of the start window: for each
// person of that game the points, what was lost against perfect play in total and per
// decision, and the costliest decisions. The record is read and valued on a thread of its
// own; the panel says "wird berechnet …" until the answer replaces it.
class ReviewPanel : public BevelPanel {
    Q_OBJECT

public:
    ReviewPanel(RecordShelf* shelf, AdviceSource& source, QWidget* parent);
    ~ReviewPanel() override;

    // Shows the panel and starts the review of the newest record.
    void Open();
    // The text the panel shows now.
    QString Text() const;

private:
    // The newest record's text has been read (or why it could not be).
    void Read(const QString& text, const QString& reason);
    // Once the table of perfect play is ready, values the record on the worker.
    void Continue();
    // Runs `work` on the worker thread and `done` with its result (and the note it wrote)
    // back on the GUI thread, unless the panel was opened again meanwhile.
    void RunOnWorker(std::function<QString(QString&)> work,
                     std::function<void(const QString&, const QString&)> done);
    void Show(const QString& text);

    RecordShelf* shelf_;
    AdviceSource* source_;
    QLabel* lblReview = nullptr;
    QTimer tableWait_; // asks again for the table while it is computed
    std::thread worker_;
    QString recordText_;
    int generation_ = 0; // the review an answer belongs to
};
