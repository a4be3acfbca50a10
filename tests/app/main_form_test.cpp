#include "app/application.h"
#include "app/command_dispatch.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/startup_check.h"
#include "controls/C_Button/c_button.h"
#include "controls/C_ComboBox/c_combo_box.h"
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_Option/c_option.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ProgressBar/c_progress_bar.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "i18n/language.h"
#include "i18n/link_text.h"
#include "panel/heading_strip.h"
#include "panel/parameter_panel.h"
#include "params/param_map.h"
#include "tests/link/link_fixture.h"
#include "tests/support/recording_messages.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using qrm::LayoutKind;
using qrm::MainForm;
using qrm::controls::C_ScrollBar;

int px(int twips) {
    return qRound(twips / 15.0);
}

QPoint onWindow(const QWidget* w) {
    return w->mapTo(w->window(), QPoint(0, 0));
}

struct Window {
    explicit Window(LayoutKind layout, qrm::link::LinkTiming timing = qrm::test::shortTiming())
        : form(qrm::createMainWindow(layout, &messages, timing)) {}
    qrm::test::PortDirectory ports; // before the window: its scans see only this directory
    qrm::test::RecordingMessages messages;
    std::unique_ptr<MainForm> form;
    qrm::panel::PanelControls& c() { return form->controls(); }
};

// --- layout table

struct LayoutFigures {
    LayoutKind layout;
    const char* caption;
    QSize client;
    QPoint text2, text3, text4;
    std::array<QPoint, 6> pictures;
    int micTop;
    QRect frame1;
    QPoint frame2;
    int faderHeight;
    int listHeight;
    QSize progress;
    const char* model;
    double modelPoints;
};

const LayoutFigures kFigures[] = {
    {LayoutKind::Big,
     "Tonaro  ",
     {13980, 10110},
     {510, 1320},
     {420, 3660},
     {480, 6090},
     {{{810, 1280}, {1540, 1260}, {860, 3640}, {550, 6080}, {600, 6040}, {560, 1280}}},
     3660,
     {300, 1240, 10200, 1780},
     {300, 6030},
     1660,
     285,
     {11070, 375},
     "QRM-460",
     21.75},
    {LayoutKind::Small,
     "Vireo",
     {13905, 8445},
     {590, 1040},
     {420, 3046},
     {560, 5060},
     {{{900, 1000}, {1640, 1000}, {860, 3030}, {600, 5040}, {700, 5020}, {560, 1280}}},
     3046,
     {380, 1000, 10200, 1500},
     {380, 5020},
     1500,
     240,
     {11370, 345},
     "         ",
     18},
};

TEST(MainForm, FollowsTheLayoutTableOfEachLayout) {
    for (const LayoutFigures& f : kFigures) {
        SCOPED_TRACE(f.caption);
        Window w(f.layout);
        MainForm& form = *w.form;
        auto& c = w.c();
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(f.caption));
        EXPECT_EQ(form.size(), QSize(px(f.client.width()), px(f.client.height())));
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
        const auto near = [](QPoint actual, QPoint twips) {
            return (actual - QPoint(px(twips.x()), px(twips.y()))).manhattanLength() <= 2;
        };
        EXPECT_TRUE(near(onWindow(c.upperHeading), f.text2));
        EXPECT_TRUE(near(onWindow(c.middleHeading), f.text3));
        EXPECT_TRUE(near(onWindow(c.lowerHeading), f.text4));
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(near(onWindow(c.headingStrips[i]), f.pictures[i])) << "Picture" << i + 1;
        for (int i = 0; i < 9; ++i) {
            const C_ScrollBar* fader = c.micFaders[static_cast<std::size_t>(i)];
            EXPECT_EQ(fader->pos(), QPoint(px(380 + 1100 * i), px(f.micTop))) << i;
        }
        EXPECT_EQ(c.upperPanel->geometry(),
                  QRect(px(f.frame1.x()), px(f.frame1.y()), px(f.frame1.width()), px(f.frame1.height())));
        EXPECT_EQ(c.lowerPanel->pos(), QPoint(px(f.frame2.x()), px(f.frame2.y())));
        EXPECT_EQ(c.lowerPanel->size(), c.upperPanel->size());
        for (QFrame* frame : {c.upperPanel, c.lowerPanel}) {
            EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
            EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(61, 63, 63));
        }
        EXPECT_EQ(c.musicFaders[0]->height(), px(f.faderHeight));
        EXPECT_EQ(c.micFaders[0]->height(), px(f.faderHeight));
        EXPECT_EQ(c.musicPresetList->height(), px(f.listHeight));
        EXPECT_EQ(c.progressBar->size(), QSize(px(f.progress.width()), px(f.progress.height())));
        EXPECT_EQ(c.modelLabel->text(), QString::fromUtf8(f.model));
        EXPECT_DOUBLE_EQ(c.modelLabel->font().pointSizeF(), f.modelPoints);
        EXPECT_TRUE(c.modelLabel->font().bold());
        EXPECT_EQ(c.statusLabel->font().family(), QStringLiteral("幼圆"));
        EXPECT_DOUBLE_EQ(c.statusLabel->font().pointSizeF(), 14.25);
        EXPECT_EQ(c.statusLabel->palette().color(QPalette::WindowText), QColor(Qt::cyan));
        EXPECT_TRUE(c.statusLabel->alignment() & Qt::AlignHCenter);
        const QStringList captions{"读取", "上传", "导入", "保存"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.commandButtons[static_cast<std::size_t>(i)]->caption(), captions[i]);
        for (const char* text : {"开机", "最小", "最大", "模式"}) {
            const QString t = QString::fromUtf8(text);
            const auto labels = form.findChildren<QLabel*>();
            EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == t; }),
                      3)
                << text;
        }
    }
}

// Two siblings may share pixels only where the design has to: a heading strip lies on the (hidden)
// title band of the faders below it, and a narrowly spaced fader's empty left margin may lie under its
// neighbour or a switch. Anything else overlapping is a layout fault.
bool toleratedOverlap(const QWidget* a, const QWidget* b) {
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        const auto* fader = qobject_cast<const C_ScrollBar*>(y);
        if (!fader)
            continue;
        const QRect shared = x->geometry().intersected(fader->geometry()).translated(-fader->pos());
        if (qobject_cast<const qrm::panel::HeadingStrip*>(x) && shared.bottom() < 14)
            return true; // above the read-out box
        if (shared.right() < 10)
            return true; // left of the scale captions, which end just short of the track
    }
    return false;
}

void expectCleanLayout(QWidget* parent) {
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : children) {
        if (a->isHidden() || a->isWindow())
            continue;
        const QRect inside = QRect(QPoint(0, 0), parent->size());
        // Faders inside the short panels stand two pixels lower than the panel is high (layout table).
        const int slack = qobject_cast<C_ScrollBar*>(a) && qobject_cast<QFrame*>(parent) ? 2 : 0;
        EXPECT_TRUE(inside.adjusted(0, 0, 0, slack).contains(a->geometry()))
            << a->objectName().toStdString() << " clipped by " << parent->objectName().toStdString();
        for (QWidget* b : children) {
            if (b <= a || b->isHidden() || b->isWindow() || !a->geometry().intersects(b->geometry()))
                continue;
            EXPECT_TRUE(toleratedOverlap(a, b))
                << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
        }
        expectCleanLayout(a);
    }
}

TEST(MainForm, NoVisibleControlsOverlapOnAnyPageOrProgram) {
    for (LayoutKind layout : {LayoutKind::Big, LayoutKind::Small}) {
        Window w(layout);
        for (int page : {0, 1})
            for (int program : {0, 1, 20, 21}) {
                SCOPED_TRACE(testing::Message() << int(layout) << " page " << page << " program " << program);
                w.form->panel().ShowMusicPage(page);
                w.form->panel().ShowEffectProgram(program);
                expectCleanLayout(w.form.get());
            }
    }
}

// --- loading

TEST(MainForm, LoadShowsTheFirstViewsAndTheFactoryValuesAndStartsScanning) {
    Window w(LayoutKind::Big, {});
    auto& c = w.c();
    EXPECT_TRUE(c.musicPageButtons[0]->value());
    EXPECT_FALSE(c.musicPageButtons[1]->value());
    EXPECT_FALSE(c.musicFaders[0]->isHidden());
    EXPECT_TRUE(c.musicFaders[8]->isHidden());
    EXPECT_FALSE(c.ktvFaders[0]->isHidden());
    EXPECT_TRUE(c.effFaders[0]->isHidden());
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(c.headingStrips[i]->isHidden(), !(i == 0 || i == 2 || i == 3)) << "Picture" << i + 1;
    for (QLineEdit* t : {c.upperHeading, c.middleHeading, c.lowerHeading})
        EXPECT_TRUE(t->isHidden());
    EXPECT_EQ(c.middleHeading->text(),
              QStringLiteral("       57Hz       134Hz       400Hz        1KHz       2.5KHz       "
                             "6.3KHz      16KHz    MIC H_Curve   MIC LowCut"));
    EXPECT_FALSE(c.musicFaders[0]->titleVisible());
    EXPECT_FALSE(c.micFaders[0]->titleVisible());
    EXPECT_FALSE(c.ktvFaders[0]->titleVisible());
    EXPECT_FALSE(c.effFaders[0]->titleVisible());

    EXPECT_EQ(c.musicPresetList->topIndex(), 0);
    EXPECT_EQ(c.musicPresetList->itemText(0), QStringLiteral("MUSIC1"));
    EXPECT_EQ(c.micPresetList->itemText(5), QStringLiteral("MIC6"));
    EXPECT_EQ(c.echoProgramList->count(), 4);
    EXPECT_EQ(c.echoProgramList->itemText(0), QStringLiteral("KTV1"));
    EXPECT_EQ(w.form->store().CurrentEffectProgram, 0);
    EXPECT_EQ(w.form->store().address(qrm::params::Bank::Mic, 7), 8); // addresses came from the tags

    EXPECT_EQ(c.micFaders[0]->value(), 7); // MIC1's first band
    EXPECT_EQ(c.musicFaders[7]->value(), 1);
    const QStringList powerOn{"20", "80", "MUS1", "30", "80", "MIC1", "36", "80", "KTV1"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(c.powerOnEntries[static_cast<std::size_t>(i)]->text(), powerOn[i]) << i;
    EXPECT_EQ(c.masterFaders[0]->value(), 20);
    EXPECT_EQ(c.masterFaders[2]->value(), 36);

    EXPECT_EQ(w.form->commLog().text, QStringLiteral("双击清空显示 , 可拉长或宽"));
    EXPECT_TRUE(w.form->connection().commConnectTimer().isActive());
    EXPECT_EQ(w.form->connection().commConnectTimer().interval(), 100);
    EXPECT_EQ(c.statusLabel->text(), QStringLiteral("未连接"));
    EXPECT_TRUE(w.messages.entries.empty());
}

// --- log shortcut

class KeySpy : public QObject {
public:
    QString typed;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            typed += static_cast<QKeyEvent*>(event)->text();
        return false;
    }
};

TEST(MainForm, LowercaseWOpensTheLogWindowAndStillReachesTheFocusedField) {
    Window w(LayoutKind::Small);
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    QLineEdit* field = w.c().powerOnEntries[4];
    KeySpy spy;
    field->installEventFilter(&spy);
    field->setFocus();
    ASSERT_EQ(w.form->focusWidget(), field);

    QTest::keyClick(w.form->windowHandle(), 'W');
    EXPECT_EQ(w.form->commIndicator(), nullptr);
    QTest::keyClick(w.form->windowHandle(), 'w');
    ASSERT_NE(w.form->commIndicator(), nullptr);
    EXPECT_TRUE(w.form->commIndicator()->isVisible());
    EXPECT_EQ(spy.typed, QStringLiteral("Ww"));
    EXPECT_TRUE(w.form->commLog().enabled);
}

TEST(MainForm, LogOpenedAfterTheScansSaysWhyEachPortDoesNotOpen) {
    Window w(LayoutKind::Small);
    // A second panel beside a first one: the port is held by another program.
    w.ports.placeUnit(3);
    QSerialPort other(w.ports.path() + QStringLiteral("/com3"));
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    int heldSeen = 0;
    QObject::connect(&w.form->connection(), &qrm::link::ConnectionManager::portFailed,
                     [&](int n, const qrm::Failure&) { heldSeen += n == 3 ? 1 : 0; });
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    // Two scans have found the port held with the log closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldSeen >= 2; }, 10000));
    EXPECT_FALSE(w.form->commLog().text.contains(QStringLiteral("端口 3")));

    QTest::keyClick(w.form->windowHandle(), 'w');
    ASSERT_NE(w.form->commIndicator(), nullptr);
    const QString shown = w.form->commIndicator()->text()->toPlainText();
    EXPECT_EQ(shown.count(QStringLiteral("端口 3 无法打开")), 1) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("正被其他程序使用"))) << shown.toStdString();
}

// --- exit

// For runs of frames that must not be cut short by a keep-alive a loaded machine answered late.
qrm::link::LinkTiming unhurried() {
    qrm::link::LinkTiming t = qrm::test::shortTiming();
    t.replyTimeoutMs = 4000;
    t.keepAliveMs = 60000;
    t.watchdogMs = 4000;
    return t;
}

struct Connected : Window {
    explicit Connected(qrm::link::LinkTiming timing = qrm::test::shortTiming())
        : Window(LayoutKind::Big, timing) {
        unit = &ports.placeUnit(5);
        QObject::connect(unit, &qrm::sim::PtyUnit::requestReceived,
                         [this](const QByteArray&) { ++requests; });
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->engine().linkUp() && form->isEnabled(); }, 10000));
    }
    qrm::sim::PtyUnit* unit = nullptr;
    int requests = 0;
};

TEST(MainForm, NoToTheExitQuestionChangesNothing) {
    Connected w;
    w.form->show();
    const qrm::params::PresetStore before = w.form->store();
    w.messages.answer = false;
    EXPECT_FALSE(w.form->close());
    ASSERT_EQ(w.messages.entries.size(), 1u);
    EXPECT_EQ(w.messages.entries[0].kind, QStringLiteral("question"));
    EXPECT_EQ(w.messages.entries[0].text, QStringLiteral("确定要退出应用程序吗？"));
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_TRUE(w.form->port().isOpen());
    EXPECT_TRUE(w.form->engine().linkUp());
    EXPECT_EQ(w.form->store(), before);
    EXPECT_FALSE(w.form->isUnloaded());
}

TEST(MainForm, YesClosesThePortAndTheUnitHearsNothingMore) {
    Connected w;
    w.form->show();
    w.form->showCommIndicator();
    QPointer<QWidget> log = w.form->commIndicator();
    bool unloaded = false;
    QObject::connect(w.form.get(), &MainForm::unloaded, [&] { unloaded = true; });
    const int before = w.requests;
    w.messages.answer = true;
    EXPECT_TRUE(w.form->close());
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(w.form->port().isOpen());
    EXPECT_TRUE(!log || !log->isVisible());
    w.form.reset(); // the process ends with the window
    // Longer than a keep-alive and a scan, in case a timer outlived the window; then a request of the
    // test's own, answered, so nothing the window wrote can still be on its way.
    QTest::qWait(2 * qrm::test::shortTiming().keepAliveMs + qrm::test::shortTiming().scanIntervalMs);
    qrm::link::LinkPort marker;
    ASSERT_TRUE(marker.openPath(w.unit->devicePath()));
    ASSERT_TRUE(marker.ConfigurePort());
    const QByteArray identify = QByteArray::fromHex("cde20000006e");
    marker.write(identify);
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.QueryRxPending() > 0; }, 10000));
    EXPECT_EQ(w.requests, before + 1);
    EXPECT_EQ(w.unit->unit().requests().last(), identify);
    EXPECT_EQ(w.messages.entries.size(), 1u);
}

// --- dragging

QPoint backgroundPoint(const MainForm& form) {
    const QPoint p(4, form.height() - 4);
    EXPECT_EQ(form.childAt(p), nullptr);
    return p;
}

TEST(MainForm, OnlyAPressOnTheBackgroundDragsTheWindow) {
    Window w(LayoutKind::Small);
    MainForm& form = *w.form;
    form.move(10, 10);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow* win = form.windowHandle();
    for (QWidget* control : std::initializer_list<QWidget*>{w.c().micFaders[0], w.c().commandButtons[1],
                                                            w.c().upperPanel, w.c().statusLabel}) {
        const QPoint p = onWindow(control) + QPoint(control->width() / 2, control->height() / 2);
        QTest::mousePress(win, Qt::LeftButton, {}, p);
        EXPECT_FALSE(form.isDragging()) << control->objectName().toStdString();
        QTest::mouseRelease(win, Qt::LeftButton, {}, p);
    }
    const QPoint start = backgroundPoint(form);
    const QPoint origin = form.pos();
    QTest::mousePress(win, Qt::RightButton, {}, start);
    EXPECT_TRUE(form.isDragging());
    QTest::mouseMove(win, start + QPoint(30, 20));
    EXPECT_EQ(form.pos(), origin + QPoint(30, 20));
    QTest::mouseRelease(win, Qt::RightButton, {}, start + QPoint(30, 20));
    EXPECT_FALSE(form.isDragging());
}

TEST(MainForm, AMoveOverTheBackgroundReturnsPushButtonsToNormal) {
    Window w(LayoutKind::Small);
    MainForm& form = *w.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* button = w.c().commandButtons[2];
    button->setState(qrm::controls::C_Button::Hover);
    QTest::mouseMove(form.windowHandle(), backgroundPoint(form));
    EXPECT_EQ(button->state(), qrm::controls::C_Button::Normal);
}

// --- command buttons

TEST(CommandDispatch, RunsTheCommandOfEachButtonOrRefuses) {
    struct Case {
        int index;
        const char* ran; // "" when nothing runs
    };
    const Case cases[] = {{0, "read"}, {1, "upload"}, {2, "import"}, {3, "save"}, {4, ""}, {-1, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        QString ran;
        qrm::CommandHandlers all{[&] { ran = "read"; }, [&] { ran = "upload"; }, [&] { ran = "import"; },
                                 [&] { ran = "save"; }};
        qrm::test::RecordingMessages messages;
        qrm::dispatchCommand(k.index, all, messages);
        EXPECT_EQ(ran, QString::fromLatin1(k.ran));
        EXPECT_TRUE(messages.entries.empty());
        qrm::dispatchCommand(k.index, {}, messages);
        EXPECT_EQ(messages.texts(), QString(k.ran).isEmpty() ? QStringList() : QStringList{"不可用！"});
    }
}

TEST(MainForm, ReadAndUploadButtonsReachTheirCommands) {
    Window w(LayoutKind::Big);
    emit w.c().commandButtons[0]->Click();
    emit w.c().commandButtons[1]->Click();
    EXPECT_EQ(w.messages.texts(), (QStringList{"还没有连接到目标机。", "还没有连接到目标机。"}));
}

// The log is the technician's window: while a read holds the main window disabled, it stays enabled
// and its text can be scrolled, selected and cleared by a double-click.
TEST(MainForm, TheLogWindowStaysUsableWhileTheMainWindowIsDisabled) {
    Connected w(unhurried());
    w.form->show();
    w.form->showCommIndicator();
    qrm::CommIndicator* log = w.form->commIndicator();
    ASSERT_NE(log, nullptr);
    bool checked = false;
    QObject::connect(w.unit, &qrm::sim::PtyUnit::requestReceived, [&](const QByteArray&) {
        if (checked || w.requests < 100)
            return;
        checked = true;
        EXPECT_FALSE(w.form->isEnabled());
        EXPECT_TRUE(log->isEnabled());
        EXPECT_TRUE(log->text()->isEnabled());
        log->refresh();
        QWidget* view = log->text()->viewport();
        const QPoint p = view->rect().center();
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(p), QPointF(view->mapToGlobal(p)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        EXPECT_TRUE(w.form->commLog().text.size() < 10);
    });
    w.form->commandClicked(0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.form->isEnabled());
}

// Yes to the exit question while a scan waits for an answer: no port is opened after it.
TEST(MainForm, ExitDuringAScanOpensNoFurtherPort) {
    qrm::test::PortDirectory ports;
    qrm::sim::UnitOptions mute;
    mute.silentAfter = 0;
    for (int n = 1; n <= 12; ++n)
        ports.placeUnit(n, mute);
    qrm::test::RecordingMessages messages;
    messages.answer = true;
    auto form = qrm::createMainWindow(LayoutKind::Big, &messages, qrm::test::shortTiming());
    QList<int> tried;
    bool unloaded = false;
    QObject::connect(&form->connection(), &qrm::link::ConnectionManager::portTried, [&](int n) {
        tried << n;
        if (n == 2)
            QTimer::singleShot(10, form.get(), [&] { form->close(); });
    });
    QObject::connect(form.get(), &MainForm::unloaded, [&] { unloaded = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded; }, 5000));
    QTest::qWait(3 * qrm::test::shortTiming().connectTimeoutMs + qrm::test::shortTiming().scanIntervalMs);
    EXPECT_EQ(tried, (QList<int>{1, 2}));
    EXPECT_FALSE(form->port().isOpen());
    EXPECT_FALSE(form->engine().linkUp());
}

// Runs an action at the moment a widget is enabled again, from inside the call that enables it.
class EnabledWatch : public QObject {
public:
    explicit EnabledWatch(QWidget* widget, std::function<void()> action)
        : widget_(widget), action_(std::move(action)) {
        widget_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::EnabledChange && widget_->isEnabled())
            action_();
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> action_;
};

// A close request while a read holds the window disabled, at its last request, or as its end enables the
// window again: the question comes at once. No lets the read run to its end; Yes ends it, the unit hears
// nothing more and nothing more is shown. The request is the window system's own path (QWindow::close),
// made in the middle of the read's wait for an answer, where the window system's message is handled.
TEST(MainForm, AClosedWindowAsksAtOnceWhileAReadRuns) {
    enum class When { MidRead, LastRequest, Reenabled };
    struct Case {
        const char* name;
        When when;
        bool yes;
    };
    const Case cases[] = {{"mid-read, No", When::MidRead, false},
                          {"last request, No", When::LastRequest, false},
                          {"window enabled again, No", When::Reenabled, false},
                          {"mid-read, Yes", When::MidRead, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Connected w(unhurried());
        w.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
        const int before = w.requests;
        bool closeRequested = false;
        const auto requestClose = [&] {
            if (closeRequested)
                return;
            closeRequested = true;
            w.form->windowHandle()->close();
        };
        QObject::connect(w.unit, &qrm::sim::PtyUnit::requestReceived, w.form.get(), [&](const QByteArray&) {
            const int heard = w.requests - before;
            if ((k.when == When::MidRead && heard == 100) || (k.when == When::LastRequest && heard == 211))
                requestClose();
        });
        EnabledWatch reenabled(w.form.get(), [&] {
            if (k.when == When::Reenabled && w.requests - before == 211)
                requestClose();
        });
        int heardAtQuestion = -1;
        bool disabledAtQuestion = false;
        w.messages.answer = k.yes;
        w.messages.onMessage = [&](const qrm::test::RecordingMessages::Entry&) {
            heardAtQuestion = w.requests - before;
            disabledAtQuestion = !w.form->isEnabled();
        };

        QTest::mouseClick(w.c().commandButtons[0], Qt::LeftButton);

        ASSERT_TRUE(closeRequested);
        EXPECT_EQ(w.messages.texts(), QStringList{QStringLiteral("确定要退出应用程序吗？")});
        EXPECT_EQ(disabledAtQuestion, k.when != When::Reenabled);
        EXPECT_TRUE(w.form->isEnabled());
        EXPECT_EQ(w.form->isUnloaded(), k.yes);
        EXPECT_EQ(w.form->port().isOpen(), !k.yes);
        QTest::qWait(50);
        EXPECT_EQ(w.requests - before, k.yes ? heardAtQuestion : 211);
    }
}

// A command started inside another one's wait (the window is disabled, but a handler can still be
// reached) does nothing: one read, 211 frames.
TEST(MainForm, ACommandNeverStartsInsideAnother) {
    Connected w(unhurried());
    w.form->show();
    const int before = w.requests;
    QObject::connect(w.unit, &qrm::sim::PtyUnit::requestReceived, [&](const QByteArray&) {
        if (w.requests == before + 50)
            for (int k : {0, 1, 3})
                w.form->commandClicked(k);
    });
    w.form->commandClicked(0);
    EXPECT_EQ(w.requests - before, 211);
    EXPECT_TRUE(w.messages.entries.empty());
    // The guard ends with the command: the next read runs.
    w.form->commandClicked(0);
    EXPECT_EQ(w.requests - before, 422);
}

// The window captions are the design's own: Qt's window system layer appends a set display name to every
// caption, so the panel sets none and names its desktop entry instead.
TEST(Application, CaptionsCarryNoSuffix) {
    qrm::configureApplication();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("qrm460-panel"));
}

// Every heading of every strip is drawn whole and inside its strip, in both layouts and every view.
TEST(MainForm, HeadingLabelsFitInsideTheirStrips) {
    for (LayoutKind layout : {LayoutKind::Big, LayoutKind::Small}) {
        Window w(layout);
        for (int page : {0, 1})
            for (int program : {0, 20}) {
                w.form->panel().ShowMusicPage(page);
                w.form->panel().ShowEffectProgram(program);
                for (const qrm::panel::HeadingStrip* strip : w.c().headingStrips) {
                    if (strip->isHidden())
                        continue;
                    for (int i = 0; i < strip->labels().size(); ++i) {
                        SCOPED_TRACE(testing::Message()
                                     << int(layout) << " " << strip->labels()[i].toStdString());
                        const auto place = strip->labelPlace(i);
                        const QFontMetrics fm(qrm::panel::HeadingStrip::labelFont(place.pixelSize));
                        EXPECT_GE(place.rect.left(), 0);
                        EXPECT_LE(place.rect.right(), strip->width() - 1);
                        EXPECT_LE(fm.horizontalAdvance(strip->labels()[i]), place.rect.width());
                    }
                }
            }
    }
}

// --- language

// Ideographs, CJK punctuation and full-width forms: what a Chinese text leaves behind in an English one.
bool hasChinese(const QString& text) {
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(cjk);
}

// Every text of the window and its children that holds a Chinese character: what is drawn, what a tooltip
// or the title bar shows, and what assistive technology reads.
QStringList chineseTexts(QWidget* window) {
    QStringList found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        QList<std::pair<const char*, QString>> texts{{"title", w->windowTitle()},
                                                     {"tooltip", w->toolTip()},
                                                     {"status tip", w->statusTip()},
                                                     {"what's this", w->whatsThis()},
                                                     {"accessible name", w->accessibleName()},
                                                     {"accessible description", w->accessibleDescription()}};
        if (const auto* label = qobject_cast<QLabel*>(w))
            texts.append({"text", label->text()});
        if (const auto* line = qobject_cast<QLineEdit*>(w))
            texts.append({{"text", line->text()}, {"placeholder", line->placeholderText()}});
        if (const auto* edit = qobject_cast<QPlainTextEdit*>(w))
            texts.append({"text", edit->toPlainText()});
        if (const auto* button = qobject_cast<QAbstractButton*>(w))
            texts.append({"text", button->text()});
        if (const auto* button = qobject_cast<qrm::controls::C_Button*>(w))
            texts.append({"caption", button->caption()});
        if (const auto* option = qobject_cast<qrm::controls::C_Option*>(w))
            texts.append({"caption", option->caption()});
        if (const auto* list = qobject_cast<qrm::controls::C_ComboBox*>(w)) {
            texts.append({"face", list->text()});
            for (int i = 0; i < list->count(); ++i)
                texts.append({"item", list->itemText(i)});
        }
        if (const auto* fader = qobject_cast<C_ScrollBar*>(w))
            texts.append({{"title", fader->title()},
                          {"read-out", fader->valueTip()},
                          {"scale", fader->text1() + fader->text2() + fader->text3()}});
        if (const auto* strip = qobject_cast<qrm::panel::HeadingStrip*>(w))
            texts.append({"headings", strip->labels().join(' ')});
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
            for (const QAccessible::Text t :
                 {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
                texts.append({"accessible text", a->text(t)});
        for (const auto& [what, text] : texts)
            if (hasChinese(text))
                found << QStringLiteral("%1 %2: %3").arg(w->objectName(), QLatin1String(what), text);
    }
    return found;
}

// The program started under an English locale, as main() sets up the language; Chinese again afterwards,
// as the other tests expect.
struct InEnglish {
    InEnglish() { EXPECT_TRUE(qrm::i18n::setUpLanguage({"qrm460-panel", "--lang", "en"}).isEmpty()); }
    ~InEnglish() { qrm::i18n::useLanguage(qrm::i18n::Language::Chinese); }
    InEnglish(const InEnglish&) = delete;
    InEnglish& operator=(const InEnglish&) = delete;
};

// In English the window shows no Chinese in any layout, page or echo program, and says "Not connected" and
// "Read" where the Chinese window says 未连接 and 读取.
TEST(MainForm, ShowsNoChineseInEnglish) {
    const InEnglish english;
    for (LayoutKind layout : {LayoutKind::Big, LayoutKind::Small}) {
        Window w(layout);
        w.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
        EXPECT_EQ(w.c().statusLabel->text(), QStringLiteral("Not connected"));
        EXPECT_EQ(w.c().commandButtons[0]->caption(), QStringLiteral("Read"));
        for (int page : {0, 1})
            for (int program : {0, 1, 20, 21}) {
                SCOPED_TRACE(testing::Message() << int(layout) << " page " << page << " program " << program);
                w.form->panel().ShowMusicPage(page);
                w.form->panel().ShowEffectProgram(program);
                const QStringList found = chineseTexts(w.form.get());
                EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
            }
    }
}

// The messages of a user's common failures, and the log window with a port that does not open, a connection,
// its frames both ways and the link lost, all in English.
TEST(MainForm, MessagesAndLogSpeakEnglish) {
    const InEnglish english;
    Window w(LayoutKind::Big);
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    w.form->showCommIndicator();
    qrm::CommIndicator* log = w.form->commIndicator();
    ASSERT_NE(log, nullptr);
    // Only once the log is open: a port's reason is logged once, and a scan before would lose it.
    QTemporaryFile notASerialPort;
    ASSERT_TRUE(notASerialPort.open());
    w.ports.link(1, notASerialPort.fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.form->commLog().text.contains(QLatin1String("Port 1 ")); }));

    // Read and Upload pressed before a unit is found; No to the quit question.
    for (std::size_t button : {0u, 1u})
        QTest::mouseClick(w.c().commandButtons[button], Qt::LeftButton);
    w.messages.answer = false;
    EXPECT_FALSE(w.form->close());

    // A unit appears, answers, then falls silent.
    qrm::sim::PtyUnit& unit = w.ports.placeUnit(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.form->engine().linkUp() && w.form->isEnabled(); }, 10000));
    EXPECT_EQ(w.c().statusLabel->text(), QStringLiteral("Connected"));
    unit.setAnswering(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.messages.entries.size() == 4; }, 10000));
    log->refresh();

    EXPECT_EQ(w.messages.texts(),
              (QStringList{"Not connected to the unit yet.", "Not connected to the unit yet.",
                           "Do you really want to quit?",
                           "The unit did not answer in time; the connection is closed."}));
    const QString shown = log->text()->toPlainText();
    for (const char* prefix : {"Port 1 does not open: ", "\r\nOut: CD,E2,", "\r\nIn: "})
        EXPECT_TRUE(w.form->commLog().text.contains(QLatin1String(prefix))) << prefix;
    QStringList found = chineseTexts(log);
    found << chineseTexts(w.form.get());
    const QStringList told = w.messages.texts() << w.form->commLog().text;
    for (const QString& text : told)
        if (hasChinese(text))
            found << text;
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
    EXPECT_FALSE(shown.isEmpty());
}

// The start-up refusals come before any window, in the same language.
TEST(MainForm, StartupRefusalsSpeakEnglish) {
    const InEnglish english;
    for (const QString& text : {qrm::densityMessage(), qrm::resolutionMessage()}) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(hasChinese(text)) << text.toStdString();
    }
}

// --- the order of requests on a slow link, accessibility actions and popups during a transfer

// The preset values of the unit, each different from the factory's and from its neighbours', so that a read
// whose answers slipped by one request shows.
void giveTheUnitItsOwnValues(qrm::sim::PtyUnit& unit, const qrm::params::PresetStore& store) {
    using namespace qrm::params;
    int n = 0;
    for (Bank bank : kBanks)
        for (int p = 0; p < bankShape(bank).presetCount; ++p)
            for (int s = 0; s < bankShape(bank).slotCount; ++s)
                unit.unit().setValue(groupOf(bank), presetNumber(bank, p), store.address(bank, s),
                                     1 + n++ % 97);
}

QStringList presetsUnlike(const MainForm& form, const qrm::sim::PtyUnit& unit) {
    using namespace qrm::params;
    const PresetStore& store = const_cast<MainForm&>(form).store();
    QStringList unlike;
    for (Bank bank : kBanks)
        for (int p = 0; p < bankShape(bank).presetCount; ++p)
            for (int s = 0; s < bankShape(bank).slotCount; ++s)
                if (unit.unit().value(groupOf(bank), presetNumber(bank, p), store.address(bank, s)) !=
                    store.value(bank, p, s))
                    unlike << QStringLiteral("%1 %2").arg(presetName(bank, p)).arg(s);
    return unlike;
}

QAccessibleActionInterface* actionsOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->actionInterface() : nullptr;
}

// Every frame is written only once the unit has answered every frame before it: no request starts while
// another waits, so no request can take another's answer.
struct OneRequestAtATime {
    explicit OneRequestAtATime(MainForm& form, qrm::sim::PtyUnit& unit) {
        QObject::connect(&unit, &qrm::sim::PtyUnit::answered, &context, [this] { ++answers; });
        QObject::connect(&form.engine(), &qrm::link::TransactionEngine::frameWritten, &context,
                         [this](const QByteArray& frame) {
                             if (frames > answers)
                                 overlaps << frame.toHex(' ');
                             ++frames;
                         });
    }
    QObject context;
    int frames = 0;
    int answers = 0;
    QStringList overlaps; // frames written while an earlier one was unanswered
};

// A unit whose answers take 600 ms: a key press on a fader, then 0.2 s later a command, by mouse or by a
// screen reader. The command waits for the edit's answer, then runs whole; every value read is the
// unit's.
TEST(MainFormSlowLink, ACommandWaitsForTheAnswerOfAnEditUnderWay) {
    enum class Command { Read, Mute, Upload };
    struct Case {
        const char* name;
        Command command;
        bool accessibility;
    };
    const Case cases[] = {{"read by mouse", Command::Read, false},
                          {"read by screen reader", Command::Read, true},
                          {"mute by mouse", Command::Mute, false},
                          {"upload by screen reader", Command::Upload, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Connected w(unhurried());
        w.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
        giveTheUnitItsOwnValues(*w.unit, w.form->store());
        OneRequestAtATime order(*w.form, *w.unit);
        QWidget* target = k.command == Command::Read ? static_cast<QWidget*>(w.c().commandButtons[0])
                          : k.command == Command::Upload
                              ? static_cast<QWidget*>(w.c().commandButtons[1])
                              : static_cast<QWidget*>(w.c().muteLockResetButtons[0]);
        w.unit->setAnswerDelay(std::chrono::milliseconds(600));
        bool started = false;
        QTimer::singleShot(200, w.form.get(), [&] {
            // Only the edit's answer is late; the command's answers would come at once.
            w.unit->setAnswerDelay(std::chrono::milliseconds(0));
            started = true;
            if (k.accessibility)
                actionsOf(target)->doAction(QAccessibleActionInterface::pressAction());
            else
                QTest::mouseClick(target, Qt::LeftButton);
        });
        C_ScrollBar* fader = w.c().musicFaders[0];
        QMouseEvent onKnob(QEvent::MouseMove, QPointF(52, fader->knobCentre()),
                           QPointF(fader->mapToGlobal(QPoint(52, fader->knobCentre()))), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(fader, &onKnob);
        QTest::keyClick(fader, Qt::Key_Up);
        ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 2000));
        const int expected = 1 + (k.command == Command::Read ? 211 : k.command == Command::Upload ? 212 : 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.frames == expected && w.form->isEnabled(); }, 10000))
            << order.frames << " frames";
        QTest::qWait(100);
        EXPECT_EQ(order.frames, expected);
        EXPECT_EQ(order.overlaps.join(" | ").toStdString(), "");
        EXPECT_TRUE(w.form->engine().linkUp());
        EXPECT_TRUE(w.messages.entries.empty()) << w.messages.texts().join(" | ").toStdString();
        if (k.command == Command::Read) {
            EXPECT_EQ(presetsUnlike(*w.form, *w.unit).join(", ").toStdString(), "");
        }
        if (k.command == Command::Mute) {
            EXPECT_TRUE(w.unit->unit().muted());
        }
    }
}

// A screen reader's press or value change that sends a frame returns at once, its work following from
// the event loop: with a silent unit it would otherwise hold the screen reader until the time-out and
// the message it must read.
TEST(MainFormAccessibility, ActionsThatSendReturnAtOnce) {
    struct Case {
        const char* name;
        std::function<void(qrm::panel::PanelControls&)> act;
    };
    const Case cases[] = {
        {"press on the exciter switch",
         [](qrm::panel::PanelControls& c) {
             actionsOf(c.exciterSwitch)->doAction(QAccessibleActionInterface::pressAction());
         }},
        {"value of a music fader",
         [](qrm::panel::PanelControls& c) {
             QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.musicFaders[1]);
             iface->valueInterface()->setCurrentValue(c.musicFaders[1]->value() + 1);
         }},
        {"press on 读取", [](qrm::panel::PanelControls& c) {
             actionsOf(c.commandButtons[0])->doAction(QAccessibleActionInterface::pressAction());
         }}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Connected w(unhurried());
        w.form->show();
        int frames = 0;
        QObject::connect(&w.form->engine(), &qrm::link::TransactionEngine::frameWritten, w.form.get(),
                         [&] { ++frames; });
        w.unit->setAnswering(false);
        k.act(w.c());
        EXPECT_EQ(frames, 0) << "sent from inside the action";
        EXPECT_TRUE(w.messages.entries.empty());
        // The work follows: its frame goes out, and the silence is told as ever.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= 1; }, 3000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.messages.entries.empty(); }, 6000));
        EXPECT_EQ(w.messages.texts(), QStringList{qrm::i18n::linkLostText()});
    }
}

// While a message box is open a screen reader's press does nothing, as the box keeps the mouse out: not
// behind the box, nor once it closed.
TEST(MainFormAccessibility, NothingHappensBehindAMessageBox) {
    enum class Box { Reset, LinkLost };
    for (const Box box : {Box::Reset, Box::LinkLost}) {
        SCOPED_TRACE(box == Box::Reset ? "reset done" : "link lost");
        Connected w(unhurried());
        w.form->show();
        int framesBehind = -1;
        int frames = 0;
        // The scan that follows a lost link identifies again; that is not the user's doing.
        QObject::connect(&w.form->engine(), &qrm::link::TransactionEngine::frameWritten, w.form.get(),
                         [&](const QByteArray& frame) { frames += quint8(frame.at(1)) == 0xE2 ? 0 : 1; });
        w.messages.onMessage = [&](const qrm::test::RecordingMessages::Entry&) {
            if (w.messages.entries.size() != 1)
                return;
            const int before = frames;
            actionsOf(w.c().commandButtons[0])->doAction(QAccessibleActionInterface::pressAction());
            actionsOf(w.c().exciterSwitch)->doAction(QAccessibleActionInterface::pressAction());
            QTest::qWait(100);
            framesBehind = frames - before;
        };
        if (box == Box::LinkLost)
            w.unit->setAnswering(false);
        const int before = frames;
        QTest::mouseClick(box == Box::Reset ? static_cast<QWidget*>(w.c().muteLockResetButtons[2])
                                            : static_cast<QWidget*>(w.c().inputButtons[1]),
                          Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return framesBehind >= 0; }, 6000));
        QTest::qWait(100);
        EXPECT_EQ(framesBehind, 0);
        EXPECT_EQ(frames - before, box == Box::Reset ? 0 : 1);
        EXPECT_EQ(w.messages.texts(), QStringList{box == Box::Reset ? QStringLiteral("已复位所有设置值！")
                                                                    : qrm::i18n::linkLostText()});
    }
}

// A read or an upload goes on while the user has the log window's context menu open, and ends (the
// window enabled again) before the menu is closed.
TEST(MainFormTransfer, GoesOnWhileAMenuIsOpen) {
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button == 0 ? "read" : "upload");
        Connected w(unhurried());
        w.form->show();
        w.form->showCommIndicator();
        auto* view = w.form->commIndicator()->findChild<QPlainTextEdit*>();
        ASSERT_NE(view, nullptr);
        const int before = w.requests;
        const int total = button == 0 ? 211 : 212;
        int heardWhileOpen = -1;
        bool enabledWhileOpen = false;
        QTimer watch;
        QElapsedTimer openFor;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* menu = QApplication::activePopupWidget();
            if (!menu)
                return;
            if (!openFor.isValid())
                openFor.start();
            // Long enough for the whole run at the unit's pace, well short of a request's time-out.
            if ((w.requests - before < total || !w.form->isEnabled()) && openFor.elapsed() < 3000)
                return;
            heardWhileOpen = w.requests - before;
            enabledWhileOpen = w.form->isEnabled();
            menu->close();
        });
        bool opened = false;
        QObject::connect(w.unit, &qrm::sim::PtyUnit::requestReceived, w.form.get(), [&] {
            if (opened || w.requests - before != 50)
                return;
            opened = true;
            QTimer::singleShot(0, view, [&] {
                watch.start(20);
                const QPoint at(10, 10);
                QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &rightClick);
            });
        });
        QTest::mouseClick(w.c().commandButtons[button], Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heardWhileOpen >= 0; }, 10000));
        EXPECT_EQ(heardWhileOpen, total);
        EXPECT_TRUE(enabledWhileOpen);
        EXPECT_TRUE(w.messages.entries.empty()) << w.messages.texts().join(" | ").toStdString();
        EXPECT_EQ(w.c().progressBar->value(), 100);
    }
}

} // namespace

namespace {

// Qt's own texts follow the chosen language: the buttons of every kind of message box, and the file
// dialogs the configuration file is chosen in. The boxes are built, never shown.
TEST(MainForm, QtsOwnButtonsAndDialogsSpeakTheChosenLanguage) {
    struct Case {
        qrm::i18n::Language language;
        const char* ok;
        const char* yes;
        const char* no;
        const char* cancel;
    };
    const Case cases[] = {{qrm::i18n::Language::Chinese, "确定", "是", "否", "取消"},
                          {qrm::i18n::Language::English, "OK", "Yes", "No", "Cancel"}};
    const qrm::MessageBoxes boxes;
    for (const Case& c : cases) {
        ASSERT_TRUE(qrm::i18n::useLanguage(c.language));
        SCOPED_TRACE(c.ok);
        // Without the mnemonic: "&Yes", "是(&Y)".
        const auto plain = [](const QAbstractButton* b) {
            return b ? b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove('&')
                     : QString();
        };
        for (auto kind : {qrm::MessageBoxes::Kind::Warning, qrm::MessageBoxes::Kind::Error}) {
            const auto box = boxes.build(kind, QStringLiteral("x"));
            EXPECT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(plain(box->button(QMessageBox::Ok)), QString::fromUtf8(c.ok));
        }
        const auto question = boxes.build(qrm::MessageBoxes::Kind::Question, QStringLiteral("x"));
        EXPECT_EQ(plain(question->button(QMessageBox::Yes)), QString::fromUtf8(c.yes));
        EXPECT_EQ(plain(question->button(QMessageBox::No)), QString::fromUtf8(c.no));

        QFileDialog dialog(nullptr, QStringLiteral("x"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(hasChinese(lookIn->text()), c.language == qrm::i18n::Language::Chinese)
            << lookIn->text().toStdString();
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(plain(buttons->button(QDialogButtonBox::Cancel)), QString::fromUtf8(c.cancel));
    }
    qrm::i18n::useLanguage(qrm::i18n::Language::Chinese);
}

} // namespace

namespace {

// The English words a new user reads where the Chinese panel has its own: the power-on captions, a music
// page switch that is not taken for the AUX input, and a log window whose title is a sentence and whose
// frame lines fit its default width, as the Chinese ones do.
TEST(MainForm, EnglishWordsSayWhatTheyAre) {
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        std::optional<InEnglish> inEnglish;
        if (english)
            inEnglish.emplace();
        Window w(LayoutKind::Big);
        w.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
        if (english) {
            const auto* powerOn = w.form->findChild<QLabel*>(QStringLiteral("Caption_PowerOn(0)"));
            ASSERT_NE(powerOn, nullptr);
            EXPECT_EQ(powerOn->text(), QStringLiteral("Power-on"));
            for (const char* input : {"AUTO", "BGM", "AUX"})
                EXPECT_NE(w.c().musicPageButtons[1]->caption(), QLatin1String(input));
        }
        w.form->showCommIndicator();
        qrm::CommIndicator* log = w.form->commIndicator();
        ASSERT_NE(log, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(log));
        if (english) {
            EXPECT_FALSE(log->windowTitle().contains(QLatin1String("  ")))
                << log->windowTitle().toStdString();
        }
        w.form->engine().log().append(QCoreApplication::translate("Link", "发送: ") +
                                      QStringLiteral("CD,01,00,00,00,00"));
        w.form->engine().log().append(QCoreApplication::translate("Link", "发送: FC 同步字"));
        w.form->engine().log().append(QCoreApplication::translate("Link", "接收: ") + QStringLiteral("33"));
        log->refresh();
        const QTextDocument* document = log->text()->document();
        ASSERT_GE(document->blockCount(), 4);
        // The greeting, the first block, is no frame line.
        for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next())
            EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
}

} // namespace

namespace {

QString descriptionOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Description) : QString();
}

// What a screen reader hears, in each language: the design's name still finds each control; a fader's
// description says its caption with its group and the read-out as the screen shows it, following each change
// made through the accessibility action; the power-on entries and the preset lists say what they show; the
// caption labels expose their text; the third master fader is ECHO.
TEST(MainForm, AScreenReaderHearsCaptionsAndReadOuts) {
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        std::optional<InEnglish> inEnglish;
        if (english) {
            inEnglish.emplace();
        } else {
            ASSERT_TRUE(qrm::i18n::useLanguage(qrm::i18n::Language::Chinese)); // as main() sets it up
        }
        Window w(LayoutKind::Big);
        w.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));

        C_ScrollBar* mic57 = w.c().micFaders[0];
        EXPECT_EQ(QAccessible::queryAccessibleInterface(mic57)->text(QAccessible::Name), "C_ScrollBar1(0)");
        EXPECT_EQ(descriptionOf(mic57), "MIC 57Hz, " + mic57->valueTip());
        QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(mic57);
        const QString before = mic57->valueTip();
        slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        // The window queues a screen reader's action and returns at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mic57->valueTip() != before; }, 2000));
        EXPECT_EQ(descriptionOf(mic57), "MIC 57Hz, " + mic57->valueTip());
        w.form->panel().LoadFactoryDefaults(); // a value set from code is heard too
        EXPECT_EQ(descriptionOf(mic57), "MIC 57Hz, " + before);

        const QString echoMaster = descriptionOf(w.c().masterFaders[2]);
        EXPECT_TRUE(echoMaster.startsWith(QLatin1String("ECHO"))) << echoMaster.toStdString();
        EXPECT_TRUE(echoMaster.endsWith(", " + w.c().masterFaders[2]->valueTip()))
            << echoMaster.toStdString();
        EXPECT_FALSE(english && hasChinese(echoMaster)) << echoMaster.toStdString();
        EXPECT_FALSE(!english && !hasChinese(echoMaster)) << echoMaster.toStdString();

        QLineEdit* minimum = w.c().powerOnEntries[0];
        EXPECT_TRUE(descriptionOf(minimum).endsWith(QLatin1String(", 20")))
            << descriptionOf(minimum).toStdString();
        minimum->selectAll();
        QTest::keyClicks(minimum, "35");
        EXPECT_TRUE(descriptionOf(minimum).endsWith(QLatin1String(", 35")))
            << descriptionOf(minimum).toStdString();
        EXPECT_EQ(descriptionOf(w.c().powerOnSpins[0]), descriptionOf(minimum));
        QTest::keyClick(minimum, Qt::Key_Return);

        // A preset chosen as a screen reader user does: the list opened by its action, an item clicked.
        qrm::controls::C_ComboBox* music = w.c().musicPresetList;
        EXPECT_TRUE(descriptionOf(music).endsWith(QLatin1String(", MUSIC1")))
            << descriptionOf(music).toStdString();
        QAccessible::queryAccessibleInterface(music)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return music->isOpen(); }, 2000));
        QWidget* list = music->listWindow();
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier,
                          QPoint(list->width() / 2, list->height() * 5 / 12));
        EXPECT_EQ(music->text(), "MUSIC3");
        EXPECT_TRUE(descriptionOf(music).endsWith(QLatin1String(", MUSIC3")))
            << descriptionOf(music).toStdString();

        for (const char* name :
             {"Caption_PowerOn(0)", "Caption_Min(0)", "Caption_Master(0)", "Caption_Key"}) {
            auto* label = w.form->findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
                      QLatin1String(name));
            EXPECT_EQ(descriptionOf(label), label->text()) << name;
        }
    }
}

} // namespace

namespace {

// Every read-out and caption fits its box at the design's font (letters set at most a pixel closer), in
// both layouts and languages: each fader's read-out at every value inside its sunken box, each preset list's
// items clear of its arrow, each caption label's text within the label.
TEST(MainForm, TextsFitTheirBoxes) {
    for (bool english : {false, true}) {
        std::optional<InEnglish> inEnglish;
        if (english) {
            inEnglish.emplace();
        } else {
            ASSERT_TRUE(qrm::i18n::useLanguage(qrm::i18n::Language::Chinese));
        }
        for (LayoutKind layout : {LayoutKind::Big, LayoutKind::Small}) {
            SCOPED_TRACE(testing::Message() << (english ? "English " : "Chinese ") << int(layout));
            Window w(layout);
            for (QLabel* label : w.form->findChildren<QLabel*>()) {
                if (label->text().trimmed().isEmpty())
                    continue;
                EXPECT_GE(label->font().letterSpacing(), -1.0) << label->objectName().toStdString();
                EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()),
                          label->contentsRect().width())
                    << label->objectName().toStdString() << ": " << label->text().toStdString();
            }
            for (C_ScrollBar* fader : w.form->findChildren<C_ScrollBar*>()) {
                for (int v = 0; v <= fader->maxValue(); ++v) {
                    fader->setValue(v);
                    const QRect box = fader->readOutBox();
                    const QRect tip = fader->tipRect();
                    EXPECT_GE(fader->tipFont().letterSpacing(), -1.0);
                    EXPECT_LE(QFontMetricsF(fader->tipFont()).horizontalAdvance(fader->valueTip()),
                              tip.width());
                    EXPECT_TRUE(tip.left() >= box.left() && tip.right() <= box.right())
                        << fader->objectName().toStdString() << ": " << fader->valueTip().toStdString();
                }
            }
            for (auto* list : w.form->findChildren<qrm::controls::C_ComboBox*>()) {
                for (int i = 0; i < list->count(); ++i) {
                    list->setTopIndex(i);
                    EXPECT_GE(list->faceTextFont().letterSpacing(), -1.0);
                    EXPECT_LE(QFontMetricsF(list->faceTextFont()).horizontalAdvance(list->text()),
                              list->faceTextRight() - list->faceTextOrigin().x())
                        << list->objectName().toStdString() << ": " << list->text().toStdString();
                }
            }
        }
    }
}

} // namespace
