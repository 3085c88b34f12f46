#include "advicetip.h"

#include "advicesource.h"
#include "adviser.h"
#include "fonts.h"
#include "game.h"
#include "layout.h"
#include "windowsystem.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

AdviceTip::AdviceTip(const Game& game, AdviceSource& source, QWidget* window)
    : QObject(window)
    , game_(game)
    , source_(&source)
    , window_(window)
    , windowPlacesKnown_(WindowSystem::KnowsWindowPlaces(QGuiApplication::platformName())) {
    setObjectName(QStringLiteral("adviceTip"));
    ready_ = connect(source_, &AdviceSource::ready, this, &AdviceTip::Follow);
    window->installEventFilter(this);
}

void AdviceTip::SetSource(AdviceSource& source) {
    disconnect(ready_);
    source_ = &source;
    ready_ = connect(source_, &AdviceSource::ready, this, &AdviceTip::Follow);
}

bool AdviceTip::eventFilter(QObject* watched, QEvent* event) {
    // The tooltip made for our text, told to show and not yet on the screen.
    if (placing_ && event->type() == QEvent::Show && watched->isWidgetType() &&
        watched->objectName() == QLatin1String("qtooltip_label")) {
        Place(static_cast<QWidget*>(watched));
        return false;
    }
    if (watched == followed_ && (event->type() == QEvent::Hide || event->type() == QEvent::Paint)) {
        // Once the event is through: a hidden tooltip reads as gone, a repainted one with the
        // text it shows.
        QMetaObject::invokeMethod(this, &AdviceTip::Follow, Qt::QueuedConnection);
        return false;
    }
    if (watched == window_ && event->type() == QEvent::ContextMenu) {
        const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
        // Here the request comes with the press, and a tooltip closes on any mouse release:
        // shown now, the button's own release would take it away at once. So it waits for
        // that release.
        if (QGuiApplication::mouseButtons() & Qt::RightButton) {
            pendingAt_ = at;
            waitingForRelease_ = true;
            qApp->installEventFilter(this);
        } else {
            Show(at);
        }
        return true;
    }
    if (waitingForRelease_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        waitingForRelease_ = false;
        qApp->removeEventFilter(this);
        // After the release has gone everywhere it goes, the tooltip among them.
        QTimer::singleShot(0, this, [this] { Show(pendingAt_); });
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// A thin frame round a die, in one of the game's colours; it takes no clicks.
class DieMark : public QWidget {
public:
    explicit DieMark(QWidget* parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void SetColour(QColor colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(colour_, 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor colour_;
};

// To hold a free die: the red of a held die's light edge, what the die turns to. To keep a
// held die: the accent of the row captions and outlines, also the frame of a cell to write.
// To release: white, like the marker boxes. Each stands out from the tray's stone.
const QColor HoldColour(246, 70, 60);
const QColor KeepColour(0, 137, 216);
const QColor ReleaseColour(Qt::white);
const QColor WriteColour = KeepColour;

} // namespace

QString AdviceTip::Text(unsigned& hold, unsigned& release, int& write) const {
    hold = release = 0;
    write = 0;
    // A stored table that fails under this question is left for the computed one: asked
    // again, the source answers with that, or says it is on its way and why.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const Adviser* adviser = source_->Request();
        if (!adviser)
            break;
        try {
            return Text(*adviser, hold, release, write);
        } catch (const PerfectPlay::ReadFailure&) {
            hold = release = 0;
            write = 0;
        }
    }
    return source_->Failed() ? QStringLiteral("Bester Zug: kann nicht berechnet werden")
                             : AdviceNotReadyText(source_->StoredTableFault());
}

QString AdviceTip::Text(const Adviser& adviser, unsigned& hold, unsigned& release,
                        int& write) const {
    const Advice advice = adviser.Best(game_);
    QString text = AdviceText(advice, game_);
    if (advice.Move.Action == TurnMove::Kind::Write)
        write = advice.Move.Write.Category;
    if (advice.Move.Action == TurnMove::Kind::HoldAndThrow) {
        for (int k = 1; k <= DiceCount; ++k) {
            if (advice.Move.Hold.Holds(k))
                hold |= 1u << k;
            else if (game_.Dice()[k].Held)
                release |= 1u << k;
        }
    }
    if (const auto last = adviser.LastDecision(game_)) {
        const QString cost = LastDecisionText(*last);
        if (!cost.isEmpty())
            text += QLatin1Char('\n') + cost;
    }
    return text;
}

void AdviceTip::Mark(unsigned hold, unsigned release, int write) {
    markedHold_ = hold;
    markedRelease_ = release;
    markedWrite_ = write;
    for (int k = 1; k <= DiceCount; ++k) {
        const bool marked = ((hold | release) >> k) & 1u;
        QWidget* die = window_->findChild<QWidget*>(QStringLiteral("imgD%1").arg(k));
        if (!die || (!marked && !marks_[std::size_t(k)]))
            continue;
        auto*& mark = marks_[std::size_t(k)];
        if (!mark) {
            mark = new DieMark(die->parentWidget());
            mark->setObjectName(QStringLiteral("markD%1").arg(k));
        }
        // A frame with a pixel of the tray between it and the die; the dice stand 10
        // pixels apart, so neighbouring frames never touch.
        mark->setGeometry(die->geometry().adjusted(-2, -2, 2, 2));
        const bool held = game_.Dice()[k].Held;
        static_cast<DieMark*>(mark)->SetColour(((hold >> k) & 1u) ? (held ? KeepColour : HoldColour)
                                                                  : ReleaseColour);
        mark->setVisible(marked);
        if (marked)
            mark->raise();
    }
    // The cell to write, in the current seat's column: its box framed as a die is, with a
    // pixel of the sheet between.
    QWidget* cell = nullptr;
    if (write != 0)
        for (QWidget* child : window_->findChildren<QWidget*>())
            if (child->property("category").toInt() == write &&
                child->property("seat").toInt() == game_.CurrPlayer())
                cell = child;
    if (cell && !cellMark_) {
        cellMark_ = new DieMark(cell->parentWidget());
        cellMark_->setObjectName(QStringLiteral("markCell"));
        static_cast<DieMark*>(cellMark_)->SetColour(WriteColour);
    }
    if (cellMark_) {
        if (cell) {
            const QRect box(cell->pos() + Layout::CellBoxOffset, Layout::CellBoxSize);
            cellMark_->setGeometry(box.adjusted(-2, -2, 2, 2));
            cellMark_->raise();
        }
        cellMark_->setVisible(cell != nullptr);
    }
}

bool AdviceTip::Up() const {
    return !shown_.isEmpty() && QToolTip::isVisible() && QToolTip::text() == tipText_;
}

QWidget* AdviceTip::TipLabel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == QLatin1String("qtooltip_label"))
            return widget;
    return nullptr;
}

// The text broken into lines no wider than `width` in the tip's font, at the blanks.
static QString Wrapped(const QString& text, int width) {
    const QFontMetrics metrics(QToolTip::font());
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {
constexpr int TipGap = 4;
} // namespace

bool AdviceTipAboveTray(QRect window, QSize tip, std::optional<QRect> room) {
    return room && window.bottom() + 1 + TipGap + tip.height() > room->bottom() + 1;
}

QPoint AdviceTipTopLeft(QRect window, QRect tray, QSize tip, std::optional<QRect> room,
                        bool aboveTray) {
    const int x = tray.right() + 1 - tip.width();
    const int y = aboveTray ? tray.top() - TipGap - tip.height() : window.bottom() + 1 + TipGap;
    if (!room)
        return {x, y};
    return {qBound(room->left(), x, qMax(room->left(), room->right() + 1 - tip.width())),
            qMax(room->top(), y)};
}

void AdviceTip::ShowPlaced(QPoint globalPos) {
    // Under the tray, its right edge with the tray's: the tip reads as the caption of the
    // dice it talks about and covers nothing of the table. Where the screen is known to have
    // no room under the window, it stands just above the tray, over the title picture's pool
    // of light, its lines no wider than the tray. Either way it is clear of the sheet.
    tipText_ = shown_;
    // A tip that shows already would only be moved: a fresh one is placed before it shows.
    if (QWidget* shown = TipLabel())
        shown->hide();
    placing_ = true;
    qApp->installEventFilter(this);
    QToolTip::showText(globalPos, tipText_, window_);
    placing_ = false;
    if (!waitingForRelease_)
        qApp->removeEventFilter(this);
}

void AdviceTip::Place(QWidget* tip) {
    const QWidget* tray = window_->findChild<QWidget*>(QStringLiteral("Image2"));
    if (!tray)
        return;
    const QRect trayRect(tray->mapToGlobal(QPoint(0, 0)), tray->size());
    const QRect windowRect(window_->mapToGlobal(QPoint(0, 0)), window_->size());
    const QScreen* screen = window_->screen();
    std::optional<QRect> room;
    if (windowPlacesKnown_)
        room = screen ? screen->availableGeometry() : windowRect;
    const bool above = AdviceTipAboveTray(windowRect, tip->size(), room);
    auto* label = qobject_cast<QLabel*>(tip);
    if (above && label) {
        const int frame = tip->width() -
                          QFontMetrics(QToolTip::font()).boundingRect(QRect(), 0, tipText_).width();
        tipText_ = Wrapped(shown_, trayRect.width() - qMax(0, frame) - 2);
        if (tipText_ != label->text()) {
            // The tooltip's own margin over its text stays as the tooltip made it.
            const QSize extra = tip->size() - tip->sizeHint();
            label->setText(tipText_);
            tip->resize(tip->sizeHint() + extra);
        }
    }
    const QPoint at = AdviceTipTopLeft(windowRect, trayRect, tip->size(), room, above);
    // move() places the window's frame, where a platform gives a tip one; not yet shown,
    // only the platform's window knows it.
    const QMargins margins = tip->windowHandle() ? tip->windowHandle()->frameMargins() : QMargins();
    tip->move(at - QPoint(margins.left(), margins.top()));
    // The window the tip is placed against, where a platform places popups against one.
    if (tip->windowHandle() && window_->windowHandle())
        tip->windowHandle()->setTransientParent(window_->windowHandle());
}

void AdviceTip::Show(QPoint globalPos) {
    if (!Adviser::CanAdvise(game_)) {
        shown_.clear();
        Mark(0, 0, 0);
        return;
    }
    unsigned hold = 0;
    unsigned release = 0;
    int write = 0;
    shown_ = Text(hold, release, write);
    shownAt_ = globalPos;
    QToolTip::setFont(Fonts::GameFont());
    ShowPlaced(globalPos);
    window_->setAccessibleDescription(shown_);
    Mark(hold, release, write);
    followed_ = TipLabel();
    if (followed_)
        followed_->installEventFilter(this);
    else
        Follow(); // no tooltip came up: nothing stays marked or described
}

void AdviceTip::Follow() {
    const bool up = QToolTip::isVisible() && QToolTip::text() == tipText_;
    // The first request's answer, in place of "wird berechnet …", while the tip is up (it
    // goes when the pointer leaves the window) and the turn is still the one asked about.
    if (up && shown_.startsWith(AdviceNotReadyText()) && Adviser::CanAdvise(game_) &&
        (source_->Request() || source_->Failed())) {
        Show(shownAt_);
        return;
    }
    if (up)
        return;
    Mark(0, 0, 0);
    if (window_->accessibleDescription() == shown_)
        window_->setAccessibleDescription(QString());
}
