#pragma once

#include <QImage>
#include <QWidget>

namespace qrm::test {

// The widget as it paints itself, one device pixel per pixel, on a transparent ground.
inline QImage rendered(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.setDevicePixelRatio(1);
    img.fill(Qt::transparent);
    w.render(&img);
    return img;
}

} // namespace qrm::test
