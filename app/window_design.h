#pragma once

#include "controls/common/twips.h"

#include "app/startup_check.h"
#include "controls/common/design_record.h"
#include "link/result.h"

#include <QJsonObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QWidget;

namespace qrm {

// The design of one layout of the main window: every control's record (geometry in twips relative to
// its container, plus the persisted properties the parameter table does not supply), the caption, the
// client size and the panels the artwork draws behind groups of controls.
class WindowDesign {
public:
    struct Panel {
        QString name;
        QStringList members;
        QString alignWith;       // a panel whose top and bottom this one shares
        QString alignColumnWith; // a panel whose left and right edges this one shares
        bool display = false;    // a recessed read-out window rather than a raised panel
    };

    static constexpr int TwipsPerPixel = controls::TwipsPerPixel;

    // The compiled-in design of a layout; aborts with a message when the resource is corrupt, which only
    // a broken build can cause.
    static const WindowDesign& of(LayoutKind layout);
    // Fails with BadData (message: what is wrong) on text that is no design.
    static Result<WindowDesign> fromJson(const QByteArray& json);

    QString caption() const { return caption_; }
    QSize clientSizePixels() const;
    int panelPadding() const { return panelPadding_; }

    controls::DesignRecord record(const QString& name) const;
    bool contains(const QString& name) const { return controls_.contains(name); }
    // Names of the plain captions the window creates itself (records with "Class": "Label").
    QStringList captionNames() const;
    const std::vector<Panel>& panels() const { return panels_; }

private:
    QString caption_;
    QSize clientTwips_;
    int panelPadding_ = 5;
    QJsonObject controls_;
    std::vector<Panel> panels_;
};

// Font, colour, alignment and text of a caption from its record.
void applyLabelRecord(QLabel* label, const controls::DesignRecord& record);

} // namespace qrm
