#pragma once

#include "controls/common/design_record.h"
#include "panel/panel_controls.h"

#include <QString>
#include <functional>

class QWidget;

namespace qrm::panel {

// The design record of one control, by its name in the design ("C_ScrollBar7(3)", "Text1(4)", "Frame1").
// Geometry, when present, is "Left", "Top", "Width", "Height" in twips.
using DesignLookup = std::function<controls::DesignRecord(const QString& name)>;

// Records made from the parameter table alone (no geometry): enough for a window without a design
// file, and the base every design adds its placement to.
controls::DesignRecord tableRecord(const QString& name, bool largeLayout);

// Creates every parameter control of the main window: the music faders and switches inside Frame1, the
// echo faders inside Frame2, everything else on `window`. Each control reads its record, carries its
// accessible name (its design name) and, where it has one, its "Tag" as a dynamic property (written from
// the parameter table; nothing reads it back).
PanelControls createPanelControls(QWidget* window, bool largeLayout, const DesignLookup& design = {});

// Places a control from the geometry of its record, if any (twips, 15 to a pixel).
void applyGeometry(QWidget* control, const controls::DesignRecord& record);

} // namespace qrm::panel
