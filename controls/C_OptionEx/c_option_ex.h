#pragma once

#include "controls/common/design_record.h"
#include "controls/common/option_control.h"

#include <QSize>

namespace qrm::controls {

// A picture button with a selected and an unselected look, one of seventeen kinds chosen by ButtonIndex:
// 0-4 flat 1-5, 5 natural, 6-10 sharp 1-5, 11 AUTO, 12 AUX, 13 BGM, 14 Mute, 15 Lock, 16 Reset.
// It only reports clicks; the owner decides which member of a group is selected and sets Value.
class C_OptionEx : public OptionControl {
    Q_OBJECT
    Q_PROPERTY(bool Value READ value WRITE setValue)
    Q_PROPERTY(int ButtonIndex READ buttonIndex WRITE setButtonIndex)

public:
    static constexpr int PictureCount = 17;

    explicit C_OptionEx(QWidget* parent = nullptr);

    // The size of picture pair k, or an invalid size when there is no such pair.
    static QSize pictureSize(int index);

    int buttonIndex() const { return index_; }
    // An index without a picture (above 16) keeps the current size and shows the bare background.
    void setButtonIndex(int index);

    void readProperties(const DesignRecord& record);
    void writeProperties(DesignRecord& record) const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void reportClick() override;
    // An index without a picture has nothing to click.
    bool clickable() const override { return hasPicture(); }

private:
    bool hasPicture() const { return index_ < PictureCount; }

    int index_ = 0;
};

} // namespace qrm::controls
