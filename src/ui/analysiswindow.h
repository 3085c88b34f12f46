#pragma once

#include "analysis.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AdviceSource;
class CourseChart;
class DecisionList;
class FlatButton;
class HistoryLoader;
class HistoryView;
class QKeyEvent;
class QLabel;
class QScrollArea;
class RecordShelf;
class YardstickChart;

// The analysis of one recorded game, in a borderless window of its own in the game's look:
// the game chosen among the kept records (the newest finished one first), each seat's points
// told apart into the start's value, luck and the cost of decisions, the chart of the seats'
// expected points over the game, what a decision cost beside the computer and perfect play,
// and every decision of the persons, in game order or the costliest first. While it stands
// the window under it takes no input; it takes every key.
//
// The records are read and valued on a worker; the window says "wird berechnet …" until the
// answer replaces it. A stored table that fails under the valuing is left for the computed
// one, and the valuing starts again once that is ready.
class AnalysisWindow : public QWidget {
    Q_OBJECT

public:
    AnalysisWindow(RecordShelf* shelf, AdviceSource& source, QWidget* over);
    // Cancels the valuing of a record and waits for the worker: it never outlives the
    // window, its shelf or its table.
    ~AnalysisWindow() override;

    // Shows the window and reads the list of kept records afresh: the newest finished game
    // shows, else the newest.
    void Open();
    // A key: Escape and Return close; F1 shows the rules; V and G turn to the history and back.
    // On the game's page Up, Down, Home, End move over the decisions, S switches their order,
    // Page Down shows an older game, Page Up a newer one; on the history's page its list takes
    // the arrows, Home, End and the page keys.
    void Key(QKeyEvent* event);
    // "OK": hides the window and says so.
    void Close();

    // The game shown among the kept records (0 the newest), and how many there are.
    int RecordShown() const { return at_; }
    int RecordCount() const { return int(keys_.size()); }
    // Shows the kept record at `index` (0 the newest); outside them nothing happens.
    void ChooseRecord(int index);
    // The decisions in game order, or the costliest first.
    void SetOrder(DecisionOrder order);
    DecisionOrder Order() const { return order_; }
    // The analysis shown; null while none is.
    const GameAnalysis* Shown() const { return analysis_.get(); }
    // The time from the request (opening, or choosing a game) to the analysis shown.
    qint64 LastShownMilliseconds() const { return shownAfter_; }

    // The pages: the game's analysis, and a player's history ("Spiel", "Verlauf", keys G
    // and V). The history is read afresh from every kept record the first time its page
    // shows after the window opens; while the reading takes longer than a moment the page
    // tells how far it has come.
    enum class Page { Game, History };
    void ShowPage(Page page);
    Page PageShown() const;

signals:
    void closed();
    // An analysis, or what could not be read, shows in place of "wird berechnet".
    void shown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    // What a step on the worker gives.
    struct Answer {
        QList<QByteArray> Keys; // the kept records, when the step read them
        bool HasKeys = false;
        int Index = -1; // the record read
        QString Text;   // its text
        QString Note;   // why it could not be read; or the lost record's reason
        QString Lost;   // why the last game could not be kept
        std::shared_ptr<const GameAnalysis> Analysis;
        bool TableLeft = false; // the stored table failed under the valuing
        int Step = 0;
    };
    using Work = std::function<Answer(QPromise<Answer>&)>;
    using Done = std::function<void(const Answer&)>;

    void Read(const Answer& read);
    void Continue();
    void RunOnWorker(Work work, Done done);
    void ShowAnalysis(std::shared_ptr<const GameAnalysis> analysis);
    // Shows a text in place of an analysis.
    void ShowNote(const QString& note);
    void SetTitle();
    void FillDecisions();
    // The history's reading has taken longer than a moment: the page tells how far it is.
    void ShowHistoryProgress();
    // The line of keys at the window's foot, for the page shown.
    void ShowKeys();

    RecordShelf* shelf_;
    AdviceSource* source_;
    QList<QByteArray> keys_;
    int at_ = -1;
    QString lost_;
    QString recordText_;
    std::shared_ptr<const GameAnalysis> analysis_;
    DecisionOrder order_ = DecisionOrder::Game;
    bool waitingForTable_ = false;
    QElapsedTimer asked_;
    qint64 shownAfter_ = -1;

    QWidget* pnlGame = nullptr;
    HistoryView* pnlHistory = nullptr;
    HistoryLoader* history_ = nullptr;
    bool historyStale_ = true; // the page shows no reading since the window opened
    QTimer historyMoment_;     // how long a reading goes untold
    int historyDone_ = 0;
    int historyTotal_ = 0;
    QLabel* lblKeys = nullptr;
    FlatButton* sbtGamePage = nullptr;
    FlatButton* sbtHistoryPage = nullptr;
    QLabel* lblGame = nullptr;
    FlatButton* sbtOlder = nullptr;
    FlatButton* sbtNewer = nullptr;
    CourseChart* chtCourse = nullptr;
    QScrollArea* scrSummary = nullptr;
    QLabel* lblSummary = nullptr;
    YardstickChart* chtYardstick = nullptr;
    FlatButton* sbtOrder = nullptr;
    DecisionList* lstDecisions = nullptr;
    QLabel* lblDecision = nullptr;

    QFutureWatcher<Answer> worker_;
    std::vector<QFuture<Answer>> cancelled_;
    int steps_ = 0;
    int awaited_ = 0;
    Done done_;
};
