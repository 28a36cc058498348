/*
 * Routes each data-source operation of a report either to an in-memory list of text lines (folder
 * listings, text files, plain lists) or to the report's record set, choosing by IsList. List
 * sources load their lines in Activate, then filter and sort them once; Init activates them and
 * takes the record count from the line count, while record sets get sort, filter and a deferred
 * count instead. The list cursor is the report's RecNo, read 1-based by CurrentLine; record sets
 * move their own cursor. All state lives in the report except the process-wide condition
 * evaluator, and errors pass through RaiseError, which drops a list source's lines before
 * throwing.
 */
#include "data/report_data_source.h"

#include "data/ansi_text.h"
#include "data/data_errors.h"
#include "data/folder_listing.h"
#include "data/format_bridge.h"
#include "data/list_filter.h"
#include "data/sql_parser.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/found_field.h"
#include "platform/input_limits.h"
#include "platform/recordset.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Function-local static, built on first use and shared by every ReportDataSource; it stays empty
// until SetConditionEvaluator fills it, and FilterList then falls back to the report's own
// expression evaluation.
ReportDataSource::ConditionEvaluator &Evaluator()
{
    static ReportDataSource::ConditionEvaluator evaluator;
    return evaluator;
}

// The field names offered for folder-and-file sources; FolderItemFieldValue resolves each of them
// against the current listing line.
const QStringList FolderFieldNames = {
    QStringLiteral("FullPath"),         QStringLiteral("ItemCreated"),
    QStringLiteral("ItemLastAccessed"), QStringLiteral("ItemLastModified"),
    QStringLiteral("ItemName"),         QStringLiteral("ItemSize"),
    QStringLiteral("FileFolderMark"),   QStringLiteral("ItemType")};

const QString ListItemName = QStringLiteral("ListItem");

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Matches case-insensitively: the three date fields are date-times, size and the file/folder mark
// are integers, and any other name, ListItem included, is a string.
int ListFieldType(const QString &name)
{
    if (SameName(name, QLatin1String("ItemCreated")) ||
        SameName(name, QLatin1String("ItemLastAccessed")) ||
        SameName(name, QLatin1String("ItemLastModified")))
        return ftDateTime;
    if (SameName(name, QLatin1String("ItemSize")) ||
        SameName(name, QLatin1String("FileFolderMark")))
        return ftInteger;
    return ftString;
}

// Date, size and type fields report width 20; every other list field, such as ListItem, FullPath,
// ItemName or FileFolderMark, reports 255.
int ListFieldSize(const QString &name)
{
    for (const char *shortField :
         {"ItemCreated", "ItemLastAccessed", "ItemLastModified", "ItemSize", "ItemType"})
        if (SameName(name, QLatin1String(shortField)))
            return 20;
    return 255;
}

// The bare name inside "...", `...` or [...]; empty when not enclosed.
QString Unquoted(const QString &name)
{
    // Both delimiters must be present and must match, so "[Amount]" gives "Amount", while "[x" and
    // a one-character name give empty, which callers read as not enclosed.
    if (name.size() < 2)
        return QString();
    const QChar first = name.front();
    const QChar last = name.back();
    if ((first == u'"' && last == u'"') || (first == u'`' && last == u'`') ||
        (first == u'[' && last == u']'))
        return name.mid(1, name.size() - 2);
    return QString();
}

// Linear case-insensitive search over the field definitions, returning the first match or -1.
int FindFieldDef(const RecordSet &set, const QString &name)
{
    for (int i = 0; i < set.FieldDefCount(); ++i)
        if (SameName(set.FieldDefAt(i).Name, name))
            return i;
    return -1;
}

// The two adjustments of a database field's text.
bool PointsForCommas(int dataType, QChar decimalSeparator)
{
    // Only FMTBcd values are rewritten, and only when the separator in use is '.', so a text such
    // as "12,5" becomes "12.5".
    return dataType == ftFMTBcd && decimalSeparator == u'.';
}

bool LosesTrailingBlanks(int dataType, bool adoSource)
{
    // Only string and wide-string fields of ADO sources have their trailing blanks cut.
    return adoSource && (dataType == ftString || dataType == ftWideString);
}

} // namespace

QString AdjustDatabaseFieldText(const QString &text, int dataType, bool adoSource,
                                QChar decimalSeparator)
{
    // The FMTBcd case is tested first, so one value never gets both adjustments.
    if (PointsForCommas(dataType, decimalSeparator))
        return QString(text).replace(u',', u'.');
    if (LosesTrailingBlanks(dataType, adoSource)) {
        // Read through the caller's text: a writable copy would take its own
        // room for every value, trailing blanks or not.
        qsizetype end = text.size();
        // Every character with a code up to 32 counts as blank, so "abc \t" becomes "abc".
        while (end > 0 && text[end - 1].unicode() <= 32)
            --end;
        // When nothing trails, the caller's text is returned as it is.
        return end == text.size() ? text : text.left(end);
    }
    return text;
}

QStringList TextFileLines(const QByteArray &bytes)
{
    const QString text = DecodeTextFile(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // A CR directly followed by LF is a single break, so "a\r\nb" gives two lines rather than
        // three.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes a line of its own; a final break adds no empty line, and
    // empty input gives no lines.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

void ReportDataSource::SetConditionEvaluator(ConditionEvaluator evaluator)
{
    // Replaces the evaluator for every ReportDataSource at once.
    Evaluator() = std::move(evaluator);
}

bool ReportDataSource::IsList() const
{
    return IsListKind(m_report.DataSourceType());
}

void ReportDataSource::RaiseError(const QString &message)
{
    // A list source's lines are dropped before throwing, so the next Activate finds no list and
    // loads it afresh instead of keeping a partly built one.
    if (IsList())
        Deactivate();
    throw EngineError(message);
}

// --- activation -------------------------------------------------------------------

void ReportDataSource::Activate()
{
    // Record-set sources are only switched on here; their sort and filter are applied in Init.
    if (!IsList()) {
        if (m_report.Dataset)
            m_report.Dataset->SetActive(true);
        return;
    }
    if (!m_report.DataList)
        m_report.DataList = QStringList();
    // A non-empty list is taken as already loaded, filtered and sorted, which keeps the filter
    // from being applied twice; a source that produced no lines is loaded again on every call.
    if (!m_report.DataList->isEmpty())
        return;
    // Plain list sources load nothing here and work on whatever lines the report already holds.
    if (m_report.DataSourceType() == dstFolderAndFile)
        LoadFolderListing();
    else if (m_report.DataSourceType() == dstTextFile)
        LoadTextFile();
    // Filtering comes before sorting, so only the kept lines are sorted.
    ApplyFilter();
    ApplySortOrder();
}

void ReportDataSource::LoadFolderListing()
{
    // The folder comes from DBName, while DSName holds the folder description parsed below.
    const QString folder = m_report.ResolveFolderPath(m_report.DBName());
    if (!QFileInfo(folder).isDir())
        RaiseError(DataText::FolderDoesNotExist.arg(folder));
    FolderDescription description;
    try {
        description = FolderDescription::Parse(m_report.DSName());
    } catch (const EngineError &e) {
        // The parse error is rethrown through RaiseError so the list is dropped with it.
        RaiseError(e.message());
    }
    ListFolder(folder, folder, description.FileMask, *m_report.DataList, description.What, true,
               true, description.IncludeSubfolders, description.IncludeSystem,
               description.IncludeHidden, description.IncludeReadOnly);
}

void ReportDataSource::LoadTextFile()
{
    const QString path = m_report.ResolveFilePath(m_report.DBName());
    if (!QFileInfo(path).isFile())
        RaiseError(DataText::FileDoesNotExist.arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The whole file is read into memory and checked against the input limits before it is split
    // into lines.
    const QByteArray bytes = file.readAll();
    try {
        InputLimits::CheckDataLines(bytes, path);
    } catch (const LimitExceeded &e) {
        RaiseError(e.message());
    }
    *m_report.DataList = TextFileLines(bytes);
}

void ReportDataSource::Deactivate()
{
    // A list source's lines are discarded entirely, so IsActive turns false and the next Activate
    // reloads them.
    if (IsList())
        m_report.DataList.reset();
    else if (m_report.Dataset)
        m_report.Dataset->SetActive(false);
}

bool ReportDataSource::IsActive() const
{
    // A list source counts as active once its list exists, even when the list is empty.
    if (IsList())
        return m_report.DataList.has_value();
    return m_report.Dataset && m_report.Dataset->Active();
}

void ReportDataSource::Init()
{
    if (IsList()) {
        // A list source uses no record set, so any record set held is released.
        m_report.Dataset.reset();
        Activate();
        // The count is taken after Activate has filtered the lines.
        m_report.RecordCount = m_report.DataList ? int32_t(m_report.DataList->size()) : 0;
        return;
    }
    // Record sets are sorted before they are filtered, the reverse of the order Activate uses for
    // lists.
    ApplySortOrder();
    ApplyFilter();
    if (DatabaseSQLBased()) {
        // SQL-based databases get a count of 1 without counting anything.
        m_report.RecordCount = 1;
        return;
    }
    m_report.RecordCount = 0;
    if (m_report.Dataset)
        m_report.RecordCount.Defer([set = std::weak_ptr<RecordSet>(m_report.Dataset)]() -> int32_t {
            const std::shared_ptr<RecordSet> counted = set.lock();
            return counted ? counted->RecordCount() : 0;
        });
}

// --- fields --------------------------------------------------------------------------

void ReportDataSource::GetFieldList(QStringList &list) const
{
    // List kinds replace the caller's list; the record-set case appends to it and leaves it
    // untouched when there is no record set.
    switch (m_report.DataSourceType()) {
    case dstFolderAndFile:
        list = FolderFieldNames;
        return;
    case dstTextFile:
    case dstList:
        list = QStringList{ListItemName};
        return;
    default:
        break;
    }
    if (!m_report.Dataset)
        return;
    for (int i = 0; i < m_report.Dataset->FieldDefCount(); ++i)
        list << m_report.Dataset->FieldDefAt(i).Name;
}

int ReportDataSource::FieldDataType(const QString &name) const
{
    if (IsList())
        return ListFieldType(name);
    if (!m_report.Dataset)
        return ftUnknown;
    return m_report.Dataset->FieldByName(name).DataType();
}

int ReportDataSource::FieldSize(const QString &name) const
{
    if (IsList())
        return ListFieldSize(name);
    if (m_report.Dataset) {
        int index = FindFieldDef(*m_report.Dataset, name);
        // A quoted name is tried as written first and then bare, so "[Total]" also finds a field
        // named Total.
        const QString bare = Unquoted(name);
        if (index < 0 && !bare.isEmpty())
            index = FindFieldDef(*m_report.Dataset, bare);
        if (index >= 0)
            return m_report.Dataset->FieldDefAt(index).Size;
    }
    // Also thrown when there is no record set.
    throw RecordSetError(QStringLiteral("Field '%1' not found").arg(name));
}

bool ReportDataSource::FieldExists(const QString &name) const
{
    switch (m_report.DataSourceType()) {
    case dstFolderAndFile:
    case dstTextFile:
    case dstList: {
        QStringList fields;
        GetFieldList(fields);
        // List kinds check the name against their fixed field names, case-insensitively.
        return fields.contains(name, Qt::CaseInsensitive);
    }
    default:
        return m_report.Dataset && m_report.Dataset->FindField(name);
    }
}

bool ReportDataSource::FieldIsNull(const QString &name) const
{
    // A list field is null only while no list is loaded, whatever the field name.
    if (IsList())
        return !m_report.DataList;
    if (!m_report.Dataset)
        return true;
    return m_report.Dataset->FieldByName(name).IsNull();
}

QString ReportDataSource::CurrentLine() const
{
    const int index = m_report.RecNo - 1;
    if (!m_report.DataList || index < 0 || index >= m_report.DataList->size())
        return QString();
    return m_report.DataList->at(index);
}

QString ReportDataSource::FieldValue(const QString &name) const
{
    switch (m_report.DataSourceType()) {
    case dstFolderAndFile:
        return FolderItemFieldValue(CurrentLine(), name);
    case dstTextFile:
    case dstList:
        // ListItem is the only field of text-file and plain-list sources; any other name reads as
        // empty.
        return SameName(name, ListItemName) ? CurrentLine() : QString();
    default:
        break;
    }
    if (!m_report.Dataset)
        return QString();
    return DatasetFieldValue(m_report.Dataset->FieldByName(name));
}

RecordField *ReportDataSource::DatasetField(const QString &name) const
{
    if (IsList() || !m_report.Dataset)
        return nullptr;
    return m_report.Dataset->FindField(name);
}

RecordField *ReportDataSource::DatasetField(const QString &name, FoundField &memory) const
{
    if (IsList() || !m_report.Dataset)
        return nullptr;
    // The cached field is reused only while the record set's fields stamp and the name both still
    // match.
    const quint64 stamp = m_report.Dataset->FieldsStamp();
    // The name held shares the characters it was found by, which cannot
    // change while shared: the same characters are the same name. A name
    // over characters it does not own is held as a copy of its own.
    const bool sameName =
        (memory.Name.constData() == name.constData() && memory.Name.size() == name.size()) ||
        memory.Name == name;
    if (memory.Field && memory.FieldsStamp == stamp && sameName)
        return memory.Field;
    RecordField *field = m_report.Dataset->FindField(name);
    const bool owned = name.data_ptr().isMutable();
    // A name that was not found stores nullptr, and the check above then looks it up again on the
    // next call.
    memory = {stamp, owned ? name : QString(name.constData(), name.size()), field};
    return field;
}

QString ReportDataSource::DatasetFieldValue(const RecordField &field) const
{
    // Gives the same text as FieldValue for a record-set field.
    return AdjustDatabaseFieldText(field.AsString(), field.DataType(),
                                   m_report.DataSourceType() == dstADO, CurrentDecimalSeparator());
}

HeldValue ReportDataSource::DatasetFieldHeld(const RecordField &field) const
{
    HeldValue held = field.Held();
    // Non-text values come back exactly as the record set holds them.
    if (!held.IsText())
        return held; // a number's text has no comma and no trailing blank
    const int type = field.DataType();
    // The held text of such a value would still carry commas, so an empty value is returned and
    // callers must use DatasetFieldValue.
    if (PointsForCommas(type, CurrentDecimalSeparator()))
        return {};
    if (LosesTrailingBlanks(type, m_report.DataSourceType() == dstADO))
        held.TrimEnd();
    return held;
}

// --- cursor -----------------------------------------------------------------------------

void ReportDataSource::First()
{
    if (IsList())
        m_report.RecNo = 0;
    else if (m_report.Dataset)
        m_report.Dataset->First();
}

void ReportDataSource::Next()
{
    if (IsList())
        ++m_report.RecNo;
    else if (m_report.Dataset)
        m_report.Dataset->Next();
}

void ReportDataSource::Prior()
{
    if (IsList())
        --m_report.RecNo;
    else if (m_report.Dataset)
        m_report.Dataset->Prior();
}

bool ReportDataSource::Eof() const
{
    if (IsList())
        return !m_report.DataList || m_report.DataList->size() < m_report.RecNo;
    return !m_report.Dataset || m_report.Dataset->Eof();
}

bool ReportDataSource::Empty() const
{
    if (IsList())
        return !m_report.DataList || m_report.DataList->isEmpty();
    return !m_report.Dataset || m_report.Dataset->IsEmpty();
}

bool ReportDataSource::DatabaseSQLBased() const
{
    const RecordSet *set = m_report.Dataset.get();
    // True only for BDE table or query engines whose database reports itself SQL-based.
    return set && !IsList() &&
           (set->Engine() == RecordSetEngine::BDETable ||
            set->Engine() == RecordSetEngine::BDEQuery) &&
           set->DatabaseIsSQLBased();
}

QString ReportDataSource::QueryFirstValue(const QString &sql, int &dataType) const
{
    dataType = ftUnknown;
    QString statement = sql.trimmed();
    if (!m_report.Dataset || statement.isEmpty())
        return QString();
    // One pair of enclosing single quotes is removed, so "'select 1'" runs as select 1.
    if (statement.size() >= 2 && statement.startsWith(u'\'') && statement.endsWith(u'\''))
        statement = statement.mid(1, statement.size() - 2);
    // A fresh query from the record set, freed when this method returns.
    const std::unique_ptr<RecordSet> query = m_report.Dataset->NewQuery();
    if (query->Engine() == RecordSetEngine::ADO) {
        // ADO queries run with no command timeout, read-only, as plain command text.
        query->SetCommandTimeout(0);
        query->SetReadOnly(true);
        query->SetCommandType(CommandType::Text);
    }
    query->SetSQL(statement);
    query->Open();
    // With no result columns the text is empty and dataType stays ftUnknown.
    if (query->FieldCount() == 0)
        return QString();
    query->First();
    // Only the first column of the first row is read.
    RecordField &field = query->Fields(0);
    dataType = field.DataType();
    return field.AsString();
}

// --- filter and sort ----------------------------------------------------------------------

void ReportDataSource::ApplyFilter()
{
    const QString filter = m_report.Filter().trimmed();
    if (filter.isEmpty())
        return;
    QStringList fields;
    GetFieldList(fields);
    // The filter is rejected unless ContainsFieldName finds one of the source's field names in it.
    if (!ContainsFieldName(filter, fields))
        RaiseError(DataText::InvalidFilterCondition);
    if (IsList())
        FilterList(filter);
    else
        FilterDataset(filter);
}

void ReportDataSource::FilterDataset(const QString &filter)
{
    RecordSet *set = m_report.Dataset.get();
    if (!set)
        return;
    // Records whether this call changes the set's filter, so RemoveSortAndFilter clears only a
    // filter that was set here and keeps one the set already had.
    m_report.RemoveFilterOnUnload = set->Filter() != filter || !set->Filtered();
    try {
        set->SetFilter(filter);
        set->SetFiltered(true);
    } catch (const FscError &e) {
        RaiseError(DataText::FilterError.arg(e.message()));
    }
}

void ReportDataSource::FilterList(const QString &filter)
{
    QString expression;
    try {
        // The filter is rewritten into an expression, with FieldExists deciding which names are
        // fields.
        expression =
            RewriteListFilter(filter, [this](const QString &name) { return FieldExists(name); });
    } catch (const EngineError &e) {
        RaiseError(e.message());
    }
    QStringList kept;
    try {
        First();
        ++m_report.RecNo;
        while (!Eof()) {
            const QString result = Evaluator() ? Evaluator()(m_report, expression)
                                               : m_report.ExpressionValue(0, expression, nullptr);
            // A record is kept only when the evaluated result is "TRUE", compared without case.
            if (result.toUpper() == QLatin1String("TRUE"))
                kept << CurrentLine();
            Next();
        }
    } catch (...) {
        // An unfiltered list must not pass for a filtered one on the next activation.
        Deactivate();
        throw;
    }
    // The kept lines replace the list; when none pass, the list is empty and the next Activate
    // treats it as not yet loaded.
    m_report.DataList = std::move(kept);
}

void ReportDataSource::ApplySortOrder()
{
    const QString sortOrder = m_report.SortOrder().trimmed();
    // Folder listings are always handed to SortFolderListing, even with an empty sort order.
    if (m_report.DataSourceType() == dstFolderAndFile) {
        if (!m_report.DataList)
            return;
        try {
            SortFolderListing(*m_report.DataList, sortOrder);
        } catch (const EngineError &e) {
            RaiseError(e.message());
        }
        return;
    }
    // Other sources are left unsorted when no sort order is given.
    if (sortOrder.isEmpty())
        return;
    QStringList fields;
    GetFieldList(fields);
    if (!ContainsFieldName(sortOrder, fields))
        RaiseError(DataText::InvalidSortOrder);
    if (!IsList()) {
        SortDataset(sortOrder);
        return;
    }
    if (!m_report.DataList)
        return;
    try {
        SortListLines(*m_report.DataList, sortOrder);
    } catch (const EngineError &e) {
        RaiseError(e.message());
    }
}

void ReportDataSource::SortDataset(const QString &sortOrder)
{
    RecordSet *set = m_report.Dataset.get();
    if (!set)
        return;
    try {
        switch (set->Engine()) {
        case RecordSetEngine::ADO:
            // ADO sorting expects commas between fields, so "Name;Date" becomes "Name,Date".
            set->SetSort(QString(sortOrder).replace(u';', u','));
            break;
        case RecordSetEngine::BDETable:
            // BDE tables take index field names separated by semicolons.
            set->SetIndexFieldNames(QString(sortOrder).replace(u',', u';'));
            break;
        case RecordSetEngine::InterBase:
        case RecordSetEngine::BDEQuery:
            // Query engines get a new ORDER BY clause in their SQL and are reopened so it takes
            // effect; "Name;Date" becomes "order by Name,Date".
            set->SetSQL(ReplaceOrderBy(set->SQL(), QString(sortOrder).replace(u';', u',')));
            set->Close();
            set->Open();
            break;
        }
    } catch (const FscError &e) {
        RaiseError(DataText::SortError.arg(e.message()));
    }
}

void ReportDataSource::RemoveSortAndFilter()
{
    RecordSet *set = m_report.Dataset.get();
    if (!set)
        return;
    // The filter is removed only when a filter is configured and FilterDataset recorded that it
    // changed the set's filter.
    if (!m_report.Filter().isEmpty() && m_report.RemoveFilterOnUnload) {
        set->SetFiltered(false);
        set->SetFilter(QString());
    }
    if (m_report.SortOrder().isEmpty())
        return;
    // Each engine's sort is undone the same way SortDataset set it; query engines are reopened
    // without an ORDER BY.
    switch (set->Engine()) {
    case RecordSetEngine::ADO:
        set->SetSort(QString());
        break;
    case RecordSetEngine::BDETable:
        set->SetIndexFieldNames(QString());
        break;
    case RecordSetEngine::InterBase:
    case RecordSetEngine::BDEQuery:
        set->SetSQL(ReplaceOrderBy(set->SQL(), QString()));
        set->Close();
        set->Open();
        break;
    }
}
