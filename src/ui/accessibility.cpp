/*
 * Lets assistive technology see a role, a checked state and a press action on chosen widgets.
 * SetRole and SetChecked store their values as dynamic properties on the widget; Factory, once
 * Install has registered it, builds a Control for widgets that have a role, and Control reads the
 * checked property afresh at each state query. Announce goes a separate way, through the widget's
 * accessible description and an optional process-wide listener.
 */
#include "accessibility.h"

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace {

const char* const RoleProperty = "quobbleAccessibleRole";
const char* const CheckedProperty = "quobbleAccessibleChecked";

std::function<void(QWidget*, const QString&)>& Listener() {
    static std::function<void(QWidget*, const QString&)> listener;
    return listener;
}

class Control : public QAccessibleWidget {
public:
    Control(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Without the property the control isn't checkable at all; SetChecked(false) makes it
        // checkable and unchecked.
        const QVariant checked = widget()->property(CheckedProperty);
        if (checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        if (widget()->hasFocus())
            state.focused = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Pressable() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction() || !Pressable() || !widget()->isEnabled()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        const QMetaObject* meta = widget()->metaObject();
        // Emits the signal by name without simulating a mouse press; a widget with both signals
        // emits only clicked.
        const char* signal = meta->indexOfSignal("clicked()") >= 0 ? "clicked" : "released";
        QMetaObject::invokeMethod(widget(), signal);
    }

private:
    bool Pressable() const {
        const QMetaObject* meta = widget()->metaObject();
        return meta->indexOfSignal("clicked()") >= 0 || meta->indexOfSignal("released()") >= 0;
    }
};

// Returning null leaves the object to Qt's other factories. Qt caches interfaces per object, so
// the role must be set before the first query.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new Control(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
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

void SetRole(QWidget* control, QAccessible::Role role) {
    control->setProperty(RoleProperty, int(role));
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

void Announce(QWidget* carrier, const QString& text) {
    // Setting a new description sends its change; a text told before (two equal throws)
    // is sent again, as it is news again.
    if (carrier->accessibleDescription() != text) {
        carrier->setAccessibleDescription(text);
    } else {
        QAccessibleEvent event(carrier, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (Listener())
        Listener()(carrier, text);
}

void SetAnnouncementListener(std::function<void(QWidget*, const QString&)> listener) {
    // An empty function turns listening off.
    Listener() = std::move(listener);
}

} // namespace Accessibility
