#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace qrm::panel {

// A heading strip above a row of faders: one label per column, centred over the column's fader.
class HeadingStrip : public QWidget {
    Q_OBJECT
public:
    explicit HeadingStrip(QWidget* parent = nullptr);

    // Labels and the left edge of each column's fader, in strip coordinates (pixels).
    void setColumns(const QStringList& labels, const QList<int>& centres);
    QStringList labels() const { return labels_; }

    // Where label i is drawn and at what pixel size: centred over its column where there is room, always
    // whole and inside the strip.
    struct LabelPlace {
        QRect rect;
        int pixelSize = 0;
    };
    LabelPlace labelPlace(int i) const;
    static QFont labelFont(int pixelSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList labels_;
    QList<int> centres_;
};

} // namespace qrm::panel
