#include "advicetip.h"

#include "advicesource.h"
#include "adviser.h"
#include "fonts.h"
#include "game.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

AdviceTip::AdviceTip(const Game& game, AdviceSource& source, QWidget* window)
    : QObject(window)
    , game_(game)
    , source_(&source)
    , window_(window) {
    setObjectName(QStringLiteral("adviceTip"));
    follow_.setInterval(200);
    connect(&follow_, &QTimer::timeout, this, &AdviceTip::Follow);
    window->installEventFilter(this);
}

bool AdviceTip::eventFilter(QObject* watched, QEvent* event) {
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

void AdviceTip::Show(QPoint globalPos) {
    if (!Adviser::CanAdvise(game_)) {
        shown_.clear();
        return;
    }
    const Adviser* adviser = source_->Request();
    if (adviser)
        shown_ = AdviceText(adviser->Best(game_), game_);
    else if (source_->Failed())
        shown_ = QStringLiteral("Bester Zug: kann nicht berechnet werden");
    else
        shown_ = AdviceNotReadyText();
    QToolTip::setFont(Fonts::GameFont());
    QToolTip::showText(globalPos, shown_, window_);
    window_->setAccessibleDescription(shown_);
    follow_.start();
}

void AdviceTip::Follow() {
    if (QToolTip::isVisible() && QToolTip::text() == shown_)
        return;
    follow_.stop();
    if (window_->accessibleDescription() == shown_)
        window_->setAccessibleDescription(QString());
}
