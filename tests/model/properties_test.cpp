// The property tables that template readers and writers use: what each class
// stores, which properties a writer emits, and reading and writing by name.
#include "model/class_registry.h"
#include "model/printables.h"
#include "model/properties.h"
#include "model/trozedazi.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
// A missing property records a test failure and returns false. A misspelt name therefore shows up
// as a lookup failure, not as "not stored".
bool Stored(const TKZPersistent &object, const char *property)
{
    const PropertyInfo *info = FindProperty(object.ClassName(), QString::fromLatin1(property));
    EXPECT_NE(info, nullptr) << object.ClassName().toStdString() << "." << property;
    return info && info->Stored(object);
}
} // namespace

TEST(Properties, EveryRegisteredClassHasATableWithUniqueNames)
{
    QStringList classes = RegisteredClassNames();
    // The 17 registered classes are checked together with three classes that have tables but are
    // not registered: the report, the band and the parameter.
    EXPECT_EQ(classes.size(), 17);
    classes << QStringLiteral("TROZedazi") << QStringLiteral("TKZBand")
            << QStringLiteral("TkzParam");
    TROZedazi report;
    for (const QString &name : classes) {
        const PropertyTable &table = PropertiesOf(name);
        EXPECT_FALSE(table.empty()) << name.toStdString();
        QSet<QString> seen;
        for (const PropertyInfo &info : table) {
            EXPECT_FALSE(seen.contains(info.Name))
                << name.toStdString() << "." << info.Name.toStdString();
            seen.insert(info.Name);
        }
        // Only registered classes can be made by name. Each new object must report the name it was
        // made from.
        if (IsRegisteredClass(name)) {
            auto object = MakeObject(name, report.DataBand());
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->ClassName(), name);
        }
    }
    // An unknown class gives an empty table rather than failing.
    EXPECT_TRUE(PropertiesOf(QStringLiteral("TKZNothing")).empty());
    EXPECT_FALSE(IsRegisteredClass(QStringLiteral("TKZBand")));
}

TEST(Properties, DeclaredOrderStartsWithThePrintableFields)
{
    const PropertyTable &label = PropertiesOf(QStringLiteral("TKZLabel"));
    ASSERT_GE(label.size(), 24u);
    EXPECT_EQ(label.front().Name, QStringLiteral("Visible"));
    // The first 23 entries hold the printable fields: Visible is at 0 and LineColor at 22. The
    // label's own Text follows at 23.
    EXPECT_EQ(label[22].Name, QStringLiteral("LineColor"));
    EXPECT_EQ(label[23].Name, QStringLiteral("Text"));
    EXPECT_EQ(label.back().Name, QStringLiteral("HighlightForegroundColor"));
    const PropertyTable &report = PropertiesOf(QStringLiteral("TROZedazi"));
    EXPECT_EQ(report.front().Name, QStringLiteral("EnableColumns"));
    EXPECT_EQ(report.back().Name, QStringLiteral("DuplexMode"));
}

TEST(Properties, WritersEmitNonDefaultsAndAlwaysColours)
{
    TROZedazi report;
    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    struct Case
    {
        const char *property;
        bool expected;
    };
    // On a new label, properties at their defaults are not stored. FontName and the four colour
    // strings are stored even at their defaults.
    const Case fresh[] = {
        {"Visible", false},
        {"PenWidth", false},
        {"TextIndent", false},
        {"FontSize", false},
        {"HighlightFontColor", false},
        {"LeftMM", false},
        {"Text", false},
        {"FontName", true},
        {"BackgroundColor", true},
        {"LineColor", true},
        {"ForegroundColor", true},
        {"HighlightForegroundColor", true},
    };
    for (const Case &c : fresh)
        EXPECT_EQ(Stored(*label, c.property), c.expected) << c.property;

    label->SetVisible(false);
    label->SetPenWidth(2);
    label->SetBrushColor(3);
    label->SetFontColor(4);
    label->SetLeftMM(1.5f);
    label->SetText(QStringLiteral("x"));
    // Changed values are now stored. The legacy indexes BrushColor and FontColor still are not,
    // while the colour strings they wrote, which are always stored, carry the result.
    const Case changed[] = {{"Visible", true},    {"PenWidth", true}, {"BrushColor", false},
                            {"FontColor", false}, {"LeftMM", true},   {"Text", true}};
    for (const Case &c : changed)
        EXPECT_EQ(Stored(*label, c.property), c.expected) << c.property;
}

TEST(Properties, BandsWriteTheirOwnDefaultsDifferences)
{
    TROZedazi report;
    // Each band is compared with its own defaults. A new page header stores Visible and
    // OnFirstPage, while a new data band stores AutoStretch and HeightMM but not Visible.
    EXPECT_TRUE(Stored(*report.PageHeaderBand(), "OnFirstPage"));
    EXPECT_TRUE(Stored(*report.PageHeaderBand(), "Visible"));
    EXPECT_FALSE(Stored(*report.DataBand(), "Visible"));
    EXPECT_TRUE(Stored(*report.DataBand(), "AutoStretch"));
    EXPECT_TRUE(Stored(*report.DataBand(), "HeightMM"));
}

TEST(Properties, PicturesStoreOnlyWhatTheirClassDoesNotFix)
{
    TROZedazi report;
    TKZImage *image = CreatePrintable<TKZImage>(report.DataBand());
    // Bitmap is stored only once a picture has been assigned.
    EXPECT_FALSE(Stored(*image, "Bitmap"));
    image->AssignPic(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_TRUE(Stored(*image, "Bitmap"));
    image->SetSourceType(1);
    image->SetTransparent(true);
    EXPECT_TRUE(Stored(*image, "SourceType"));
    EXPECT_TRUE(Stored(*image, "Transparent"));

    TKZDBImage *field = CreatePrintable<TKZDBImage>(report.DataBand());
    field->AssignPic(QImage(2, 2, QImage::Format_RGB32));
    // A data-bound image stores neither Bitmap nor SourceType, even with a picture assigned.
    EXPECT_FALSE(Stored(*field, "Bitmap"));
    EXPECT_FALSE(Stored(*field, "SourceType"));
    TKZFileIcon *icon = CreatePrintable<TKZFileIcon>(report.DataBand());
    icon->SetTransparent(true);
    // A file icon never stores Transparent. IconIndex is not stored until it is set, and setting
    // it even to 0 makes it stored.
    EXPECT_FALSE(Stored(*icon, "Transparent"));
    EXPECT_FALSE(Stored(*icon, "IconIndex"));
    icon->SetIconIndex(0);
    EXPECT_TRUE(Stored(*icon, "IconIndex"));

    TKZCheckbox *box = CreatePrintable<TKZCheckbox>(report.DataBand());
    box->SetChecked(false);
    EXPECT_TRUE(Stored(*box, "Checked"));
    TKZDBCheckbox *dataBox = CreatePrintable<TKZDBCheckbox>(report.DataBand());
    dataBox->SetChecked(true);
    // A data-bound checkbox never stores Checked, while a plain checkbox stores a false value.
    EXPECT_FALSE(Stored(*dataBox, "Checked")) << "computed";
}

TEST(Properties, ReportSourceNamesAndVersionRules)
{
    struct Case
    {
        const char *format;
        const char *version;
        bool sourceNames;
        bool versionInfo;
    };
    const Case cases[] = {
        {"Text", "3.0.0.6", true, true}, {"Binary", "3.0.0.6", true, true},
        {"Binary", "1.5", false, false}, {"Text", "1.5", true, false},
        {"Binary", "2", false, true},    {"Text", "", true, false},
    };
    for (const Case &c : cases) {
        TROZedazi report;
        report.SetDBName(QStringLiteral("db"));
        report.SetDSName(QStringLiteral("table"));
        report.SetFormat(QString::fromLatin1(c.format));
        report.SetEngineVersion(QString::fromLatin1(c.version));
        const std::string what = std::string(c.format) + " " + c.version;
        EXPECT_EQ(Stored(report, "DBName"), c.sourceNames) << what;
        EXPECT_EQ(Stored(report, "DSName"), c.sourceNames) << what;
        EXPECT_EQ(Stored(report, "EngineVersion"), c.versionInfo) << what;
        EXPECT_EQ(Stored(report, "Format"), c.versionInfo) << what;
    }
    TROZedazi report;
    // An empty DBName is not stored.
    EXPECT_FALSE(Stored(report, "DBName")) << "empty";
    report.SetDBPassword(QStringLiteral("secret"));
    // The password is not stored even when set.
    EXPECT_FALSE(Stored(report, "DBPassword")) << "never written in clear";
    // LeftMarginMM is stored on a new report. Columns is stored only after it has been changed,
    // here to 2.
    EXPECT_TRUE(Stored(report, "LeftMarginMM"));
    EXPECT_FALSE(Stored(report, "Columns"));
    report.SetColumns(2);
    EXPECT_TRUE(Stored(report, "Columns"));
}

TEST(Properties, ReadAndWriteByNameThroughTheTable)
{
    TROZedazi report;
    // The lookup ignores letter case, so "datasourcetype" finds the table entry.
    const PropertyInfo *kind =
        FindProperty(QStringLiteral("TROZedazi"), QStringLiteral("datasourcetype"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->Kind, PropertyKind::Enumeration);
    // Enumeration names map to numbers both ways. An unknown name gives -1, which is then not a
    // valid value to pass to Set.
    EXPECT_EQ(EnumValue(*kind, QStringLiteral("dstFolderAndFile")), 8);
    EXPECT_EQ(EnumName(*kind, 10), QStringLiteral("dstList"));
    EXPECT_EQ(EnumValue(*kind, QStringLiteral("dstNothing")), -1);
    kind->Set(report, EnumValue(*kind, QStringLiteral("dstTextFile")));
    EXPECT_EQ(report.DataSourceType(), dstTextFile);
    EXPECT_TRUE(kind->Stored(report));

    const PropertyInfo *margin =
        FindProperty(QStringLiteral("TROZedazi"), QStringLiteral("TopMarginMM"));
    // Numeric properties pass through QVariant as doubles. 20.5 reaches the float margin and reads
    // back exactly.
    margin->Set(report, 20.5);
    EXPECT_FLOAT_EQ(report.TopMarginMM(), 20.5f);
    EXPECT_EQ(margin->Get(report).toDouble(), 20.5);

    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    // Setting through the table calls the real setter, so the legacy side effect happens: brush
    // index 10 writes "#FF0000".
    FindProperty(QStringLiteral("TKZLabel"), QStringLiteral("BrushColor"))->Set(*label, 10);
    EXPECT_EQ(label->BackgroundColor(), QStringLiteral("#FF0000")) << "legacy side effect";
    FindProperty(QStringLiteral("TKZLabel"), QStringLiteral("Frame"))->Set(*label, 9);
    EXPECT_EQ(label->Frame(), 9);
}

TEST(Properties, ParametersTravelAsAListOfMaps)
{
    TROZedazi source;
    source.Parameters().AddItem(QStringLiteral("From"), QStringLiteral("Start date"),
                                QStringLiteral("2024-01-01"), false, false, 9);
    source.Parameters().AddItem(QStringLiteral("Count"), QString(), QStringLiteral("0"), true, true,
                                3);
    const PropertyInfo *parameters =
        FindProperty(QStringLiteral("TROZedazi"), QStringLiteral("Parameters"));
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->Kind, PropertyKind::Collection);
    // Get turns the collection into a QVariantList with one QVariantMap per parameter, keyed by
    // property name.
    const QVariant value = parameters->Get(source);
    ASSERT_EQ(value.toList().size(), 2);
    EXPECT_EQ(value.toList()[0].toMap()[QStringLiteral("PromptText")].toString(),
              QStringLiteral("Start date"));

    TROZedazi target;
    // Set on another report rebuilds its parameters from those maps, keeping count, data type and
    // the flags.
    parameters->Set(target, value);
    ASSERT_EQ(target.Parameters().Count(), 2);
    EXPECT_EQ(target.Parameters()[0]->DataType(), 9);
    EXPECT_FALSE(target.Parameters()[0]->ValuePrompt());
    EXPECT_TRUE(target.Parameters()[1]->IsNull());

    const TkzParam &first = *target.Parameters()[0];
    // DataType 9 and a false ValuePrompt are stored because they differ from a new parameter. A
    // false IsNull is not stored.
    EXPECT_TRUE(Stored(first, "DataType"));
    EXPECT_TRUE(Stored(first, "ValuePrompt"));
    EXPECT_FALSE(Stored(first, "IsNull"));
}

TEST(Properties, ObjectAssignCopiesStoredProperties)
{
    TROZedazi report;
    TKZExpression *source = CreatePrintable<TKZExpression>(report.DataBand());
    source->SetText(QStringLiteral("SUM(Price)"));
    source->SetCalcType(2);
    source->SetMask(QStringLiteral("0.00"));
    source->SetTopMM(4);
    source->SetHighlightForegroundColor(QStringLiteral("#00FF00"));
    // The copy is owned by the report, not by the band, and it still gets the same TopPix as the
    // source.
    TKZExpression *copy = CreatePrintable<TKZExpression>(&report);
    copy->Assign(*source);
    EXPECT_EQ(copy->Text(), source->Text());
    EXPECT_EQ(copy->CalcType(), 2);
    EXPECT_EQ(copy->Mask(), QStringLiteral("0.00"));
    EXPECT_EQ(copy->TopPix(), source->TopPix());
    EXPECT_EQ(copy->HighlightForegroundColor(), QStringLiteral("#00FF00"));
    // Assign copies the stored properties but not the name. The copy keeps the name it got when
    // created.
    EXPECT_EQ(copy->Name(), QStringLiteral("Expression2")) << "names are not copied";

    TKZLabel *other = CreatePrintable<TKZLabel>(&report);
    other->Assign(*source);
    // Assign between different classes copies nothing: the label's Text stays empty.
    EXPECT_TRUE(other->Text().isEmpty()) << "different classes copy nothing";
}

TEST(Properties, NamesAreFoundWhateverTheirLetterCase)
{
    const struct
    {
        const char *className;
        QString name;
        const char *found;
    } cases[] = {
        {"TKZLabel", QStringLiteral("Text"), "Text"},
        {"TKZLabel", QStringLiteral("tEXT"), "Text"},
        {"TROZedazi", QStringLiteral("TOPMARGINMM"), "TopMarginMM"},
        {"TKZLabel", QStringLiteral("Txet"), nullptr},
        {"TKZLabel", QStringLiteral("Text "), nullptr},
        // A letter outside plain ASCII that only looks like one.
        {"TKZLabel", QStringLiteral(u"Te\u0445t"), nullptr},
        {"TNoSuchClass", QStringLiteral("Text"), nullptr},
    };
    // Matching ignores only plain ASCII letter case. A trailing space, swapped letters or an
    // unknown class all give nullptr.
    for (const auto &c : cases) {
        const PropertyInfo *info = FindProperty(QString::fromLatin1(c.className), c.name);
        if (!c.found) {
            EXPECT_EQ(info, nullptr) << c.name.toStdString();
            continue;
        }
        ASSERT_NE(info, nullptr) << c.name.toStdString();
        EXPECT_EQ(info->Name, QString::fromLatin1(c.found));
    }
}

TEST(Properties, SharedNamesAreTheTablesOwnSpelling)
{
    const struct
    {
        const char *word;
        bool known;
    } cases[] = {
        {"TKZLabel", true},     {"TROZedazi", true}, {"TopMarginMM", true},
        {"Bitmap.Data", true},  {"dstADO", true},    {"topmarginmm", false},
        {"Bitmap.data", false}, {"Txet", false},     {"", false},
    };
    // SharedName returns a string only for a word the tables spell exactly that way: class names,
    // property names, "Bitmap.Data" and enumeration names. A word differing only in case is not
    // found. The returned string equals the word it was given.
    for (const auto &c : cases) {
        const QString word = QString::fromLatin1(c.word);
        const QString *shared = SharedName(word);
        EXPECT_EQ(shared != nullptr, c.known) << c.word;
        if (shared) {
            EXPECT_EQ(*shared, word);
        }
    }
}
