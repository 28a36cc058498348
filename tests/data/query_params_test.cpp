/*
 * Tests how a query parameter gets its type from a "paramtype=" comment right after its ":name",
 * and how a report's parameter list follows its statement.
 */
#include "data/query_params.h"
#include "model/trozedazi.h"
#include "platform/fieldtypes.h"

#include <gtest/gtest.h>

namespace {

TEST(QueryParamsTest, CommentTypes)
{
    struct Case
    {
        QString sql;
        QString name;
        int expected;
    };
    // Blanks and case inside the comment do not matter. An unknown type name gives 0, as does a
    // name that appears twice. ":IDX" is not taken for ":ID", so the date comment after the real
    // ":ID" applies.
    const Case cases[] = {
        {"where id = :ID /* paramtype=integer */", "ID", ftInteger},
        {"where id = :ID/*ParamType= FMTBcd */ and x", "ID", ftFMTBcd},
        {"where d = :D /*paramtype=DateTime*/", "D", ftDateTime},
        {"where a = :ID", "ID", 0},
        {"where a = :ID /* paramtype=money */", "ID", 0},
        {"where a = :ID and b = :ID /* paramtype=string */", "ID", 0},
        {"where a = :IDX /* paramtype=string */ and b = :ID /* paramtype=date */", "ID", ftDate},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParamCommentType(c.sql, c.name), c.expected) << c.sql.toStdString();
    EXPECT_EQ(ParamTypeFromName("fixedchar"), ftFixedChar);
    EXPECT_EQ(ParamTypeFromName("Graphic"), ftGraphic);
}

TEST(QueryParamsTest, ParametersFollowTheStatement)
{
    TROZedazi report;
    report.SetDSName("select * from t where id = :ID /* paramtype=integer */ and n = :Name");
    ASSERT_EQ(report.Parameters().Count(), 2);
    const TkzParam *id = report.Parameters()[0];
    EXPECT_EQ(id->Name(), "ID");
    EXPECT_EQ(id->DataType(), ftInteger);
    // An integer parameter starts with the text "0" and asks for its value.
    EXPECT_EQ(id->Value(), "0");
    EXPECT_TRUE(id->ValuePrompt());
    report.Parameters()[1]->SetValue("kept");

    // ":NAME" matches the earlier ":Name" case-insensitively and keeps its value. A bare table
    // name leaves no parameters and marks the report modified.
    report.SetDSName("select * from t where n = :NAME and d = :D /* paramtype=date */");
    ASSERT_EQ(report.Parameters().Count(), 2);
    EXPECT_EQ(report.Parameters()[0]->Value(), "kept");
    EXPECT_EQ(report.Parameters()[1]->Name(), "D");
    EXPECT_EQ(report.Parameters()[1]->DataType(), ftDate);

    report.SetModified(false);
    report.SetDSName("customers");
    EXPECT_EQ(report.Parameters().Count(), 0);
    EXPECT_TRUE(report.Modified());
}

} // namespace
