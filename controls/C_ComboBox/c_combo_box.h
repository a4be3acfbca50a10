#pragma once

#include "controls/common/design_record.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace qrm::controls {

// The skinned drop-down list: a face with the current item's text and a list that floats in its own
// tool window below the face (above it when the screen ends first). The item under the pointer is
// highlighted; pressing an item closes the list, shows the item on the face and reports its index.
class C_ComboBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int TopIndex READ topIndex WRITE setTopIndex)
    Q_PROPERTY(bool ShowSize READ showSize WRITE setShowSize)

public:
    explicit C_ComboBox(QWidget* parent = nullptr);
    ~C_ComboBox() override;

    // Appends an item. The first item becomes current, but the face keeps its text until TopIndex is set.
    void AddItem(const QString& text);
    int count() const { return static_cast<int>(items_.size()); }
    QString itemText(int index) const { return items_.value(index); }

    // The current item, -1 when none. Setting it clamps to the last item (and anything below -1 to -1),
    // shows the item's text on the face and raises nothing.
    int topIndex() const { return current_; }
    void setTopIndex(int index);

    // The words a screen reader hears before the current choice in the accessible description.
    void setSpokenCaption(const QString& caption);

    // true: the compact 70 x 16 artwork; false: the standard 70 x 19 one.
    bool showSize() const { return showSize_; }
    void setShowSize(bool compact);

    // What the face shows: "0" until an item is made current from code.
    QString text() const { return faceText_; }
    bool isOpen() const { return open_; }
    bool isPressed() const { return pressed_; }
    // Opens or closes the list as a press and release on the face would.
    void toggleList();

    // The floating list's window; shown only while the list is open.
    QWidget* listWindow() const;

    // Reads "ShowSize" (default false).
    void readProperties(const DesignRecord& record);
    void writeProperties(DesignRecord& record) const;

    QSize sizeHint() const override;
    QFont faceFont() const;
    QPointF faceTextOrigin() const;
    // Where the face's text must end, clear of the arrow, and the font it is drawn in to end there.
    qreal faceTextRight() const;
    QFont faceTextFont() const;
    QFont listFont() const;

signals:
    void ItemClick(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class List;

    void faceUpdate();
    void placeList();
    qreal twipsPerPixelY() const;
    int listItemHeightTwips() const;
    void hoverList(qreal y);
    void pressList(qreal y);

    QStringList items_;
    QString spokenCaption_;
    int current_ = -1;
    QString faceText_ = QStringLiteral("0");
    bool pressed_ = false;
    bool open_ = false;
    bool showSize_ = false;
    List* list_ = nullptr; // owned as a child window
};

} // namespace qrm::controls
