// The small dialogs: the value dialog's number filter, the list choice and
// the file choice with its checks.
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/small_dialogs.h"
#include "ui/ui_string.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// keyClicks types one character at a time through the line edit's key handling, so any filter
// applies as it would for a user. The decimal point comes from QLocale(), so the test also holds
// in locales with a comma.
TEST(EnterFrmTest, NumbersOnlyKeepsDigitsAndTheDecimalSeparator)
{
    TEnterFrm dialog;
    dialog.show();
    QTest::keyClicks(dialog.Edit1, "a1b");
    EXPECT_EQ(dialog.Edit1->text(), "a1b") << "no filter at creation";
    dialog.Edit1->clear();
    dialog.SetNumbersOnly(true);
    // From "x12", the point, "5" and "-", only "12", the point and "5" are expected to remain.
    QTest::keyClicks(dialog.Edit1, QString("x12") + QLocale().decimalPoint() + "5-");
    EXPECT_EQ(dialog.Edit1->text(), QString("12") + QLocale().decimalPoint() + "5");
    QTest::keyClick(dialog.Edit1, Qt::Key_Backspace);
    // Backspace may leave a trailing separator: "12" followed by the point is still accepted.
    EXPECT_EQ(dialog.Edit1->text(), QString("12") + QLocale().decimalPoint());
}

TEST(ListFrmTest, AClickEnablesOkAndADoubleClickChooses)
{
    TListFrm dialog;
    dialog.ListBox1->addItems({"ODBC:  SQLite3", "Jet:   Text"});
    // OK is disabled first so that the enabling done by the click can be seen.
    dialog.OkBtn->setEnabled(false);
    dialog.show();
    // visualItemRect gives row 1 in viewport coordinates, which is why the mouse events go to the
    // viewport.
    const QRect second = dialog.ListBox1->visualItemRect(dialog.ListBox1->item(1));
    QTest::mouseClick(dialog.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    QTest::mouseDClick(dialog.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ListBox1->currentRow(), 1);
}

TEST(FileFrmTest, OkNeedsANameAndAnExistingFile)
{
    QStringList prompts;
    // The handler records each prompt's text instead of showing a box, and answers Ok.
    ScopedPromptHandler handler([&](const PromptRequest &r) {
        prompts << r.Text;
        return PromptResult::Ok;
    });
    // The dialog is expected to replace %s in text 93 with the name that was typed.
    ScopedUiTextSource texts(std::make_shared<UiTextTable>(
        QHash<int, QString>{{93, QStringLiteral("The file \"%s\" does not exist.")}}));
    TFileFrm dialog;
    EXPECT_FALSE(dialog.OkBtn->isEnabled());
    dialog.FileEdit->setEditText("   ");
    EXPECT_FALSE(dialog.OkBtn->isEnabled()) << "a blank name";
    dialog.FileEdit->setEditText("/nowhere/file.prn");
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    // Accepting with a missing file shows that message and leaves the dialog not accepted.
    dialog.accept();
    EXPECT_EQ(prompts, QStringList{"The file \"/nowhere/file.prn\" does not exist."});
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // open() creates the temporary file on disk, so the typed name exists. The file is removed
    // when the object goes out of scope.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    dialog.FileEdit->setEditText(file.fileName());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    TFileFrm printers;
    // With a drop-down list, OK starts enabled, the first entry is the choice, and no file check
    // is made.
    printers.SetDropDownList({"Office", "Laser"});
    EXPECT_TRUE(printers.OkBtn->isEnabled());
    printers.accept();
    EXPECT_EQ(printers.result(), QDialog::Accepted) << "a fixed choice needs no file";
    EXPECT_EQ(printers.FileName(), "Office");
}

} // namespace
