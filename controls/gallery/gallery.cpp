/*
 * Builds the gallery window: a Backdrop is the page, and one Sheet carries the pen position, the
 * current row's height and the page parent through the add functions. Each add function opens with
 * a heading, then places samples left to right, wrapping rows. Frozen samples hold the look set in
 * code, and live ones report clicks or values to labels beside them. makeGallery calls the
 * sections in a fixed order, which is their order down the page, then sizes the window to the
 * sheet's bottom.
 */
#include "controls/gallery/gallery.h"

#include "controls/C_Button/c_button.h"
#include "controls/C_ComboBox/c_combo_box.h"
#include "controls/C_ProgressBar/c_progress_bar.h"

#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_Option/c_option.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace qrm::controls;

namespace qrm::gallery {

namespace {

// The panel's dark brushed backdrop, so the artwork is judged where it will live.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The gradient spans the widget's current height, from the lighter grey at the top to the
        // darker one at the bottom.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0.0, QColor(58, 62, 68));
        g.setColorAt(1.0, QColor(30, 32, 36));
        p.fillRect(rect(), g);
    }
};

// Lays samples out row by row with a heading per control and a caption under each sample.
class Sheet {
public:
    explicit Sheet(QWidget* page) : page_(page) {}

    void heading(const QString& text) {
        // An unfinished row is closed first, so the heading starts below its tallest sample.
        if (rowHeight_ > 0)
            newRow();
        // The first heading sits 10 pixels from the top; later ones add 8 pixels to a y that
        // newRow has already moved past the last row.
        y_ += y_ > 0 ? 8 : 10;
        auto* l = new QLabel(text, page_);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(11);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: rgb(120, 200, 235);"));
        l->move(kMargin, y_);
        l->adjustSize();
        // The 6 pixels after the label leave room for the one-pixel rule drawn 3 pixels above the
        // new y, across the 740-pixel width inside the margins.
        y_ += l->height() + 6;
        x_ = kMargin;
        rowHeight_ = 0;
        auto* rule = new QWidget(page_);
        rule->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 40);"));
        rule->setGeometry(kMargin, y_ - 3, kWidth - 2 * kMargin, 1);
    }

    // Places a sample at the next free spot of the row, with its caption below.
    template <class W> W* place(W* w, const QString& caption, int gap = 16) {
        w->setParent(page_);
        // A sample whose right edge would pass 760 (780 minus the 20 margin) starts a new row at
        // the left margin.
        if (x_ + w->width() > kWidth - kMargin)
            newRow();
        w->move(x_, y_);
        auto* l = new QLabel(caption, page_);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(7);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: rgb(170, 176, 184);"));
        l->adjustSize();
        // A caption narrower than its sample is centred under it; a wider one starts at the
        // sample's left edge.
        l->move(x_ + std::max(0, (w->width() - l->width()) / 2), y_ + w->height() + 3);
        // The pen moves past the wider of sample and caption plus the gap, so neighbouring
        // captions never overlap.
        x_ += std::max(w->width(), l->width()) + gap;
        // A row's height is its tallest sample plus the 3-pixel space and its caption.
        rowHeight_ = std::max(rowHeight_, w->height() + l->height() + 3);
        return w;
    }

    void newRow() {
        y_ += rowHeight_ + 10;
        x_ = kMargin;
        rowHeight_ = 0;
    }
    // Counts the row still open, so the last samples and a bottom margin fit in the window.
    int bottom() const { return y_ + rowHeight_ + kMargin; }

    static constexpr int kWidth = 780;
    static constexpr int kMargin = 20;

private:
    QWidget* page_;
    int x_ = kMargin;
    int y_ = 0;
    int rowHeight_ = 0;
};

// A sample fixed in one look: the pointer must not change it.
template <class W> W* frozen(W* w) {
    // Presses and hovering pass through to the page, so the state set in code is the one shown.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

void addButtons(Sheet& s) {
    s.heading(QStringLiteral("C_Button — push button"));
    const char* looks[] = {"normal", "hover", "pressed"};
    // Two button sets, each in all three looks, fixed through setState.
    for (int set : {0, 1}) {
        for (int state = 0; state < 3; ++state) {
            auto* b = frozen(new C_Button);
            b->setButtonIndex(set);
            b->setCaption(set == 0 ? QStringLiteral("读取") : QStringLiteral("上传"));
            b->setState(state);
            s.place(b, QStringLiteral("set %1 %2").arg(set).arg(QLatin1String(looks[state])));
        }
    }
    s.newRow();
    auto* status = new QLabel;
    const QStringList captions{QStringLiteral("读取"), QStringLiteral("上传"), QStringLiteral("导入"),
                               QStringLiteral("保存")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new C_Button;
        b->setCaption(captions.at(i));
        b->setAccessibleName(QStringLiteral("C_Button1(%1)").arg(i));
        // The label is the connection's context, and each lambda keeps its own copy of its
        // caption.
        QObject::connect(b, &C_Button::Click, status,
                         [status, c = captions.at(i)] { status->setText(QStringLiteral("Click: ") + c); });
        s.place(b, QStringLiteral("live"), 8);
    }
    status->setText(QStringLiteral("Click a live button"));
    status->setStyleSheet(QStringLiteral("color: rgb(223, 225, 227);"));
    status->setFixedWidth(160);
    status->adjustSize();
    // The status label goes into the same row with no caption; its width is fixed at 160.
    s.place(status, QString());
}

void addComboBoxes(Sheet& s) {
    s.heading(QStringLiteral("C_ComboBox — drop-down list"));
    const auto fill = [](C_ComboBox* c, const QStringList& items) {
        for (const QString& item : items)
            c->AddItem(item);
        // The sample captioned "before TopIndex" skips this call, to show the face before an index
        // is set.
        c->setTopIndex(0);
        return c;
    };
    const QStringList music{QStringLiteral("MUSIC1"), QStringLiteral("MUSIC2"), QStringLiteral("MUSIC3"),
                            QStringLiteral("MUSIC4"), QStringLiteral("MUSIC5"), QStringLiteral("MUSIC6")};
    const QStringList programs{QStringLiteral("KTV1"), QStringLiteral("KTV2"), QStringLiteral("EFF1"),
                               QStringLiteral("EFF2")};

    s.place(new C_ComboBox, QStringLiteral("before TopIndex"));
    s.place(fill(new C_ComboBox, music), QStringLiteral("standard"));
    auto* compact = fill(new C_ComboBox, programs);
    compact->setShowSize(true);
    s.place(compact, QStringLiteral("compact"));

    // The open list is a window of its own; the sheet shows a picture of it under a face.
    auto* open = frozen(fill(new C_ComboBox, programs));
    // Index 2 of programs is EFF1, the entry the caption names.
    open->setTopIndex(2);
    QWidget* list = open->listWindow();
    // Four entries at 12.5 pixels each give qRound(50.0) = 50 pixels of height, 70 wide.
    list->resize(70, qRound(programs.size() * 12.5));
    auto* picture = new QLabel;
    picture->setPixmap(list->grab());
    picture->adjustSize();
    auto* pair = new QWidget;
    // The face takes the top 19 pixels of the pair, and the grabbed list picture sits right below
    // it.
    pair->resize(70, 19 + picture->height());
    open->setParent(pair);
    picture->setParent(pair);
    picture->move(0, 19);
    s.place(pair, QStringLiteral("open, EFF1 under the pointer"));

    auto* live = fill(new C_ComboBox, music);
    live->setAccessibleName(QStringLiteral("C_ComboBox1"));
    auto* picked = new QLabel(QStringLiteral("ItemClick: —"));
    picked->setStyleSheet(QStringLiteral("color: rgb(192, 255, 255);"));
    picked->setFixedWidth(120);
    picked->adjustSize();
    QObject::connect(live, &C_ComboBox::ItemClick, picked,
                     [picked](int i) { picked->setText(QStringLiteral("ItemClick: %1").arg(i)); });
    s.place(live, QStringLiteral("live"), 8);
    s.place(picked, QString());
}

void addProgressBars(Sheet& s, bool animate) {
    s.heading(QStringLiteral("C_ProgressBar — progress bar"));
    // At 738 wide a bar fills the 740 pixels inside the margins on its own, so each one ends its
    // row.
    for (int v : {0, 50, 100}) {
        auto* bar = new C_ProgressBar;
        bar->resize(738, 25);
        bar->setValue(v);
        s.place(bar, QStringLiteral("Value %1").arg(v));
        s.newRow();
    }
    auto* live = new C_ProgressBar;
    live->resize(738, 25);
    live->setValue(72);
    live->setAccessibleName(QStringLiteral("C_ProgressBar1"));
    s.place(live, animate ? QStringLiteral("live") : QStringLiteral("Value 72"));
    if (animate) {
        // The timer is a child of the bar and goes with it; every 60 ms the value steps by one,
        // and 100 wraps to 0 through % 101.
        auto* timer = new QTimer(live);
        QObject::connect(timer, &QTimer::timeout, live,
                         [live] { live->setValue((live->value() + 1) % 101); });
        timer->start(60);
    }
}

void addFaders(Sheet& s) {
    s.heading(QStringLiteral("C_ScrollBar — fader"));
    struct Sample {
        const char* title;
        int max, value, tipType;
        bool tall, enabled;
        const char* caption;
    };
    // Each sample pairs a maximum and value with a read-out type; the short ones are 100 high and
    // do not show their size.
    const Sample samples[] = {
        {"MUSIC VOL", 40, 40, 0, true, true, "plain, full"},
        {"BASS", 20, 13, 6, true, true, "signed dB"},
        {"ECHO-A DLY", 15, 6, 1, true, true, "echo delay"},
        {"REV TIME", 30, 25, 2, true, true, "seconds"},
        {"SUB FREQ", 14, 8, 8, false, true, "hertz, short"},
        {"OUT LIMIT", 6, 3, 9, false, true, "limit table"},
        {"MIC VOL", 40, 0, 0, true, false, "disabled, empty"},
    };
    for (const Sample& x : samples) {
        auto* f = new C_ScrollBar;
        f->resize(88, x.tall ? 111 : 100);
        f->setProperty("ShowSize", x.tall);
        // The properties are set by their names through the meta-object, with the same keys a
        // design record uses.
        f->setProperty("MaxValue", x.max);
        f->setProperty("ValueTipType", x.tipType);
        f->setProperty("Title", QString::fromLatin1(x.title));
        f->setProperty("Text1", QStringLiteral("MAX"));
        f->setProperty("Text2", QString());
        f->setProperty("Text3", QStringLiteral("MIN"));
        f->setProperty("Value", x.value);
        f->setEnabled(x.enabled);
        s.place(f, QString::fromLatin1(x.caption), 10);
    }
}

void addSwitches(Sheet& s) {
    s.heading(QStringLiteral("C_FlagBar — switch"));
    for (bool invert : {false, true}) {
        for (bool on : {false, true}) {
            auto* f = new C_FlagBar;
            f->setProperty("ValueInvert", invert);
            f->setProperty("Value", on);
            // For example, invert true with on false gives "Value off, inverted".
            s.place(f, QStringLiteral("Value %1%2").arg(on ? "on" : "off").arg(invert ? ", inverted" : ""));
        }
    }
    // The switch sets itself from the half that was pressed; the owner only reads Value.
    auto* live = new C_FlagBar;
    live->setAccessibleName(QStringLiteral("C_FlagBar1"));
    auto* reported = new QLabel;
    reported->setStyleSheet(QStringLiteral("color: rgb(223, 225, 227);"));
    reported->setFixedWidth(90);
    // Reads the switch's own value; run once for the first text and then after every Click.
    const auto show = [live, reported] {
        reported->setText(QStringLiteral("Value: %1").arg(live->value() ? "on" : "off"));
    };
    show();
    reported->adjustSize();
    QObject::connect(live, &C_FlagBar::Click, reported, show);
    s.place(live, QStringLiteral("live"), 8);
    s.place(reported, QString());
}

void addImageOptions(Sheet& s) {
    s.heading(QStringLiteral("C_OptionEx — image option button"));
    for (bool selected : {false, true}) {
        // One row of every picture index unselected, then one of them all selected, with narrow
        // 4-pixel gaps.
        for (int k = 0; k < C_OptionEx::PictureCount; ++k) {
            auto* o = frozen(new C_OptionEx);
            o->setProperty("ButtonIndex", k);
            o->setProperty("Value", selected);
            s.place(o, QString::number(k), 4);
        }
        s.newRow();
    }
}

void addCaptionedOptions(Sheet& s) {
    s.heading(QStringLiteral("C_Option — captioned option"));
    for (bool selected : {true, false}) {
        auto* o = new C_Option;
        o->resize(90, 17);
        // The selected option shows one caption and the unselected one the other, both at 90 by
        // 17.
        o->setProperty("Caption", selected ? QStringLiteral("均衡") : QStringLiteral("辅助"));
        o->setProperty("Value", selected);
        s.place(o, selected ? QStringLiteral("selected") : QStringLiteral("not selected"));
    }
}

} // namespace

// The samples are children of the returned window and are deleted with it.
std::unique_ptr<QWidget> makeGallery(bool animate) {
    auto window = std::make_unique<Backdrop>();
    window->setWindowTitle(QStringLiteral("QRM-460 skinned controls"));
    Sheet sheet(window.get());
    addButtons(sheet);
    addComboBoxes(sheet);
    addFaders(sheet);
    addSwitches(sheet);
    addImageOptions(sheet);
    addCaptionedOptions(sheet);
    addProgressBars(sheet, animate);
    // The width is the sheet's fixed 780; the height comes from the sheet after every section is
    // placed.
    window->setFixedSize(Sheet::kWidth, sheet.bottom());
    return window;
}

} // namespace qrm::gallery
