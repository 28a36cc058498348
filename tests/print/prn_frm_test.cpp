// The own print dialog: the checks its OK runs, the pages it gives, and the
// state of its fields.
#include "print/prn_frm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Each case gives the dialog's input and the message id and field that CheckPrnFrmInput must
// report; the page count passed is always 12, so a From of 13 is past the last page.
TEST(PrnFrmInputTest, FirstFailingCheckAndTheFieldItFocuses)
{
    struct Case
    {
        PrnPages Pages;
        QString From, To;
        int Copies;
        int MessageId; // 0: accepted
        PrnField Field;
    };
    const Case cases[] = {
        {PrnPages::All, "", "", 1, 0, PrnField::From},
        {PrnPages::Range, "", "3", 1, 40793, PrnField::From},
        {PrnPages::Range, "13", "", 1, 40794, PrnField::From},
        {PrnPages::Range, "2", "13", 1, 40794, PrnField::To},
        {PrnPages::Range, "5", "4", 1, 40795, PrnField::From},
        {PrnPages::Range, "5", "", 1, 0, PrnField::From},
        {PrnPages::Range, "2", "12", 1, 0, PrnField::From},
        // The pages are checked before the copies.
        {PrnPages::Range, "", "", 0, 40793, PrnField::From},
        {PrnPages::Current, "", "", 0, 40794, PrnField::Copies},
        // Fields of an unchosen page range are not looked at.
        {PrnPages::All, "99", "1", 1, 0, PrnField::From},
    };
    for (const Case &c : cases) {
        // The trailing 12 is the page count. For example, "2"-"13" fails on To with 40794, while
        // "5"-"" passes because an empty To is allowed.
        const auto problem = CheckPrnFrmInput({c.Pages, c.From, c.To, c.Copies, 12});
        // Joins From and To, as in "5-4", so a failing case can be told apart in the output.
        const std::string label = (c.From + "-" + c.To).toStdString();
        if (c.MessageId == 0) {
            EXPECT_FALSE(problem) << label;
            continue;
        }
        // ASSERT ends the whole test, not just this case, because the checks below read through
        // the result and need it present.
        ASSERT_TRUE(problem) << label;
        EXPECT_EQ(problem->MessageId, c.MessageId) << label;
        EXPECT_EQ(problem->Field, c.Field) << label;
    }
}

TEST(PrnFrmInputTest, PagesOfEachChoice)
{
    // The second argument is the current page, 7. All gives 1 to the page count 12 whatever the
    // edits hold, Current gives 7 to 7, and Range reads the edits.
    EXPECT_EQ(PrnFrmPageRange({PrnPages::All, "3", "4", 1, 12}, 7), std::make_pair(1, 12));
    EXPECT_EQ(PrnFrmPageRange({PrnPages::Current, "3", "4", 1, 12}, 7), std::make_pair(7, 7));
    EXPECT_EQ(PrnFrmPageRange({PrnPages::Range, "3", "4", 1, 12}, 7), std::make_pair(3, 4));
    // No last page: the first page alone.
    EXPECT_EQ(PrnFrmPageRange({PrnPages::Range, "3", "", 1, 12}, 7), std::make_pair(3, 3));
}

TEST(PrnFrmTest, FieldsFollowTheChoicesAndWhatThePrinterCanDo)
{
    // There are 120 pages, so the range edits start at "1" and "120" and take three digits. The
    // true here starts in stretch mode, while the one-page dialog below, given false, starts in
    // own drawing.
    TPrnFrm dialog("Office", 120, 4, true, nullptr);
    EXPECT_TRUE(dialog.StretchRadio->isChecked());
    EXPECT_EQ(dialog.FromEdit->text(), "1");
    EXPECT_EQ(dialog.ToEdit->text(), "120");
    EXPECT_EQ(dialog.FromEdit->maxLength(), 3) << "as many digits as the page count has";
    // The range edits stay disabled until Range is chosen.
    EXPECT_FALSE(dialog.FromEdit->isEnabled());
    dialog.RangeRadio->setChecked(true);
    EXPECT_TRUE(dialog.FromEdit->isEnabled());
    EXPECT_TRUE(dialog.ToEdit->isEnabled());
    const QString stretchText = dialog.ModeLabel->text();
    dialog.OwnDrawingRadio->setChecked(true);
    EXPECT_NE(dialog.ModeLabel->text(), stretchText);
    EXPECT_FALSE(dialog.StretchPrint());

    dialog.CopiesEdit->setValue(3);
    dialog.CollateCheck->setChecked(true);
    // The first flag governs copies and the second collation. The spin value 3 is kept while
    // copies are off and comes back once they are on again.
    dialog.EnableCopies(false, true);
    EXPECT_EQ(dialog.Copies(), 1) << "a printer that cannot make copies prints one";
    dialog.EnableCopies(true, false);
    EXPECT_EQ(dialog.Copies(), 3);
    // Collate reads false once collation is not offered, although the box was checked before.
    EXPECT_FALSE(dialog.Collate());

    TPrnFrm onePage("Office", 1, 1, false, nullptr);
    onePage.EnableCopies(true, true);
    EXPECT_FALSE(onePage.CollateCheck->isEnabled()) << "nothing to collate on one page";
    EXPECT_TRUE(onePage.OwnDrawingRadio->isChecked());
}

} // namespace
