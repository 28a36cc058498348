/*
 * Tests the helpers behind filtering and sorting a plain list. ContainsFieldName tells whether a
 * condition names any field at all. RewriteListFilter re-emits the condition token by token,
 * wrapping each field in FIELDVAL(...). SortListLines orders bare text lines by the single
 * ListItem field.
 */
#include "data/list_filter.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

const QStringList FolderFields = {"FullPath", "ItemCreated", "ItemLastAccessed", "ItemLastModified",
                                  "ItemName", "ItemSize",    "FileFolderMark",   "ItemType"};

bool IsFolderField(const QString &name)
{
    return FolderFields.contains(name, Qt::CaseInsensitive);
}

TEST(ListFilterTest, FieldNamesAreRequired)
{
    struct Case
    {
        QString text;
        bool expected;
    };
    // "MyItemSizeX" counts as naming a field, so the check finds names inside longer words.
    // Literals alone do not count.
    const Case cases[] = {
        {"ItemSize > 1000", true}, {"  itemtype = 'TXT'", true}, {"1 = 1", false},
        {"'a' = 'a'", false},      {"MyItemSizeX", true},        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContainsFieldName(c.text, FolderFields), c.expected) << c.text.toStdString();
}

TEST(ListFilterTest, RewritesFieldsIntoFieldValueCalls)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    // Tokens come back joined by single blanks, with a trailing blank. Keywords are upper-cased
    // and "<>" is split into "< >". An existing FIELDVAL call is not wrapped again. Quoted text is
    // kept with its doubled quote. Brace comments and everything after "//" are dropped. Names
    // that are not fields, such as x, stay bare.
    const Case cases[] = {
        {"ItemSize > 1000 and ItemType = 'TXT'",
         "FIELDVAL(ItemSize) > 1000 AND FIELDVAL(ItemType) = 'TXT' "},
        {"FIELDVAL(ItemSize) > 5", "FIELDVAL ( ItemSize ) > 5 "},
        {"not (itemname <> 'a.txt') Or ItemSize mod 2 = 0 xor x div 3",
         "NOT ( FIELDVAL(itemname) < > 'a.txt' ) OR FIELDVAL(ItemSize) MOD 2 = 0 XOR x DIV 3 "},
        {"ItemName = 'it''s' { note } // rest", "FIELDVAL(ItemName) = 'it''s' "},
        {QString::fromUtf8("ItemName = '\xCE\xA9.txt'"),
         QString::fromUtf8("FIELDVAL(ItemName) = '\xCE\xA9.txt' ")},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RewriteListFilter(c.text, IsFolderField).toStdString(), c.expected.toStdString());
}

TEST(ListFilterTest, UntokenizableFilterIsAnInvalidCondition)
{
    try {
        RewriteListFilter("ItemName = 'open", IsFolderField);
        FAIL();
    } catch (const EngineError &e) {
        EXPECT_EQ(e.message(), "KZR-00101: Invalid filter condition.");
    }
}

TEST(ListFilterTest, SortsLinesByListItem)
{
    struct Case
    {
        QString order;
        QStringList expected;
    };
    const QStringList lines = {"pear", "Apple", "banana", "apple", "Cherry"};
    // Lines compare case-insensitively, and DESC, in any spelling of case and with blanks, gives
    // the exact reverse of the ascending order.
    const Case cases[] = {
        {"ListItem", {"Apple", "apple", "banana", "Cherry", "pear"}},
        {"listitem DESC", {"pear", "Cherry", "banana", "apple", "Apple"}},
        {" LISTITEM descending ", {"pear", "Cherry", "banana", "apple", "Apple"}},
        {"ListItem ASC", {"Apple", "apple", "banana", "Cherry", "pear"}},
    };
    for (const Case &c : cases) {
        QStringList sorted = lines;
        SortListLines(sorted, c.order);
        EXPECT_EQ(sorted, c.expected) << c.order.toStdString();
    }
    // Any order that is not ListItem is refused, including a bare DESC, and the lines stay as they
    // were.
    for (const char *bad : {"Item", "DESC", "ListItems", "FullPath"}) {
        QStringList sorted = lines;
        try {
            SortListLines(sorted, bad);
            ADD_FAILURE() << bad;
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), "KZR-00100: Invalid sort order.");
        }
        EXPECT_EQ(sorted, lines);
    }
}

} // namespace
