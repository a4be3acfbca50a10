#pragma once

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace qrm::controls {

// Gives every widget of class C the accessible interface A; installed once per class, at the first
// construction, so assistive tools see the control's role, value and actions.
template <typename C, typename A> void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
            if (key == QLatin1String(C::staticMetaObject.className()))
                if (auto* control = qobject_cast<C*>(object))
                    return new A(control); // owned by Qt's accessibility cache
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

// What a screen reader hears of a control that shows a value: its caption, then the read-out as the screen
// shows it ("MIC 57Hz, -3dB"). Without a caption the control keeps the description it has.
inline void describeReadOut(QWidget* control, const QString& caption, const QString& readOut) {
    if (caption.isEmpty())
        return;
    const QString text = readOut.isEmpty() ? caption : caption + QStringLiteral(", ") + readOut;
    if (control->accessibleDescription() != text)
        control->setAccessibleDescription(text);
}

// Tells assistive technology that a two-state control's checked state flipped.
inline void notifyCheckedChanged(QObject* control) {
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent ev(control, changed);
    QAccessible::updateAccessibility(&ev);
}

// How an accessibility action reaches its control: `action` at once unless a runner is set. A window whose
// handlers may wait sets one that queues the action, so that the screen reader's call returns at once, or
// drops it while the window would refuse the mouse. A queued action still finds its control enabled, or
// does nothing.
using ActionRunner = std::function<void(QWidget* control, std::function<void()> action)>;
inline ActionRunner& actionRunner() {
    static ActionRunner runner;
    return runner;
}

// Base of every control's accessible interface. A disabled control, or one inside a disabled window, ignores
// every action, as it ignores the mouse: a screen reader must not start a second read while the window is
// disabled for the first one.
class ControlAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void doAction(const QString& name) final {
        if (widget()->isEnabled())
            deliver([name](ControlAccessible& self) { self.act(name); });
    }

protected:
    // An action on an enabled control.
    virtual void act(const QString& name) { QAccessibleWidget::doAction(name); }

    // Runs `f` on this control's interface now, or through the runner.
    void deliver(std::function<void(ControlAccessible&)> f) {
        const ActionRunner& runner = actionRunner();
        if (!runner) {
            f(*this);
            return;
        }
        QWidget* w = widget();
        // The interface may be gone by the time a queued action runs; the control's own is looked up then.
        runner(w, [control = QPointer<QWidget>(w), f = std::move(f)] {
            if (!control || !control->isEnabled())
                return;
            if (auto* self = dynamic_cast<ControlAccessible*>(QAccessible::queryAccessibleInterface(control)))
                f(*self);
        });
    }
};

// A control whose value assistive technology reads and may set; setting it obeys the same rule as actions.
class ValueControlAccessible : public ControlAccessible, public QAccessibleValueInterface {
public:
    using ControlAccessible::ControlAccessible;

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return ControlAccessible::interface_cast(t);
    }
    void setCurrentValue(const QVariant& value) final {
        if (widget()->isEnabled())
            deliver([value](ControlAccessible& self) {
                if (auto* valued = dynamic_cast<ValueControlAccessible*>(&self))
                    valued->setValueByUser(value);
            });
    }

protected:
    virtual void setValueByUser(const QVariant& value) = 0;
};

// A radio-like button: checked while its Value is true; its press action raises Click.
template <typename C> class OptionAccessible : public ControlAccessible {
public:
    explicit OptionAccessible(C* w) : ControlAccessible(w, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->value();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    void act(const QString& name) override {
        if (name == pressAction())
            emit control()->Click();
    }

private:
    C* control() const { return static_cast<C*>(widget()); }
};

} // namespace qrm::controls
