#pragma once

#include <QWidget>
#include <memory>

namespace qrm::gallery {

// The gallery's window: every skinned control in each of its looks, with a few live ones to try. With
// animate, the live progress bar runs.
std::unique_ptr<QWidget> makeGallery(bool animate);

} // namespace qrm::gallery
