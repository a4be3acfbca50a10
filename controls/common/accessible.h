#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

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

// A radio-like button: checked while its Value is true; its press action raises Click.
template <typename C> class OptionAccessible : public QAccessibleWidget {
public:
    explicit OptionAccessible(C* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->value();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && control()->isEnabled())
            emit control()->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    C* control() const { return static_cast<C*>(widget()); }
};

} // namespace qrm::controls
