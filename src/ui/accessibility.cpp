#include "accessibility.h"

#include "flatbutton.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace {

const char* const RoleProperty = "quobbleAccessibleRole";
const char* const UseProperty = "quobbleAccessibleUse";
const char* const CheckedProperty = "quobbleAccessibleChecked";
const char* const HiddenProperty = "quobbleAccessibleHidden";
const char* const PendingProperty = "quobblePendingNews";

using Accessibility::Use;

std::function<void(QWidget*, const QString&)>& Listener() {
    static std::function<void(QWidget*, const QString&)> listener;
    return listener;
}

// Whether a shown sibling that lies above the control, or above one of its parents, covers
// it whole. A frame that lets the clicks through (a focus mark) covers nothing.
bool Covered(const QWidget* control) {
    for (const QWidget* part = control; part && !part->isWindow(); part = part->parentWidget()) {
        const QObjectList& siblings = part->parentWidget()->children();
        const QRect box = part->geometry();
        for (qsizetype i = siblings.indexOf(part) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible() &&
                !above->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                above->geometry().contains(box))
                return true;
        }
    }
    return false;
}

class Control : public QAccessibleWidget {
public:
    Control(QWidget* widget, QAccessible::Role role, Use use)
        : QAccessibleWidget(widget, role)
        , use_(use) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant checked = widget()->property(CheckedProperty);
        if (checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
            state.readOnly = use_ == Use::Read;
        }
        if (use_ == Use::Focus)
            state.focusable = true;
        if (widget()->hasFocus())
            state.focused = true;
        if (!state.invisible && Covered(widget()))
            state.invisible = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Pressable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction() || !Pressable()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        const QMetaObject* meta = widget()->metaObject();
        const char* signal = meta->indexOfSignal("clicked()") >= 0 ? "clicked" : "released";
        QMetaObject::invokeMethod(widget(), signal);
    }

    // The children a screen reader finds: every child control but the hidden ones.
    int childCount() const override { return Children().size(); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return Children().indexOf(static_cast<QWidget*>(child->object()));
    }

private:
    bool Pressable() const {
        if (use_ == Use::Read || !widget()->isEnabled())
            return false;
        const QMetaObject* meta = widget()->metaObject();
        return meta->indexOfSignal("clicked()") >= 0 || meta->indexOfSignal("released()") >= 0;
    }

    QList<QWidget*> Children() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->property(HiddenProperty).toBool())
                children << child;
        }
        return children;
    }

    Use use_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const QVariant role = object->property(RoleProperty);
    if (role.isValid())
        return new Control(widget, QAccessible::Role(role.toInt()),
                           Use(object->property(UseProperty).toInt()));
    // A flat button reads as a push button that a covering panel hides; its focus follows
    // its own focus policy.
    if (qobject_cast<FlatButton*>(object))
        return new Control(widget, QAccessible::Button, Use::Press);
    return nullptr;
}

// A window's notifications, taken in turn: a screen reader that reads a notification's
// name some time after it showed (while the game is busy) still reads the news it
// showed with, as long as fewer than this many passes told news meanwhile.
constexpr int NewsNotifications = 4;

QList<QWidget*> NewsOf(QWidget* window) {
    QList<QWidget*> ring = window->findChildren<QWidget*>(QLatin1String(Accessibility::NewsName),
                                                          Qt::FindDirectChildrenOnly);
    while (ring.size() < NewsNotifications) {
        auto* news = new QWidget(window);
        Accessibility::SetRole(news, QAccessible::Notification, Use::Read);
        news->setObjectName(QLatin1String(Accessibility::NewsName));
        // One pixel that draws nothing and takes no click.
        news->setGeometry(0, 0, 1, 1);
        news->setAttribute(Qt::WA_TransparentForMouseEvents);
        news->hide();
        ring << news;
    }
    return ring;
}

QString Sentences(const QStringList& texts) {
    QStringList sentences;
    for (const QString& text : texts)
        sentences << (text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.'));
    return sentences.join(QLatin1Char(' '));
}

// The first news of a pass: the next notification shows with it as its name, and the one
// shown before goes.
void Tell(QWidget* window, const QString& text) {
    const QList<QWidget*> ring = NewsOf(window);
    const auto shown = std::find_if(ring.begin(), ring.end(),
                                    [](const QWidget* news) { return news->isVisible(); });
    QWidget* next = ring[shown == ring.end() ? 0 : (shown - ring.begin() + 1) % ring.size()];
    if (shown != ring.end())
        (*shown)->hide();
    next->setAccessibleName(text);
    next->show();
}

} // namespace

namespace Accessibility {

void Install() {
    // The static initialiser runs once, so repeated calls register one factory.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void SetRole(QWidget* control, QAccessible::Role role, Use use) {
    control->setProperty(RoleProperty, int(role));
    control->setProperty(UseProperty, int(use));
}

void SetChecked(QWidget* control, bool checked) {
    const QVariant before = control->property(CheckedProperty);
    control->setProperty(CheckedProperty, checked);
    // A first SetChecked(false) still sends an event, a second one doesn't. The property is stored
    // beforehand, so listeners querying state() see the new value.
    if (before.isValid() && before.toBool() == checked)
        return;
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true for unchecking too.
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void SetName(QWidget* control, const QString& name) {
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
}

void Hide(QWidget* control) {
    control->setProperty(HiddenProperty, true);
}

void Announce(QWidget* carrier, const QString& text) {
    // The first news of a pass shows at once, before the rest of the pass sends its
    // changes: a screen reader works through them in order, and the game may be busy
    // right after (a computer turn). The news told later in the pass joins it.
    QWidget* window = carrier->window();
    QStringList texts = window->property(PendingProperty).toStringList();
    texts << text;
    window->setProperty(PendingProperty, texts);
    if (texts.size() == 1) {
        Tell(window, Sentences(texts));
        QMetaObject::invokeMethod(
            window, [window] { window->setProperty(PendingProperty, QVariant()); },
            Qt::QueuedConnection);
    } else {
        QWidget* shown = nullptr;
        for (QWidget* news : NewsOf(window))
            if (news->isVisible())
                shown = news;
        if (shown)
            shown->setAccessibleName(Sentences(texts));
    }
    if (Listener())
        Listener()(carrier, text);
}

void SetAnnouncementListener(std::function<void(QWidget*, const QString&)> listener) {
    // An empty function turns listening off.
    Listener() = std::move(listener);
}

} // namespace Accessibility
