#pragma once

#include "controls/common/design_record.h"
#include "controls/common/option_control.h"

#include <QString>

namespace qrm::controls {

// A round option mark with a caption; the mark and the caption's colour show whether it is selected. It only
// reports clicks; the owner selects the clicked element and clears the others.
class C_Option : public OptionControl {
    Q_OBJECT
    Q_PROPERTY(bool Value READ value WRITE setValue)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    static constexpr int MarkWidth = 16;    // 240 twips
    static constexpr int MarkHeight = 17;   // 255 twips
    static constexpr int CaptionLeft = 19;  // 280 twips, rounded to the pixel
    static constexpr int CaptionWidth = 97; // 1455 twips
    static constexpr int Height = 17;       // 260 twips, rounded to the pixel
    static constexpr int MinimumWidth = 33; // 500 twips, rounded to the pixel

    explicit C_Option(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& text);
    QColor captionColour() const;

    void readProperties(const DesignRecord& record);
    void writeProperties(DesignRecord& record) const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void reportClick() override;

private:
    QString caption_ = QStringLiteral("Label1");
};

} // namespace qrm::controls
