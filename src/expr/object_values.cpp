// The values that text objects and check boxes present to the page
// formatter: field texts with masks, expression results, file contents.
#include "data/path_resolution.h"
#include "data/report_data_source.h"
#include "expr/function_library.h"
#include "expr/functions_field_types.h"
#include "expr/functions_format.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/codepage.h"
#include "platform/number_text.h"
#include "platform/recordset.h"
#include "templates/kzparser.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace {

QString TrimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return s.left(n);
}

// What trimmed() would leave empty, without making the trimmed text.
bool IsBlank(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

// A number in the language's form, or else in the user's.
std::optional<double> ReadNumber(const QString &text)
{
    if (auto v = expr::ParseNumber(text))
        return v;
    return KzFormat::LocaleTextToFloat(text.trimmed());
}

bool IsMaskedNumberType(int type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

bool IsBooleanWord(const QString &value)
{
    return value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
           value.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0;
}

QString DecodeFileText(const QByteArray &bytes)
{
    return DecodeTextWithBom(bytes);
}

const QStringList kIntegerWords = {"PAGEHEIGHT",         "PAGEWIDTH",          "LEFTMARGIN",
                                   "RIGHTMARGIN",        "TOPMARGIN",          "BOTTOMMARGIN",
                                   "PAGENUMBER",         "RECORDNUMBER",       "GROUPRECORDNUMBER",
                                   "PAGERECORDNUMBER",   "GROUP1RECORDNUMBER", "GROUP2RECORDNUMBER",
                                   "GROUP3RECORDNUMBER", "RECORDCOUNT"};

const QStringList kNumericCalls = {"PAGEHEIGHT",
                                   "PAGEWIDTH",
                                   "LEFTMARGIN",
                                   "RIGHTMARGIN",
                                   "TOPMARGIN",
                                   "BOTTOMMARGIN",
                                   "PAGENUMBER",
                                   "RECORDNUMBER",
                                   "GROUPRECORDNUMBER",
                                   "PAGERECORDNUMBER",
                                   "GROUPNUMBER",
                                   "GROUP1RECORDNUMBER",
                                   "GROUP2RECORDNUMBER",
                                   "GROUP3RECORDNUMBER",
                                   "RECORDCOUNT",
                                   "INT",
                                   "ABS",
                                   "FRAC",
                                   "SQRT",
                                   "ROUND",
                                   "EXP",
                                   "LN",
                                   "COS",
                                   "SIN",
                                   "TAN",
                                   "ATAN",
                                   "MIN",
                                   "MAX",
                                   "SUM",
                                   "AVERAGE",
                                   "COUNT",
                                   "MINEX",
                                   "MAXEX",
                                   "SUMEX",
                                   "AVERAGEEX",
                                   "COUNTEX",
                                   "LENGTH",
                                   "POS",
                                   "POWER",
                                   "FILESIZE"};

// Whether the text is exactly one call of a function with a numeric value.
bool ScanOneNumericCall(const QString &text)
{
    const TokenList tokens = BuildTokenList(text);
    if (tokens.size() <= 3 || !kNumericCalls.contains(tokens[0].Text) ||
        tokens[1].Text != QStringLiteral("("))
        return false;
    int depth = 0;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].Text == QStringLiteral("("))
            ++depth;
        else if (tokens[i].Text == QStringLiteral(")") && --depth == 0)
            return i == tokens.size() - 1;
    }
    return false;
}

// Asked for every value an expression object prints, of the few texts a
// report holds; only the scan of a new text costs.
bool IsOneNumericCall(const QString &text)
{
    constexpr qsizetype MaxRemembered = 1024;
    thread_local QHash<QString, bool> known;
    if (const auto it = known.constFind(text); it != known.constEnd())
        return *it;
    const bool numeric = ScanOneNumericCall(text);
    if (known.size() >= MaxRemembered)
        known.clear();
    known.insert(text, numeric);
    return numeric;
}

bool IsFloatType(int type)
{
    return type == ftFloat || type == ftCurrency;
}

// The text of a held value as a data field object shows it when nothing but
// trimming applies (no mask, zeros shown, not a Boolean), written once from
// the value rather than copied and changed again; nothing where the general
// path reads the text.
std::optional<QString> ShownHeldText(HeldValue held, int type, bool trimmed)
{
    switch (held.Held) {
    case HeldValue::Form::Null:
        return QString();
    case HeldValue::Form::Integer:
        // A float field's whole number prints as written too.
        return IntegerText(held.Integer);
    case HeldValue::Form::Double:
        if (IsFloatType(type))
            return KzFormat::FixedTwoDecimalsOfNumber(held.Number);
        return DoubleText(held.Number);
    case HeldValue::Form::Latin1Text:
    case HeldValue::Form::Utf16Text:
        if (IsFloatType(type))
            return std::nullopt;
        if (trimmed)
            held.TrimEnd();
        return HeldValueText(held);
    case HeldValue::Form::Unknown:
        break;
    }
    return std::nullopt;
}

// The usual field object, a record-set field shown without a mask, takes
// the value as held; nothing for every other case.
std::optional<QString> ShownFieldText(const TKZDBText &object, FoundField &memory)
{
    TROZedazi *report = object.OwnReport();
    if (!report || object.HideZeros() || !object.Mask().isEmpty())
        return std::nullopt;
    const ReportDataSource source(*report);
    const RecordField *field = source.DatasetField(object.Text(), memory);
    if (!field)
        return std::nullopt;
    const int type = field->DataType();
    if (type == ftBoolean)
        return std::nullopt;
    return ShownHeldText(source.DatasetFieldHeld(*field), type,
                         object.AutoSize() || object.AutoStretch());
}

[[noreturn]] void RaiseConversion(const QString &value, bool date)
{
    throw EngineError(date ? QStringLiteral("'%1' is not a valid date and time").arg(value)
                           : QStringLiteral("'%1' is not a valid floating point value").arg(value));
}

// A field's text as the object shows it: its settings (trimming, mask,
// hidden zeros, a Boolean's box) applied to the text.
QString ShownText(const TKZDBText &object, QString value, int type)
{
    TROZedazi *report = object.OwnReport();
    const bool shownAsBox =
        report && report->DrawBool() && type == ftBoolean && IsBooleanWord(value);
    if (!shownAsBox && (object.AutoSize() || object.AutoStretch()))
        value = TrimEnd(value);
    if (IsFloatType(type) && !object.HideZeros() && object.Mask().isEmpty()) {
        if (std::optional<QString> fixed = KzFormat::FixedTwoDecimalsOfText(value))
            return *std::move(fixed);
    }
    // Most values are printed as they are: the number is read only where a
    // setting asks for it.
    const bool numeric = object.HideZeros() || IsFloatType(type) ||
                         (!object.Mask().isEmpty() && IsMaskedNumberType(type));
    std::optional<double> number;
    if (numeric)
        number = ReadNumber(value);
    if (object.HideZeros() && number && *number == 0)
        return {};
    // An empty (null) value stays empty whatever the mask.
    if (IsBlank(value))
        return value;
    if (!object.Mask().isEmpty()) {
        if (IsMaskedNumberType(type)) {
            if (!number)
                RaiseConversion(value, false);
            return KzFormat::FormatFloatMask(object.Mask(), *number);
        }
        if (FieldTypes::IsDateTime(type)) {
            const auto moment = KzFormat::TextToDateTime(value);
            if (!moment)
                RaiseConversion(value, true);
            return KzFormat::FormatDateTimeMask(object.Mask(), *moment);
        }
        return value;
    }
    if (IsFloatType(type)) {
        if (!number)
            return QStringLiteral("???");
        if (*number != std::trunc(*number))
            return KzFormat::FixedTwoDecimals(*number);
    }
    return value;
}

} // namespace

QString TKZLabel::GetValue()
{
    QString value = Text();
    if (AutoSize() || AutoStretch())
        value = TrimEnd(value);
    if (HideZeros() && value == QStringLiteral("0"))
        return {};
    return value;
}

int TKZDBText::DataType() const
{
    TROZedazi *report = OwnReport();
    if (!report)
        return ftUnknown;
    try {
        return report->DSFieldDataType(Text());
    } catch (const FscError &) {
        return ftUnknown;
    }
}

// The text and type of the field an object names, found once for both: a
// record-set field by its name, else the report's data-source reads. A
// field that cannot be read prints the object's own text.
std::pair<QString, int> TKZDBText::FieldTextAndType() const
{
    TROZedazi *report = OwnReport();
    if (!report)
        return {Text(), ftUnknown};
    const ReportDataSource source(*report);
    if (RecordField *field = source.DatasetField(Text())) {
        try {
            return {source.DatasetFieldValue(*field), field->DataType()};
        } catch (const FscError &) {
            return {Text(), field->DataType()};
        }
    }
    QString value;
    try {
        value = report->DSFieldValue(Text());
    } catch (const FscError &) {
        value = Text();
    }
    return {std::move(value), DataType()};
}

QString TKZDBText::GetValue()
{
    if (std::optional<QString> shown = ShownFieldText(*this, FField))
        return *std::move(shown);
    auto [value, type] = FieldTextAndType();
    return ShownText(*this, std::move(value), type);
}

QString TKZFileText::GetValue()
{
    QString path = Text().trimmed();
    TROZedazi *report = OwnReport();
    if (path.startsWith(u'=') && report)
        path = report->ExpressionValue(ctReport, path.mid(1), this);
    const QString templateFile = report ? report->TemplateFileName : QString();
    auto existing = FindExistingPath(NativeSeparators(path), false);
    if (!existing && !templateFile.isEmpty()) {
        const QString folder = QFileInfo(NativeSeparators(templateFile)).path();
        existing = FindExistingPath(folder + u'/' + NativeSeparators(path), false);
    }
    if (!existing)
        return {};
    QFile file(*existing);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DecodeFileText(file.readAll());
}

int TKZExpression::DataType() const
{
    const QString &text = Text();
    if (kIntegerWords.contains(text) || text == QStringLiteral("FILESIZE"))
        return ftInteger;
    if (text == QStringLiteral("DATE"))
        return ftDate;
    if (text == QStringLiteral("TIME"))
        return ftTime;
    if (text == QStringLiteral("FILELASTMODIFIED") || text == QStringLiteral("FILECREATED") ||
        text == QStringLiteral("FILELASTACCESSED"))
        return ftDateTime;
    return IsOneNumericCall(text) ? ftFloat : ftString;
}

QString TKZExpression::GetValue()
{
    TROZedazi *report = OwnReport();
    if (!report)
        return {};
    QString value = report->ExpressionValue(CalcType(), Text(), this);
    if (value.isEmpty())
        return value;
    const int type = DataType();
    const bool dateType = FieldTypes::IsDateTime(type);
    const auto number = ReadNumber(value);
    if (!dateType && HideZeros() && number && *number == 0)
        return {};
    if (value.isEmpty() || Mask().isEmpty() || TokenCount(Text()) <= 1)
        return value;
    const QString mask = Mask().toLower();
    static const QString dateLetters = QStringLiteral("ydmhsn");
    const bool dateMask =
        std::any_of(mask.begin(), mask.end(), [](QChar c) { return dateLetters.contains(c); });
    if (!dateType && !(type == ftString && dateMask) && number)
        return KzFormat::FormatFloatMask(mask, *number);
    // Masks never fail a value: one that does not read as a date stays.
    if (const auto moment = KzFormat::TextToDateTime(value))
        return KzFormat::FormatDateTimeMask(mask, *moment);
    return value;
}

bool TKZCheckbox::GetChecked()
{
    return CheckedValue();
}

namespace {

// Whether the box's field or condition gives the wanted state.
bool BoxState(TKZDBCheckbox &box, const QString &condition)
{
    TROZedazi *report = box.OwnReport();
    if (!report || !report->IsDSActive() || !(report->Stream || report->Store))
        return false;
    if (!box.Source().isEmpty()) {
        if (!report->DSFieldExists(box.Source()))
            return false;
        return report->DSFieldValue(box.Source()).compare(condition, Qt::CaseInsensitive) == 0;
    }
    if (condition.trimmed().isEmpty())
        return false;
    return report->ParseCondition(condition, &box) > 0;
}

} // namespace

bool TKZDBCheckbox::GetChecked()
{
    return BoxState(*this, ConditionTrue());
}

bool TKZDBCheckbox::UnChecked()
{
    return BoxState(*this, ConditionFalse());
}
