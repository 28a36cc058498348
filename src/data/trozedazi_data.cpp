// The report's data-source operations; ReportDataSource does the work.
#include "data/path_resolution.h"
#include "data/report_data_source.h"
#include "model/trozedazi.h"

// Builds a temporary ReportDataSource over this report for this one call. The temporary dies at
// the end of the statement, so anything the data source must keep between calls, such as the
// record reached by FirstDS and NextDS, has to live in the report itself.
void TROZedazi::ActivateDS()
{
    ReportDataSource(*this).Activate();
}

void TROZedazi::DeactivateDS()
{
    ReportDataSource(*this).Deactivate();
}

bool TROZedazi::IsDSActive()
{
    return ReportDataSource(*this).IsActive();
}

void TROZedazi::InitDataSource()
{
    ReportDataSource(*this).Init();
}

void TROZedazi::GetFieldList(QStringList &List)
{
    ReportDataSource(*this).GetFieldList(List);
}

int TROZedazi::DSFieldDataType(const QString &FieldName)
{
    return ReportDataSource(*this).FieldDataType(FieldName);
}

int32_t TROZedazi::DSFieldSize(const QString &FieldName)
{
    return ReportDataSource(*this).FieldSize(FieldName);
}

bool TROZedazi::DatabaseSQLBased()
{
    return ReportDataSource(*this).DatabaseSQLBased();
}

void TROZedazi::FirstDS()
{
    ReportDataSource(*this).First();
}

void TROZedazi::NextDS()
{
    ReportDataSource(*this).Next();
}

void TROZedazi::PriorDS()
{
    ReportDataSource(*this).Prior();
}

bool TROZedazi::IsDSEof()
{
    return ReportDataSource(*this).Eof();
}

bool TROZedazi::IsDSEmpty()
{
    return ReportDataSource(*this).Empty();
}

QString TROZedazi::DSFieldValue(const QString &FieldName)
{
    return ReportDataSource(*this).FieldValue(FieldName);
}

bool TROZedazi::DSFieldIsNull(const QString &FieldName)
{
    return ReportDataSource(*this).FieldIsNull(FieldName);
}

bool TROZedazi::DSFieldExists(const QString &FieldName)
{
    return ReportDataSource(*this).FieldExists(FieldName);
}

// DataType is passed by non-const reference, so the data source can set it alongside the returned
// first value.
QString TROZedazi::QueryFirstValue(const QString &SQL, int &DataType)
{
    return ReportDataSource(*this).QueryFirstValue(SQL, DataType);
}

// The raising is left to the data source, so data errors keep one form whichever of these methods
// meets them.
void TROZedazi::RaiseDataError(const QString &Message)
{
    ReportDataSource(*this).RaiseError(Message);
}

void TROZedazi::ApplySortOrder()
{
    ReportDataSource(*this).ApplySortOrder();
}

void TROZedazi::ApplyFilter()
{
    ReportDataSource(*this).ApplyFilter();
}

void TROZedazi::RemoveSortAndFilter()
{
    ReportDataSource(*this).RemoveSortAndFilter();
}

// The leading :: calls the free function of the same name instead of this member, which would
// otherwise call itself. TemplateFileName is passed as the base that the name is resolved against.
QString TROZedazi::ResolveFolderPath(const QString &Name)
{
    return ::ResolveFolderPath(Name, TemplateFileName);
}

// Resolves the name the same way as ResolveFolderPath, against the template's file name.
QString TROZedazi::ResolveFilePath(const QString &Name)
{
    return ::ResolveFilePath(Name, TemplateFileName);
}
