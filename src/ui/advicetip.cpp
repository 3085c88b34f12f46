#include "advicetip.h"

#include "advicesource.h"
#include "adviser.h"
#include "fonts.h"
#include "game.h"

#include <QContextMenuEvent>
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
        Show(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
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
