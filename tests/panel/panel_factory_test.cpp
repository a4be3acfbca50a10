/*
 * Checks that the panel factory gives each control its table design, accessible name, tag, range,
 * starting state and description, and puts it on the right parent widget. The design lookup passed
 * in returns a position only for one named fader and an empty record for every other name. That
 * lets the test see one named record take effect while the rest keep their defaults.
 */
#include "controls/C_Button/c_button.h"
#include "controls/C_FlagBar/c_flag_bar.h"
#include "controls/C_OptionEx/c_option_ex.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "panel/panel_factory.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qrm;

TEST(PanelFactory, ControlsCarryTheirTableDesignAndNames) {
    QWidget window;
    const panel::PanelControls c = panel::createPanelControls(&window, true, [](const QString& name) {
        // Left 150 and Top 70 come back as position (10, 5), which fits a division by 15 with
        // rounding (70 / 15 = 4.67 → 5), the same scaling the view tests use.
        return name == "C_ScrollBar2(2)" ? controls::DesignRecord{{"Left", 150}, {"Top", 70}}
                                         : controls::DesignRecord{};
    });
    EXPECT_EQ(c.effFaders[2]->accessibleName(), "C_ScrollBar2(2)");
    // The tag is kept as a string property, so it is compared as text and not as a number.
    EXPECT_EQ(c.effFaders[2]->property("Tag").toString(), "98");
    EXPECT_EQ(c.effFaders[2]->maxValue(), 80);
    EXPECT_EQ(c.effFaders[2]->pos(), QPoint(10, 5));
    EXPECT_EQ(c.effFaders[2]->parentWidget(), reinterpret_cast<QWidget*>(c.lowerPanel));
    EXPECT_EQ(c.micFaders[7]->property("Tag").toString(), "8"); // crossed addresses
    EXPECT_EQ(c.micFaders[8]->property("Tag").toString(), "7");
    EXPECT_EQ(c.masterFaders[1]->maxValue(), 80);
    EXPECT_TRUE(c.keyButtons[5]->value());
    EXPECT_EQ(c.inputButtons[1]->buttonIndex(), 13);
    EXPECT_TRUE(c.inputButtons[1]->value());
    EXPECT_EQ(c.muteLockResetButtons[2]->buttonIndex(), 16);
    EXPECT_TRUE(c.powerOnEntries[2]->isReadOnly());
    EXPECT_EQ(c.powerOnEntries[1]->maxLength(), 2);
    EXPECT_TRUE(c.upperHeading->isHidden());
    // The description is the heading name followed by the fader's own value tip, so it changes
    // whenever the value tip changes.
    EXPECT_EQ(c.musicFaders[0]->accessibleDescription(), "MUSIC 57Hz, " + c.musicFaders[0]->valueTip());
    EXPECT_EQ(c.effFaders[2]->accessibleDescription(), "EFF Echo Vol, " + c.effFaders[2]->valueTip());
    EXPECT_EQ(c.effInCSwitch->accessibleDescription(), "MUSIC EFF In C");
    // As the pictures read, left to right.
    QStringList keys;
    // The array order runs from five flats through natural to five sharps, and only index 5, the
    // natural, starts selected.
    for (auto* b : c.keyButtons)
        keys << b->accessibleDescription();
    EXPECT_EQ(keys,
              (QStringList{"music key flat 1", "music key flat 2", "music key flat 3", "music key flat 4",
                           "music key flat 5", "music key natural", "music key sharp 1", "music key sharp 2",
                           "music key sharp 3", "music key sharp 4", "music key sharp 5"}));
    EXPECT_EQ(c.commandButtons[0]->accessibleDescription(), "读取");
}
