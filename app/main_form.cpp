#include "app/main_form.h"

#include "app/file_dialogs.h"
#include "app/transfer_commands.h"

#include "app/comm_indicator.h"
#include "app/panel_artwork.h"
#include "controls/C_Button/c_button.h"
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_Option/c_option.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "controls/common/accessible.h"
#include "controls/common/fit_text.h"
#include "i18n/link_text.h"
#include "panel/command_gate.h"
#include "panel/heading_strip.h"
#include "panel/panel_factory.h"
#include "panel/parameter_panel.h"
#include "params/factory_defaults.h"
#include "params/param_map.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace qrm {

namespace {

const char* const QuitQuestion = QT_TRANSLATE_NOOP("MainForm", "确定要退出应用程序吗？");
const char* const LogGreeting = QT_TRANSLATE_NOOP("MainForm", "双击清空显示 , 可拉长或宽");

template <std::size_t N, typename T> void forEach(const std::array<T*, N>& row, auto&& f) {
    for (T* w : row)
        f(w);
}

} // namespace

void MainForm::UnloadGuard::warning(const QString& text) {
    if (unloaded_)
        return;
    const Open box(open_);
    target_.warning(text);
}

void MainForm::UnloadGuard::error(const QString& text) {
    if (unloaded_)
        return;
    const Open box(open_);
    target_.error(text);
}

bool MainForm::UnloadGuard::question(const QString& text) {
    if (unloaded_)
        return false;
    const Open box(open_);
    return target_.question(text);
}

MainForm::MainForm(LayoutKind layout, Messages* messages, link::LinkTiming timing, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      layout_(layout), design_(WindowDesign::of(layout)), guard_(messages ? *messages : boxes_, unloaded_),
      session_(guard_, timing), connection_(engine_, &session_.keepAlive()) {
    setObjectName(layout == LayoutKind::Big ? QStringLiteral("MainFrm_Big")
                                            : QStringLiteral("MainFrm_Small"));
    setWindowTitle(design_.caption());
    setWindowIcon(panelIcon());
    setFixedSize(design_.clientSizePixels());
    // Moves over the bare background return the push buttons to their normal look.
    setMouseTracking(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    createControls();
    panel_ = std::make_unique<panel::ParameterPanel>(c_, store_, engine_, *this, layout == LayoutKind::Big);
    connect(
        &connection_, &link::ConnectionManager::unitIdentified, this, [this] { panel_->PostConnectSync(); },
        Qt::DirectConnection);
    // The file dialogs start in the folder the panel was started from.
    dialogs_ = std::make_unique<transfer::QtFileDialogs>(this);
    transfers_ = std::make_unique<transfer::TransferCommands>(*panel_, store_, engine_, *this, *dialogs_);
    commands_ = {[this] { transfers_->ReadAllSettings(); }, [this] { transfers_->UploadAllSettings(); },
                 [this] { transfers_->ImportConfigFile(); }, [this] { transfers_->SaveConfigFile(); }};
    for (int i = 0; i < 4; ++i)
        connect(c_.commandButtons[static_cast<std::size_t>(i)], &controls::C_Button::Click, this,
                [this, i] { commandClicked(i); });
    connect(&engine_, &link::TransactionEngine::statusChanged, c_.statusLabel,
            [this](link::LinkStatus status) {
                const QString text = i18n::statusText(status);
                c_.statusLabel->setText(text);
                c_.statusLabel->setAccessibleDescription(text);
            });
    // A screen reader's action returns at once and its work follows from the event loop: the action may
    // wait for the unit. While a message box is open it does nothing, as the box keeps the mouse out.
    previousActionRunner_ =
        std::exchange(controls::actionRunner(), [this](QWidget* control, std::function<void()> action) {
            if (boxOpen())
                return;
            QTimer::singleShot(0, control, [this, action = std::move(action)] {
                if (!boxOpen())
                    action();
            });
        });
    // Key preview: typed characters are seen here before the control with the focus gets them.
    qApp->installEventFilter(this);
    loadWindow();
}

MainForm::~MainForm() {
    controls::actionRunner() = std::move(previousActionRunner_);
    // The log window reads the log, which goes before the child windows do.
    indicator_.reset();
    transfers_.reset();
    panel_.reset();
    port_.ClosePort();
}

void MainForm::place(QWidget* control) {
    panel::applyGeometry(control, design_.record(control->objectName()));
}

void MainForm::createControls() {
    c_ = panel::createPanelControls(this, layout_ == LayoutKind::Big,
                                    [this](const QString& name) { return design_.record(name); });
    // The page options choose what the upper panel shows; they sit on the window beside its preset list,
    // not inside the panel among the faders.
    for (controls::C_Option* option : c_.musicPageButtons) {
        const bool visible = !option->isHidden();
        option->setParent(this);
        place(option);
        option->setVisible(visible);
    }
    for (const QString& name : design_.captionNames()) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setAccessibleName(name);
        applyLabelRecord(label, design_.record(name));
        // The name finds the label; the description is what a screen reader says of it.
        label->setAccessibleDescription(label->text());
        place(label);
        label->setFont(controls::fittedFont(label->font(), label->text(), label->contentsRect().width()));
        if (name == QLatin1String("Label4"))
            c_.statusLabel = label;
        else if (name == QLatin1String("Label5"))
            c_.modelLabel = label;
    }
    c_.statusLabel->setAccessibleDescription(c_.statusLabel->text());
    for (QLabel* label : {c_.effInCLabel, c_.subInvertLabel}) {
        applyLabelRecord(label, design_.record(label->objectName()));
        label->setAccessibleDescription(label->text());
    }
    stackOverlaps();
}

void MainForm::stackOverlaps() {
    // The echo row is spaced narrower than a fader is wide: each fader covers the empty left margin of its
    // right neighbour, never the neighbour's scale or knob.
    for (auto it = c_.effFaders.rbegin(); it != c_.effFaders.rend(); ++it)
        (*it)->raise();
    // Heading strips lie over the faders' (hidden) title band; the switches over the first aux fader's
    // margin.
    for (QWidget* w : std::initializer_list<QWidget*>{c_.effInCSwitch, c_.subInvertSwitch, c_.effInCLabel,
                                                      c_.subInvertLabel})
        w->raise();
    forEach(c_.headingStrips, [](QWidget* w) { w->raise(); });
}

void MainForm::loadWindow() {
    // The heading lines: placed, kept hidden.
    for (QLineEdit* t : {c_.upperHeading, c_.middleHeading, c_.lowerHeading}) {
        place(t);
        t->hide();
    }
    // The strips: only the microphone strip until a page and a program are shown.
    for (std::size_t i = 0; i < c_.headingStrips.size(); ++i) {
        place(c_.headingStrips[i]);
        c_.headingStrips[i]->setVisible(i == 2);
    }
    // The microphone faders.
    forEach(c_.micFaders, [this](QWidget* w) { place(w); });
    // The fader titles and the microphone heading line are the panel's own (see ParameterPanel).
    // The two panels, in the look the panel's factory gave them.
    place(c_.upperPanel);
    place(c_.lowerPanel);
    c_.lowerPanel->resize(c_.upperPanel->size());
    // The parameter side, as every user of the panel loads it: addresses from the parameter table, the
    // equaliser page and KTV1, the preset lists and the factory values.
    panel_->load();
    // The log starts with its greeting; the first scan comes a moment after loading.
    log_.text = QCoreApplication::translate("MainForm", LogGreeting);
    connection_.start();
}

void MainForm::showCommIndicator() {
    if (!indicator_) {
        indicator_ = std::make_unique<CommIndicator>(log_, guard_);
        // Why ports do not open was noted when the log may have been closed: it is told again on opening.
        connect(indicator_.get(), &CommIndicator::opened, &connection_,
                &link::ConnectionManager::logCurrentReasons);
    }
    // Kept above the main window by the window manager, as a child window would be.
    indicator_->winId();
    if (QWindow* own = windowHandle(); own && indicator_->windowHandle())
        indicator_->windowHandle()->setTransientParent(own);
    indicator_->show();
    indicator_->raise();
    indicator_->activateWindow();
}

void MainForm::commandClicked(int index) {
    // One command at a time: a second one would run inside the first one's wait and interleave its frames
    // with the first one's (a screen reader can press a button that the disabled window hides from the
    // mouse); one started while an edit waits for its answer runs once that answer came.
    if (index < 0 || index >= static_cast<int>(c_.commandButtons.size()))
        return;
    panel_->commands().run(panel::CommandGate::Kind::Command,
                           c_.commandButtons[static_cast<std::size_t>(index)],
                           [this, index] { dispatchCommand(index, commands_, guard_); });
}

bool MainForm::boxOpen() const {
    return guard_.open() || QApplication::activeModalWidget() != nullptr;
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the window system's window first and is then handed to the widget with the focus, so
    // looking at it there sees each typed character once, whichever control has the focus.
    if (event->type() == QEvent::KeyPress && !unloaded_ && watched == windowHandle() &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("w"))
        showCommIndicator();
    return false;
}

void MainForm::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    if (!guard_.question(QCoreApplication::translate("MainForm", QuitQuestion))) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void MainForm::unload() {
    unloaded_ = true;
    // No port is opened again, even by a scan that is waiting inside this very question.
    connection_.stop();
    if (indicator_)
        indicator_->close();
    port_.ClosePort();
    emit unloaded();
}

void MainForm::mousePressEvent(QMouseEvent* event) {
    // Presses a control did not take (a caption, a frame) are not on the window's own surface.
    if (childAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    DragOrigin = event->globalPosition().toPoint();
    Dragging = true;
}

void MainForm::mouseMoveEvent(QMouseEvent* event) {
    if (isMaximized())
        return;
    if (Dragging) {
        const QPoint now = event->globalPosition().toPoint();
        move(pos() + (now - DragOrigin));
        DragOrigin = now;
    } else if (childAt(event->position().toPoint())) {
        return;
    }
    forEach(c_.commandButtons, [](controls::C_Button* b) { b->setState(controls::C_Button::Normal); });
}

void MainForm::mouseReleaseEvent(QMouseEvent*) {
    Dragging = false;
}

std::vector<ArtworkPanel> MainForm::artworkPanels() const {
    std::vector<ArtworkPanel> out;
    QHash<QString, QRect> byName;
    const int pad = design_.panelPadding();
    for (const WindowDesign::Panel& panel : design_.panels()) {
        QRect r;
        for (const QString& name : panel.members)
            if (const auto* w = findChild<QWidget*>(name))
                r |= QRect(w->mapTo(this, QPoint(0, 0)), w->size());
        if (!r.isValid())
            continue;
        r.adjust(-pad, -pad, pad, pad);
        // A panel beside a row reaches as high and as low as the row's panel.
        if (const QRect row = byName.value(panel.alignWith); row.isValid()) {
            r.setTop(row.top());
            r.setBottom(row.bottom());
        }
        if (const QRect column = byName.value(panel.alignColumnWith); column.isValid()) {
            r.setLeft(column.left());
            r.setRight(column.right());
        }
        byName.insert(panel.name, r);
        out.push_back({r, panel.display});
    }
    return out;
}

void MainForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPanelBackground(p, size(), artworkPanels());
}

std::unique_ptr<MainForm> createMainWindow(LayoutKind layout, Messages* messages, link::LinkTiming timing) {
    return std::make_unique<MainForm>(layout, messages, timing);
}

} // namespace qrm
