/*
 * Checks that StandardPaperSizeMM turns paper names in any case into sizes in millimetres: short
 * names, underscore forms with sizes and a suffix, and names followed by their measurements, each
 * within 0.2 mm. Empty, unknown or incomplete names give no value.
 */
#include "platform/standard_papers.h"

#include <gtest/gtest.h>

TEST(StandardPapers, NamesOfTemplatesAndQueuesGiveTheirSize)
{
    struct Case
    {
        const char *Name;
        double Width;
        double Height;
    };
    // Inch sizes convert at 25.4 mm per inch, so 8.5 x 11 in gives 215.9 x 279.4.
    const Case cases[] = {
        {"A4", 210, 297},
        {"a5", 148, 210},
        {"Letter", 215.9, 279.4},
        {"LEGAL", 215.9, 355.6},
        {"iso_a4_210x297mm", 210, 297},
        {"na_letter_8.5x11in", 215.9, 279.4},
        {"na_letter_8.5x11in_borderless", 215.9, 279.4},
        {"A4 210 x 297 mm", 210, 297},
        {"Letter 8 1/2 x 11 in", 215.9, 279.4},
    };
    for (const Case &c : cases) {
        const auto size = StandardPaperSizeMM(QString::fromLatin1(c.Name));
        ASSERT_TRUE(size.has_value()) << c.Name;
        EXPECT_NEAR(size->width(), c.Width, 0.2) << c.Name;
        EXPECT_NEAR(size->height(), c.Height, 0.2) << c.Name;
    }
    for (const char *unknown : {"", "Tray 2", "Sheet of 3 x"})
        EXPECT_FALSE(StandardPaperSizeMM(QString::fromLatin1(unknown))) << unknown;
}
