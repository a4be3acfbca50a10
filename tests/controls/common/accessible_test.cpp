#include "controls/C_Button/c_button.h"
#include "controls/C_ComboBox/c_combo_box.h"
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_Option/c_option.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ProgressBar/c_progress_bar.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace qrm::controls;

namespace {

struct Kind {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
};

const Kind kinds[] = {
    {"C_Button", [](QWidget* p) { return new C_Button(p); }},
    {"C_ComboBox",
     [](QWidget* p) {
         auto* c = new C_ComboBox(p);
         for (const char* item : {"KTV1", "KTV2", "EFF1", "EFF2"})
             c->AddItem(QString::fromLatin1(item));
         c->setTopIndex(0);
         return c;
     }},
    {"C_FlagBar", [](QWidget* p) { return new C_FlagBar(p); }},
    {"C_Option", [](QWidget* p) { return new C_Option(p); }},
    {"C_OptionEx", [](QWidget* p) { return new C_OptionEx(p); }},
    {"C_ProgressBar", [](QWidget* p) { return new C_ProgressBar(p); }},
    {"C_ScrollBar", [](QWidget* p) { return new C_ScrollBar(p); }},
};

// Everything an action could change: the control's own properties, the accessible state, which of its
// parts are shown (the drop-down's list) and the focus.
struct Snapshot {
    std::vector<QVariant> properties;
    quint64 state = 0;
    std::vector<bool> shown;
    bool focus = false;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(QWidget* w, QAccessibleInterface* iface) {
    Snapshot s;
    const QMetaObject* mo = w->metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        if (mo->property(i).isReadable())
            s.properties.push_back(mo->property(i).read(w));
    QAccessible::State st = iface->state();
    st.focused = false; // covered by focus below
    static_assert(sizeof st == sizeof s.state);
    std::memcpy(&s.state, &st, sizeof st);
    for (QWidget* child : w->findChildren<QWidget*>())
        s.shown.push_back(child->isVisible());
    s.focus = w->hasFocus();
    return s;
}

// A spy on every signal the control itself declares (Click, Scroll, MouseIn, ItemClick, ...).
std::vector<std::unique_ptr<QSignalSpy>> spyOnSignals(QWidget* w) {
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* mo = w->metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(w, m));
    }
    return spies;
}

int raised(const std::vector<std::unique_ptr<QSignalSpy>>& spies) {
    int n = 0;
    for (const auto& s : spies)
        n += int(s->count());
    return n;
}

// Every action the interface offers, plus the common ones a screen reader may try regardless, then the
// value interface's extremes; `after` looks at the control after each one, since two toggles cancel out.
void doEachAction(QAccessibleInterface* iface, const std::function<void(const QString&)>& after) {
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    QStringList names = actions->actionNames();
    names << QAccessibleActionInterface::pressAction() << QAccessibleActionInterface::toggleAction()
          << QAccessibleActionInterface::showMenuAction() << QAccessibleActionInterface::increaseAction()
          << QAccessibleActionInterface::decreaseAction() << QAccessibleActionInterface::setFocusAction();
    for (const QString& name : names) {
        actions->doAction(name);
        after(name);
    }
    if (QAccessibleValueInterface* value = iface->valueInterface()) {
        value->setCurrentValue(value->maximumValue());
        after(QStringLiteral("value to maximum"));
        value->setCurrentValue(value->minimumValue());
        after(QStringLiteral("value to minimum"));
    }
}

} // namespace

// A screen reader pressing "读取" while the window is disabled for a read must not start a second one: a
// control disabled through its window ignores every action and every value it is given.
TEST(AccessibleActions, IgnoredWhileTheWindowIsDisabled) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QWidget window;
        window.resize(200, 150);
        QWidget* control = kind.make(&window);
        control->move(10, 10);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        const auto spies = spyOnSignals(control);

        window.setEnabled(false);
        ASSERT_TRUE(control->isEnabledTo(&window));
        const Snapshot before = snapshot(control, iface);
        doEachAction(iface, [&](const QString& action) {
            EXPECT_EQ(raised(spies), 0) << action.toStdString();
            EXPECT_TRUE(snapshot(control, iface) == before) << action.toStdString();
        });

        // The same actions on the enabled window do reach the control.
        window.setEnabled(true);
        bool acted = false;
        doEachAction(iface, [&, last = snapshot(control, iface)](const QString&) mutable {
            const Snapshot now = snapshot(control, iface);
            acted = acted || raised(spies) > 0 || !(now == last);
            last = now;
        });
        EXPECT_TRUE(acted);
    }
}

// The control's own Enabled off acts the same way.
TEST(AccessibleActions, IgnoredWhileTheControlIsDisabled) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QWidget window;
        QWidget* control = kind.make(&window);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        const auto spies = spyOnSignals(control);
        control->setEnabled(false);
        const Snapshot before = snapshot(control, iface);
        doEachAction(iface, [&](const QString& action) {
            EXPECT_EQ(raised(spies), 0) << action.toStdString();
            EXPECT_TRUE(snapshot(control, iface) == before) << action.toStdString();
        });
    }
}
