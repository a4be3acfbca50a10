#pragma once

#include <QStringList>
#include <QWidget>

namespace qrm::params {

// A heading strip above a row of faders: one label per column, centred over the column's fader.
class HeadingStrip : public QWidget {
    Q_OBJECT
public:
    explicit HeadingStrip(QWidget* parent = nullptr);

    // Labels and the left edge of each column's fader, in strip coordinates (pixels).
    void setColumns(const QStringList& labels, const QList<int>& centres);
    QStringList labels() const { return labels_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList labels_;
    QList<int> centres_;
};

} // namespace qrm::params
