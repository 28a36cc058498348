/*
 * Describes, for each persisted class name, which properties a template holds and how to read, set
 * and decide whether to write each one. Prop wraps a getter and setter member pointer into
 * QVariant-based lambdas and picks a Stored rule by kind through DefaultStorage. Append and
 * Override tailor the shared printable table per class, and BuildTables registers one table per
 * class name. The tables, the name index and the word index are function-local statics built on
 * first use and never changed, so references and pointers from PropertiesOf, FindProperty and
 * SharedName stay valid for the program's life. FindProperty matches names letter case aside;
 * EnumName and EnumValue convert between enumeration indexes and identifiers.
 */
#include "model/properties.h"

#include "model/params.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <QHash>
#include <QImage>
#include <QVariantMap>
#include <algorithm>
#include <type_traits>
#include <unordered_map>

namespace {
using StoredFn = std::function<bool(const TKZPersistent &)>;

// Gives QVariant plain numbers: enums and uint16_t become int and float becomes double. This way
// they compare equal to int or double defaults in DefaultStorage, such as
// static_cast<int>(itAutoDetect).
template <class V> QVariant ToVariant(const V &value)
{
    if constexpr (std::is_enum_v<V>)
        return QVariant(static_cast<int>(value));
    else if constexpr (std::is_same_v<V, float>)
        return QVariant(static_cast<double>(value));
    else if constexpr (std::is_same_v<V, uint16_t>)
        return QVariant(static_cast<int>(value));
    else
        return QVariant::fromValue(value);
}

// Inverse of ToVariant, for setters. Enums come from toInt, and uint16_t from toUInt cut to 16
// bits, so 70000 loads as 4464. Text that does not convert gives QVariant's zero, false or empty
// result.
template <class V> V FromVariant(const QVariant &value)
{
    if constexpr (std::is_enum_v<V>)
        return static_cast<V>(value.toInt());
    else if constexpr (std::is_same_v<V, float>)
        return value.toFloat();
    else if constexpr (std::is_same_v<V, uint16_t>)
        return static_cast<uint16_t>(value.toUInt());
    else if constexpr (std::is_same_v<V, bool>)
        return value.toBool();
    else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, int>)
        return value.toInt();
    else if constexpr (std::is_same_v<V, QString>)
        return value.toString();
    else
        return value.value<V>();
}

// The Stored rule used when a property names none. get and def are captured by value, so the rule
// keeps the default it was built with.
StoredFn DefaultStorage(PropertyKind kind, std::function<QVariant(const TKZPersistent &)> get,
                        QVariant def)
{
    switch (kind) {
    case PropertyKind::Integer:
    case PropertyKind::Boolean:
    case PropertyKind::Enumeration:
        // Written only when the value differs from the default: FontSize 8 is left out, FontSize
        // 10 is written.
        return [get, def](const TKZPersistent &o) { return get(o) != def; };
    // Zero floats and empty strings are left out, except where a fresh object
    // holds something else: a report with zero margins or an empty title would
    // otherwise come back with 14 mm margins and the default title.
    case PropertyKind::Float:
        // Example: LeftMarginMM, default 14, is always written, even when it holds 14, while
        // LeftMM, default 0, is written only when nonzero.
        return [get, def](const TKZPersistent &o) {
            return get(o).toDouble() != 0.0 || def.toDouble() != 0.0;
        };
    case PropertyKind::String:
        // Example: DocTitle, default "roZedazi", is always written, while OnPrint, default empty,
        // is written only when set.
        return [get, def](const TKZPersistent &o) {
            return !get(o).toString().isEmpty() || !def.toString().isEmpty();
        };
    case PropertyKind::Picture:
        // A null image is left out; the default is not consulted.
        return [get](const TKZPersistent &o) { return !get(o).value<QImage>().isNull(); };
    case PropertyKind::Colour:
    case PropertyKind::Collection:
        // Colours and collections fall through to the rule below, so LineColor is written even
        // when it holds its default "#000000".
        break;
    }
    return [](const TKZPersistent &) { return true; };
}

// C, R and A come from the member pointers; A is the setter's parameter type, decayed so a const
// QString & setter reads a QString. Get and Set static_cast the object to C, which assumes it is
// one, so a table applies only to objects of the class it is registered under.
template <class C, class R, class A>
PropertyInfo Prop(const char *name, PropertyKind kind, R (C::*get)() const, void (C::*set)(A),
                  QVariant def, StoredFn stored = {}, QStringList enumNames = {})
{
    using Value = std::decay_t<A>;
    PropertyInfo info;
    info.Name = QString::fromLatin1(name);
    info.Kind = kind;
    info.EnumNames = std::move(enumNames);
    info.Default = std::move(def);
    info.Get = [get](const TKZPersistent &o) {
        return ToVariant<std::decay_t<R>>((static_cast<const C &>(o).*get)());
    };
    info.Set = [set](TKZPersistent &o, const QVariant &v) {
        (static_cast<C &>(o).*set)(FromVariant<Value>(v));
    };
    // Runs after Get and Default are filled in, because DefaultStorage copies both at this point.
    info.Stored = stored ? std::move(stored) : DefaultStorage(kind, info.Get, info.Default);
    return info;
}

// Stored rule for properties that are read from templates but never written.
const StoredFn Never = [](const TKZPersistent &) { return false; };

// Legacy colour indexes load from old templates but are never written.
template <class C>
PropertyInfo LegacyColour(const char *name, int32_t (C::*get)() const, void (C::*set)(int32_t),
                          int def)
{
    // An Integer with the Never rule: the setter still runs on load, while def only becomes the
    // entry's Default.
    return Prop(name, PropertyKind::Integer, get, set, def, Never);
}

// Changing only Default would leave the old rule, which holds its own copy of the former default,
// so Stored is rebuilt from the new one unless a rule is given. Every entry with that name is
// changed.
void Override(PropertyTable &table, const QString &name, QVariant def, StoredFn stored = {})
{
    for (PropertyInfo &info : table) {
        if (info.Name == name) {
            info.Default = std::move(def);
            info.Stored =
                stored ? std::move(stored) : DefaultStorage(info.Kind, info.Get, info.Default);
        }
    }
}

using K = PropertyKind;

// Entries shared by every printable; each call returns a fresh copy for the caller to extend.
// Position and size floats default to 0, so a zero value is left out.
PropertyTable PrintableTable()
{
    using P = TKZPrintable;
    return {
        Prop("Visible", K::Boolean, &P::Visible, &P::SetVisible, true),
        Prop("AlignToParent", K::Boolean, &P::AlignToParent, &P::SetAlignToParent, false),
        Prop("Frame", K::Integer, &P::Frame, &P::SetFrame, 0),
        LegacyColour("BrushColor", &P::BrushColor, &P::SetBrushColor, 0),
        Prop("BrushStyle", K::Integer, &P::BrushStyle, &P::SetBrushStyle, 0),
        LegacyColour("PenColor", &P::PenColor, &P::SetPenColor, 0),
        Prop("PenMode", K::Integer, &P::PenMode, &P::SetPenMode, 0),
        Prop("PenStyle", K::Integer, &P::PenStyle, &P::SetPenStyle, 0),
        Prop("PenWidth", K::Integer, &P::PenWidth, &P::SetPenWidth, 1),
        Prop("OnPrint", K::String, &P::OnPrint, &P::SetOnPrint, QString()),
        Prop("HyperLinkType", K::Integer, &P::HyperLinkType, &P::SetHyperLinkType, 0),
        Prop("HyperLink", K::String, &P::HyperLink, &P::SetHyperLink, QString()),
        Prop("HighlightCondition", K::String, &P::HighlightCondition, &P::SetHighlightCondition,
             QString()),
        LegacyColour("HighlightBrushColor", &P::HighlightBrushColor, &P::SetHighlightBrushColor, 0),
        Prop("HighlightBrushStyle", K::Integer, &P::HighlightBrushStyle, &P::SetHighlightBrushStyle,
             0),
        Prop("LeftMM", K::Float, &P::LeftMM, &P::SetLeftMM, 0.0),
        Prop("TopMM", K::Float, &P::TopMM, &P::SetTopMM, 0.0),
        Prop("HeightMM", K::Float, &P::HeightMM, &P::SetHeightMM, 0.0),
        Prop("WidthMM", K::Float, &P::WidthMM, &P::SetWidthMM, 0.0),
        Prop("Selected", K::Boolean, &P::Selected, &P::SetSelected, false),
        Prop("BackgroundColor", K::Colour, &P::BackgroundColor, &P::SetBackgroundColor, QString()),
        Prop("HighlightBackgroundColor", K::Colour, &P::HighlightBackgroundColor,
             &P::SetHighlightBackgroundColor, QString()),
        Prop("LineColor", K::Colour, &P::LineColor, &P::SetLineColor, QStringLiteral("#000000")),
    };
}

// Moves the extra entries to the end, after those already there.
void Append(PropertyTable &table, PropertyTable more)
{
    for (PropertyInfo &info : more)
        table.push_back(std::move(info));
}

// Printable entries plus band flags. OnFirstPage and OnLastPage default to true, so only false is
// written.
PropertyTable BandTable()
{
    using B = TKZBand;
    PropertyTable table = PrintableTable();
    Append(table,
           {
               Prop("OnFirstPage", K::Boolean, &B::OnFirstPage, &B::SetOnFirstPage, true),
               Prop("OnLastPage", K::Boolean, &B::OnLastPage, &B::SetOnLastPage, true),
               Prop("ForceNewPage", K::Boolean, &B::ForceNewPage, &B::SetForceNewPage, false),
               Prop("AutoStretch", K::Boolean, &B::AutoStretch, &B::SetAutoStretch, false),
               Prop("AdjustBottoms", K::Boolean, &B::AdjustBottoms, &B::SetAdjustBottoms, false),
           });
    // A new band is one text line high, so a band of zero height must be written.
    for (PropertyInfo &info : table)
        if (info.Name == QLatin1String("HeightMM"))
            info.Stored = [](const TKZPersistent &) { return true; };
    return table;
}

// Serves TKZLabel and TKZFileText unchanged and is the base for TKZDBText and TKZExpression; its
// defaults repeat the member initialisers of TKZLabel.
PropertyTable LabelTable()
{
    using L = TKZLabel;
    PropertyTable table = PrintableTable();
    Append(table, {
                      Prop("Text", K::String, &L::Text, &L::SetText, QString()),
                      Prop("AutoSize", K::Boolean, &L::AutoSize, &L::SetAutoSize, false),
                      Prop("AutoStretch", K::Boolean, &L::AutoStretch, &L::SetAutoStretch, false),
                      Prop("WordWrap", K::Boolean, &L::WordWrap, &L::SetWordWrap, false),
                      Prop("HideZeros", K::Boolean, &L::HideZeros, &L::SetHideZeros, false),
                      Prop("TextAngle", K::Integer, &L::TextAngle, &L::SetTextAngle, 0),
                      Prop("FontName", K::String, &L::FontName, &L::SetFontName, QString()),
                      Prop("FontCharset", K::Integer, &L::FontCharset, &L::SetFontCharset, 1),
                      LegacyColour("FontColor", &L::FontColor, &L::SetFontColor, 0),
                      Prop("FontStyle", K::Integer, &L::FontStyle, &L::SetFontStyle, 0),
                      Prop("FontSize", K::Integer, &L::FontSize, &L::SetFontSize, 8),
                      Prop("Align", K::Integer, &L::Align, &L::SetAlign, 0),
                      Prop("VertAlign", K::Integer, &L::VertAlign, &L::SetVertAlign, 0),
                      Prop("TextIndent", K::Integer, &L::TextIndent, &L::SetTextIndent, 2),
                      Prop("HighlightFontName", K::String, &L::HighlightFontName,
                           &L::SetHighlightFontName, QString()),
                      LegacyColour("HighlightFontColor", &L::HighlightFontColor,
                                   &L::SetHighlightFontColor, 9),
                      Prop("HighlightFontStyle", K::Integer, &L::HighlightFontStyle,
                           &L::SetHighlightFontStyle, 0),
                      Prop("HighlightFontSize", K::Integer, &L::HighlightFontSize,
                           &L::SetHighlightFontSize, 8),
                      Prop("ForegroundColor", K::Colour, &L::ForegroundColor,
                           &L::SetForegroundColor, QStringLiteral("#000000")),
                      Prop("HighlightForegroundColor", K::Colour, &L::HighlightForegroundColor,
                           &L::SetHighlightForegroundColor, QStringLiteral("#FF0000")),
                  });
    return table;
}

// With computed false, the Checked default is true, so an unchecked box writes Checked and a
// checked one does not. With computed true, the default becomes false, Checked is never written,
// and Source plus the two conditions follow.
PropertyTable CheckboxTable(bool computed)
{
    using C = TKZCheckbox;
    PropertyTable table = PrintableTable();
    Append(table, {
                      Prop("Checked", K::Boolean, &C::CheckedValue, &C::SetChecked, !computed,
                           computed ? Never : StoredFn()),
                      Prop("Transparent", K::Boolean, &C::Transparent, &C::SetTransparent, false),
                  });
    if (computed) {
        using D = TKZDBCheckbox;
        Append(table, {
                          Prop("Source", K::String, &D::Source, &D::SetSource, QString()),
                          Prop("ConditionTrue", K::String, &D::ConditionTrue, &D::SetConditionTrue,
                               QStringLiteral("TRUE")),
                          Prop("ConditionFalse", K::String, &D::ConditionFalse,
                               &D::SetConditionFalse, QStringLiteral("FALSE")),
                      });
    }
    return table;
}

// Shared by TKZBarcode and TKZDBBarcode.
PropertyTable BarcodeTable()
{
    using B = TKZBarcode;
    PropertyTable table = PrintableTable();
    Append(table, {
                      Prop("ShowText", K::Boolean, &B::ShowText, &B::SetShowText, false),
                      Prop("Text", K::String, &B::Text, &B::SetText, QString()),
                      Prop("BarType", K::Integer, &B::BarType, &B::SetBarType, 0),
                      Prop("Angle", K::Integer, &B::Angle, &B::SetAngle, 0),
                  });
    return table;
}

PropertyTable ShapeTable()
{
    PropertyTable table = PrintableTable();
    // Never, so BrushColor is still not written; 15 only becomes its Default.
    Override(table, QStringLiteral("BrushColor"), 15, Never);
    // Stored is rebuilt, but for a colour the rebuilt rule still writes every value, so only
    // Default changes.
    Override(table, QStringLiteral("BackgroundColor"), QStringLiteral("#FFFFFF"));
    Append(table, {Prop("Shape", K::Integer, &TKZShape::Shape, &TKZShape::SetShape, 0)});
    return table;
}

// EnumName and EnumValue treat index i as value i, so this list must follow the order of
// TKZImageType's values.
const QStringList ImageTypeNames = {QStringLiteral("itAutoDetect"), QStringLiteral("itBitmap"),
                                    QStringLiteral("itMetafile"),   QStringLiteral("itIcon"),
                                    QStringLiteral("itJPEG"),       QStringLiteral("itGIF"),
                                    QStringLiteral("itPNG")};

// fixedSourceType is -1 for TKZImage and 1, 2 or 3 for the subclasses. With a fixed type, Bitmap
// and SourceType are never written and SourceType defaults to that type; with -1, std::max gives a
// default of 0. Type 3 also keeps Transparent from being written and adds IconIndex.
PropertyTable ImageTable(int fixedSourceType)
{
    using I = TKZImage;
    // Bitmap is overloaded, so the const overload is picked here before Prop deduces from it.
    const QImage &(I::*bitmap)() const = &I::Bitmap;
    const StoredFn fixedNever = fixedSourceType >= 0 ? Never : StoredFn();
    PropertyTable table = PrintableTable();
    Append(table,
           {
               Prop("Bitmap", K::Picture, bitmap, &I::SetBitmap, QVariant(), fixedNever),
               Prop("SourceType", K::Integer, &I::SourceType, &I::SetSourceType,
                    std::max(0, fixedSourceType), fixedNever),
               Prop("Stretch", K::Boolean, &I::Stretch, &I::SetStretch, false),
               Prop("Autosize", K::Boolean, &I::Autosize, &I::SetAutosize, false),
               Prop("StretchQuality", K::Integer, &I::StretchQuality, &I::SetStretchQuality, 0),
               Prop("Center", K::Boolean, &I::Center, &I::SetCenter, false),
               Prop("Source", K::String, &I::Source, &I::SetSource, QString()),
               Prop("Transparent", K::Boolean, &I::Transparent, &I::SetTransparent, false,
                    fixedSourceType == 3 ? Never : StoredFn()),
               Prop("ImageType", K::Enumeration, &I::ImageType, &I::SetImageType,
                    static_cast<int>(itAutoDetect), StoredFn(), ImageTypeNames),
           });
    if (fixedSourceType == 3)
        Append(table, {Prop("IconIndex", K::Integer, &TKZFileIcon::IconIndex,
                            &TKZFileIcon::SetIconIndex, -1)});
    return table;
}

// A parameter with DataType 3 and Value "0" writes neither; ValuePrompt defaults to true, so only
// false is written.
PropertyTable ParamTable()
{
    using T = TkzParam;
    return {
        Prop("Name", K::String, &T::Name, &T::SetName, QString()),
        Prop("DataType", K::Integer, &T::DataType, &T::SetDataType, 3),
        Prop("IsNull", K::Boolean, &T::IsNull, &T::SetIsNull, false),
        Prop("ValuePrompt", K::Boolean, &T::ValuePrompt, &T::SetValuePrompt, true),
        Prop("Value", K::String, &T::Value, &T::SetValue, QStringLiteral("0")),
        Prop("PromptText", K::String, &T::PromptText, &T::SetPromptText, QString()),
    };
}

// One map per parameter, holding every entry of the TkzParam table. Stored is not consulted, so
// unchanged values are included too.
QVariant ParametersToVariant(const TkzParamList &list)
{
    QVariantList items;
    for (const auto &item : list) {
        QVariantMap map;
        for (const PropertyInfo &info : PropertiesOf(QStringLiteral("TkzParam")))
            map.insert(info.Name, info.Get(*item));
        items.append(map);
    }
    return items;
}

// Clears the list first, so the result replaces what was there. Keys are matched letter case
// aside, unknown keys are skipped, and a property without a key keeps what Add gave it.
void ParametersFromVariant(TkzParamList &list, const QVariant &value)
{
    list.Clear();
    for (const QVariant &entry : value.toList()) {
        TkzParam *item = list.Add();
        const QVariantMap map = entry.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (const PropertyInfo *info = FindProperty(QStringLiteral("TkzParam"), it.key()))
                info->Set(*item, it.value());
        }
    }
}

// Same order rule as ImageTypeNames, for the values of DataSourceType.
const QStringList DataSourceTypeNames = {
    QStringLiteral("dstBDE"),           QStringLiteral("dstADO"),
    QStringLiteral("dstODBC"),          QStringLiteral("dstKZ"),
    QStringLiteral("dstInterbase"),     QStringLiteral("dstOracle"),
    QStringLiteral("dstDBISAM"),        QStringLiteral("dstAbsoluteDatabase"),
    QStringLiteral("dstFolderAndFile"), QStringLiteral("dstTextFile"),
    QStringLiteral("dstList")};

// static_cast, for objects registered under "TROZedazi" only.
const TROZedazi &AsReport(const TKZPersistent &o)
{
    return static_cast<const TROZedazi &>(o);
}

PropertyTable ReportTable()
{
    using R = TROZedazi;
    // Old binary templates (major version 1) had no place for these two names.
    const StoredFn sourceNames = [](const TKZPersistent &o) {
        const TROZedazi &r = AsReport(o);
        return r.Format() != QLatin1String("Binary") || r.MajorVersion() > 1;
    };
    // DBName and DSName are written only when non-empty and the format has room for them.
    auto nonEmptySource = [sourceNames](QString (*read)(const TROZedazi &)) {
        return StoredFn([sourceNames, read](const TKZPersistent &o) {
            return !read(AsReport(o)).isEmpty() && sourceNames(o);
        });
    };
    // Example: an EngineVersion of "1.9", or an empty one, writes neither EngineVersion nor
    // Format; "2.0" writes both, whatever their value.
    const StoredFn versionInfo = [](const TKZPersistent &o) {
        const QString &version = AsReport(o).EngineVersion();
        return !version.isEmpty() && !version.startsWith(QLatin1String("1."));
    };
    // Built by hand because the list has no scalar getter and setter for Prop to wrap; it is
    // written even when empty.
    PropertyInfo parameters;
    parameters.Name = QStringLiteral("Parameters");
    parameters.Kind = K::Collection;
    parameters.Default = QVariantList();
    parameters.Get = [](const TKZPersistent &o) {
        return ParametersToVariant(AsReport(o).Parameters());
    };
    parameters.Set = [](TKZPersistent &o, const QVariant &v) {
        ParametersFromVariant(static_cast<TROZedazi &>(o).Parameters(), v);
    };
    parameters.Stored = [](const TKZPersistent &) { return true; };

    PropertyTable table = {
        Prop("EnableColumns", K::Boolean, &R::EnableColumns, &R::SetEnableColumns, true),
        Prop("SelectPrinter", K::Boolean, &R::SelectPrinter, &R::SetSelectPrinter, false),
        Prop("Landscape", K::Boolean, &R::Landscape, &R::SetLandscape, false),
        Prop("ClearMargins", K::Boolean, &R::ClearMargins, &R::SetClearMargins, true),
        Prop("RecordsPerPage", K::Integer, &R::RecordsPerPage, &R::SetRecordsPerPage, 0),
        Prop("Columns", K::Integer, &R::Columns, &R::SetColumns, 1),
        Prop("LeftMarginMM", K::Float, &R::LeftMarginMM, &R::SetLeftMarginMM, 14.0),
        Prop("RightMarginMM", K::Float, &R::RightMarginMM, &R::SetRightMarginMM, 14.0),
        Prop("TopMarginMM", K::Float, &R::TopMarginMM, &R::SetTopMarginMM, 14.0),
        Prop("BottomMarginMM", K::Float, &R::BottomMarginMM, &R::SetBottomMarginMM, 14.0),
        Prop("ColumnSpaceMM", K::Float, &R::ColumnSpaceMM, &R::SetColumnSpaceMM, 0.0),
        Prop("Description", K::String, &R::Description, &R::SetDescription, QString()),
        Prop("PrinterName", K::String, &R::PrinterName, &R::SetPrinterName, QString()),
        Prop("GroupExpression", K::String, &R::GroupExpression, &R::SetGroupExpression, QString()),
        Prop("FontName", K::String, &R::FontName, &R::SetFontName, QStringLiteral("Arial")),
        Prop("FontCharset", K::Integer, &R::FontCharset, &R::SetFontCharset, 1),
        Prop("DataSourceType", K::Enumeration, &R::DataSourceType, &R::SetDataSourceType,
             static_cast<int>(dstBDE), StoredFn(), DataSourceTypeNames),
        Prop("DBName", K::String, &R::DBName, &R::SetDBName, QString(),
             nonEmptySource([](const TROZedazi &r) { return r.DBName(); })),
        Prop("DSName", K::String, &R::DSName, &R::SetDSName, QString(),
             nonEmptySource([](const TROZedazi &r) { return r.DSName(); })),
        Prop("SortOrder", K::String, &R::SortOrder, &R::SetSortOrder, QString()),
        Prop("Filter", K::String, &R::Filter, &R::SetFilter, QString()),
        Prop("DocTitle", K::String, &R::DocTitle, &R::SetDocTitle, QStringLiteral("roZedazi")),
        Prop("DrawBool", K::Boolean, &R::DrawBool, &R::SetDrawBool, false),
        Prop("PrintIfBlank", K::Boolean, &R::PrintIfBlank, &R::SetPrintIfBlank, false),
        Prop("DBUserName", K::String, &R::DBUserName, &R::SetDBUserName, QString()),
        // Read from old templates, but a saved template never carries the password in clear.
        Prop("DBPassword", K::String, &R::DBPassword, &R::SetDBPassword, QString(), Never),
        parameters,
        Prop("SubgroupExpression1", K::String, &R::SubgroupExpression1, &R::SetSubgroupExpression1,
             QString()),
        Prop("SubgroupExpression2", K::String, &R::SubgroupExpression2, &R::SetSubgroupExpression2,
             QString()),
        Prop("Author", K::String, &R::Author, &R::SetAuthor, QString()),
        Prop("ChangedBy", K::String, &R::ChangedBy, &R::SetChangedBy, QString()),
        Prop("EngineVersion", K::String, &R::EngineVersion, &R::SetEngineVersion, EngineOwnVersion,
             versionInfo),
        Prop("Format", K::String, &R::Format, &R::SetFormat, QStringLiteral("Text"), versionInfo),
        Prop("PaperSizeName", K::String, &R::PaperSizeName, &R::SetPaperSizeName, QString()),
        Prop("PaperSourceName", K::String, &R::PaperSourceName, &R::SetPaperSourceName, QString()),
        Prop("DuplexMode", K::Integer, &R::DuplexMode, &R::SetDuplexMode, 0),
    };
    return table;
}

// Each name gets its own copy, even where two classes share a builder, so later changes to one
// table touch one class only.
QHash<QString, PropertyTable> BuildTables()
{
    QHash<QString, PropertyTable> tables;
    tables.insert(QStringLiteral("TROZedazi"), ReportTable());
    tables.insert(QStringLiteral("TkzParam"), ParamTable());
    tables.insert(QStringLiteral("TKZBand"), BandTable());
    tables.insert(QStringLiteral("TKZLabel"), LabelTable());
    tables.insert(QStringLiteral("TKZFileText"), LabelTable());
    PropertyTable dbText = LabelTable();
    Append(dbText, {Prop("Mask", K::String, &TKZDBText::Mask, &TKZDBText::SetMask, QString())});
    tables.insert(QStringLiteral("TKZDBText"), dbText);
    PropertyTable expression = LabelTable();
    Append(
        expression,
        {
            Prop("CalcType", K::Integer, &TKZExpression::CalcType, &TKZExpression::SetCalcType, 0),
            Prop("Mask", K::String, &TKZExpression::Mask, &TKZExpression::SetMask, QString()),
        });
    tables.insert(QStringLiteral("TKZExpression"), expression);
    tables.insert(QStringLiteral("TKZCheckbox"), CheckboxTable(false));
    tables.insert(QStringLiteral("TKZDBCheckbox"), CheckboxTable(true));
    tables.insert(QStringLiteral("TKZBarcode"), BarcodeTable());
    tables.insert(QStringLiteral("TKZDBBarcode"), BarcodeTable());
    // Charts and rich texts add no properties of their own.
    for (const char *name : {"TKZChart", "TKZDBChart", "TKZRichText", "TKZDBRichText"})
        tables.insert(QString::fromLatin1(name), PrintableTable());
    tables.insert(QStringLiteral("TKZShape"), ShapeTable());
    tables.insert(QStringLiteral("TKZImage"), ImageTable(-1));
    tables.insert(QStringLiteral("TKZDBImage"), ImageTable(1));
    tables.insert(QStringLiteral("TKZFileImage"), ImageTable(2));
    tables.insert(QStringLiteral("TKZFileIcon"), ImageTable(3));
    return tables;
}

// Built on the first call; C++ runs this initialisation once, even with concurrent callers.
const QHash<QString, PropertyTable> &Tables()
{
    static const QHash<QString, PropertyTable> tables = BuildTables();
    return tables;
}
} // namespace

// An unknown class name gets an empty table, so loops over it do nothing and FindProperty returns
// null.
const PropertyTable &PropertiesOf(const QString &className)
{
    static const PropertyTable none;
    const auto it = Tables().constFind(className);
    return it == Tables().constEnd() ? none : *it;
}

namespace {

// Only names made of such characters go through the name index.
bool IsAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Folds A to Z only; any other letter, such as "Ä", is returned unchanged.
char16_t AsciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u;
}

// 64-bit FNV-1a over the lowered UTF-16 units, so "Text" and "TEXT" hash alike.
struct AsciiCaseHash
{
    size_t operator()(QStringView text) const
    {
        size_t hash = 1469598103934665603ull;
        for (const QChar c : text)
            hash = (hash ^ AsciiLower(c)) * 1099511628211ull;
        return hash;
    }
};

// Compares lengths first, then unit by unit after AsciiLower, matching the hash.
struct AsciiCaseEqual
{
    bool operator()(QStringView a, QStringView b) const
    {
        return a.size() == b.size() &&
               std::equal(a.cbegin(), a.cend(), b.cbegin(),
                          [](QChar x, QChar y) { return AsciiLower(x) == AsciiLower(y); });
    }
};

// Per class, its plain-letter property names, letter case aside, each to its
// first entry: loading a template looks up every property it reads. The
// keys view the names of the tables, which live as long as the program.
using NameIndex =
    std::unordered_map<QStringView, const PropertyInfo *, AsciiCaseHash, AsciiCaseEqual>;

// emplace does not replace, so a name repeated within a table keeps its first entry, as the
// fallback loop in FindProperty would.
const QHash<QString, NameIndex> &Indexes()
{
    static const QHash<QString, NameIndex> indexes = [] {
        QHash<QString, NameIndex> all;
        for (auto table = Tables().cbegin(); table != Tables().cend(); ++table) {
            NameIndex &index = all[table.key()];
            for (const PropertyInfo &info : table.value()) {
                // Names with non-ASCII letters stay out, since AsciiLower would not fold them the
                // way the fallback comparison does.
                if (IsAscii(info.Name))
                    index.emplace(QStringView(info.Name), &info);
            }
        }
        return all;
    }();
    return indexes;
}

} // namespace

// Returns a pointer into the static tables, or null when the class has no property of that name.
const PropertyInfo *FindProperty(const QString &className, const QString &propertyName)
{
    // A non-ASCII query bypasses the index, since its hash and equality fold ASCII letters only.
    if (IsAscii(propertyName)) {
        const auto index = Indexes().constFind(className);
        if (index != Indexes().cend()) {
            const auto found = index->find(QStringView(propertyName));
            if (found != index->cend())
                return found->second;
        }
    }
    // Names the index does not hold: compared as before, letter case aside.
    for (const PropertyInfo &info : PropertiesOf(className)) {
        if (info.Name.compare(propertyName, Qt::CaseInsensitive) == 0)
            return &info;
    }
    return nullptr;
}

namespace {

// Case-sensitive, unlike AsciiCaseHash, so SharedName matches words exactly.
struct ViewHash
{
    size_t operator()(QStringView text) const { return qHash(text); }
};

// Keys view the values; the values share the tables' text, which lives as
// long as the program.
using WordIndex = std::unordered_map<QStringView, QString, ViewHash>;

// Gathers class names, property names, "Name.Data" for each picture property, and enumeration
// identifiers; a word met twice keeps its first copy.
WordIndex BuildWordIndex()
{
    WordIndex words;
    const auto add = [&words](const QString &word) {
        if (!words.count(QStringView(word)))
            words.emplace(QStringView(word), word);
    };
    for (auto table = Tables().cbegin(); table != Tables().cend(); ++table) {
        add(table.key());
        for (const PropertyInfo &info : table.value()) {
            add(info.Name);
            if (info.Kind == PropertyKind::Picture)
                add(info.Name + QStringLiteral(".Data"));
            for (const QString &identifier : info.EnumNames)
                add(identifier);
        }
    }
    return words;
}

} // namespace

// Returns the stored copy of an exactly matching word, or null. The map is built once and never
// changed, so the pointer stays valid.
const QString *SharedName(QStringView word)
{
    static const WordIndex words = BuildWordIndex();
    const auto found = words.find(word);
    return found == words.cend() ? nullptr : &found->second;
}

// Example: for ImageType, 0 gives "itAutoDetect", and -1 or any index past the list gives an empty
// string.
QString EnumName(const PropertyInfo &info, int value)
{
    if (value < 0 || value >= info.EnumNames.size())
        return QString();
    return info.EnumNames[value];
}

// Matches letter case aside and returns the first match, so "ITAUTODETECT" gives 0 for ImageType;
// an unknown identifier gives -1.
int EnumValue(const PropertyInfo &info, const QString &identifier)
{
    for (int i = 0; i < info.EnumNames.size(); ++i) {
        if (info.EnumNames[i].compare(identifier, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
