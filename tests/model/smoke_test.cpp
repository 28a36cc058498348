/*
 * Checks the basics end to end: a new report's data band is named DataBand, the class registry
 * creates a first label in it named Label1, and the label class has properties listed.
 */
#include "model/class_registry.h"
#include "model/printables.h"
#include "model/properties.h"
#include "model/trozedazi.h"

#include <gtest/gtest.h>

TEST(ModelSmoke, NewReportHasBandsAndRegistryCreatesObjects)
{
    TROZedazi report;
    EXPECT_EQ(report.Bands(biData)->Name(), QStringLiteral("DataBand"));
    TKZPrintable *label = CreateObject(QStringLiteral("TKZLabel"), report.DataBand());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Name(), QStringLiteral("Label1"));
    EXPECT_FALSE(PropertiesOf(QStringLiteral("TKZLabel")).empty());
}
