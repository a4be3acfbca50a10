#pragma once

#include "controls/C_ScrollBar/value_tip.h"
#include "controls/common/design_record.h"

#include <QRgb>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

namespace qrm::controls {

// Nearest integer, halves to the even neighbour (7.5 -> 8, 6.5 -> 6).
int roundHalfEven(double x);

// The owner-drawn vertical fader: title, sunken read-out box, eleven-tick track with three scale captions
// and a knob that is dragged or stepped with the arrow keys while the pointer rests on it.
class C_ScrollBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(int MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(QString ValueTip READ valueTip WRITE setValueTip)
    Q_PROPERTY(int ValueTipType READ valueTipType WRITE setValueTipType)
    Q_PROPERTY(QString Title READ title WRITE setTitle)
    Q_PROPERTY(bool TitleVisible READ titleVisible WRITE setTitleVisible)
    Q_PROPERTY(bool ShowSize READ showSize WRITE setShowSize)
    Q_PROPERTY(QString Text1 READ text1 WRITE setText1)
    Q_PROPERTY(QString Text2 READ text2 WRITE setText2)
    Q_PROPERTY(QString Text3 READ text3 WRITE setText3)
    Q_PROPERTY(bool ValueGlobal READ valueGlobal WRITE setValueGlobal)

public:
    // Track geometry every drawing and hit test is measured from.
    static constexpr int TrackLeft = 35; // x0
    static constexpr int TrackTop = 28;  // y0
    static constexpr int TallHeight = 111;
    static constexpr int ShortHeight = 100;

    // The colours it is drawn in.
    static constexpr QRgb Background = qRgb(61, 63, 63);
    static constexpr QRgb TickColour = qRgb(31, 26, 23);
    static constexpr QRgb BoxShadow = qRgb(115, 115, 115);
    static constexpr QRgb BoxLight = qRgb(222, 222, 220);
    static constexpr QRgb TitleColour = qRgb(255, 255, 128);
    static constexpr QRgb TipColour = qRgb(224, 224, 224);
    static constexpr QRgb CaptionColour = qRgb(192, 192, 192);
    // The knob's ten rows, top to bottom: two grey bands and the index between them, parted by dark edges.
    static constexpr QRgb KnobEdge = qRgb(31, 34, 27);
    static constexpr QRgb KnobLight = qRgb(155, 157, 158);
    static constexpr QRgb KnobShade = qRgb(143, 145, 149);
    static constexpr QRgb KnobIndexTop = qRgb(206, 154, 56);
    static constexpr QRgb KnobIndexBottom = qRgb(195, 147, 57);
    // Both index rows while the pointer is on the knob.
    static constexpr QRgb KnobIndexHot = qRgb(255, 255, 0);
    static constexpr std::array<QRgb, 10> KnobRows = {KnobEdge,     KnobLight,       KnobShade, KnobEdge,
                                                      KnobIndexTop, KnobIndexBottom, KnobEdge,  KnobLight,
                                                      KnobShade,    KnobEdge};

    explicit C_ScrollBar(QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int v);
    int maxValue() const { return max_; }
    void setMaxValue(int max);
    // Changes the range but keeps the value where it still fits.
    void setMaxValuePreview(int max);
    QString valueTip() const { return tip_; }
    void setValueTip(const QString& text);
    int valueTipType() const { return tipType_; }
    void setValueTipType(int type);
    QString title() const { return title_; }
    void setTitle(const QString& text);
    bool titleVisible() const { return titleVisible_; }
    void setTitleVisible(bool visible);
    bool showSize() const { return tall_; }
    void setShowSize(bool tall);
    QString text1() const { return captions_[0]; }
    QString text2() const { return captions_[1]; }
    QString text3() const { return captions_[2]; }
    void setText1(const QString& text) { setCaption(0, text); }
    void setText2(const QString& text) { setCaption(1, text); }
    void setText3(const QString& text) { setCaption(2, text); }
    // The words a screen reader hears before the read-out in the accessible description.
    QString spokenCaption() const { return spokenCaption_; }
    void setSpokenCaption(const QString& caption);
    // Kept for the owner only: whether an edit applies to every preset.
    bool valueGlobal() const { return global_; }
    void setValueGlobal(bool global) { global_ = global; }

    void readProperties(const DesignRecord& record);
    void writeProperties(DesignRecord& record) const;

    // Where things are, for the owner's layout and for tests.
    int knobCentre() const;
    bool isHot() const { return hot_; }
    bool isDragging() const { return dragging_; }
    QRect titleRect() const;
    // The inside of the sunken read-out box, and where and in which font the read-out is drawn in it.
    QRect readOutBox() const;
    QRect tipRect() const;
    QFont tipFont() const;

signals:
    void Scroll();
    void MouseIn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ScrollBarAccessible;

    float pixelsPerStep() const;
    bool inKnobZone(QPoint p) const;
    void enterHot();
    void leaveHot();
    void reformatTip();
    void setCaption(int index, const QString& text);
    // A change the user made (arrow key, assistive technology): reported through Scroll.
    bool stepBy(int delta);
    void userSetValue(int v);
    void notifyValueChanged();

    int value_ = 5;
    int max_ = 10;
    int lastReported_ = 5;
    int tipType_ = 0;
    bool dragging_ = false;
    bool hot_ = false;
    bool tall_ = false;
    bool titleVisible_ = true;
    bool global_ = false;
    // The focus went when the fader was disabled (the owner sends its edit); it comes back on enabling.
    bool focusParked_ = false;
    QString tip_ = QStringLiteral("5");
    QString spokenCaption_;
    QString title_ = QStringLiteral("BASS");
    QString captions_[3] = {QStringLiteral("508ms"), QStringLiteral("508ms"), QStringLiteral("508ms")};
};

} // namespace qrm::controls
