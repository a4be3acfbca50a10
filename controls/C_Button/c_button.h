#pragma once

#include "controls/common/design_record.h"
#include "controls/common/twips.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace qrm::controls {

// The skinned push button: a drawn button face with a caption, in a normal, a hover and a pressed look,
// from one of two artwork sets. Reports pointer entry and exit once each, and a click on the release of
// any mouse button that went down on it.
class C_Button : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int State READ state WRITE setState)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int ButtonIndex READ buttonIndex WRITE setButtonIndex)

public:
    enum Look { Normal = 0, Hover = 1, Pressed = 2 };

    explicit C_Button(QWidget* parent = nullptr);

    // 0 normal, 1 hover, 2 pressed. Any other value shows no face and keeps the caption where it was.
    void setState(int state);
    int state() const { return state_; }

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    // 0: the 63 x 26 set with a 12-point caption; 1: the 43 x 23 set with an 8-point caption. Any other
    // value shows nothing and leaves the size alone.
    int buttonIndex() const { return buttonIndex_; }
    void setButtonIndex(int index);

    // A mouse button went down on the button and has not come up.
    bool isPressed() const { return pressed_; }

    // Reads "ButtonIndex" (default 0) and "Caption" (default "按钮"), in that order.
    void readProperties(const DesignRecord& record);
    void writeProperties(DesignRecord& record) const;

    QSize sizeHint() const override;

    // The caption's font, colour and top edge as the current look shows them.
    QFont captionFont() const;
    QColor captionColour() const { return captionColour_; }
    qreal captionTop() const { return captionTop_; }

signals:
    void MouseEnter();
    void MouseLeave();
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();
    void resizeToPicture();
    // Once per entry and once per exit, whether or not a mouse button is held.
    void pointerEntered();
    void pointerLeft();

    int state_ = Normal;
    int buttonIndex_ = 0;
    QString caption_ = QStringLiteral("按钮");
    bool pressed_ = false;
    bool pointerInside_ = false;
    int captionPointSize_ = 12;
    QColor captionColour_{223, 225, 227};
    qreal captionTop_ = 80 / TwipsPerPixel; // whole pixels, like a placed label
};

} // namespace qrm::controls
