#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class RecordField;
class TROZedazi;
struct FoundField;
struct HeldValue;

// The record cursor, field access, filter and sort of a report's data
// source. TROZedazi's data-source operations hand their work to it; it keeps
// no state of its own, everything lives in the report (DataList, Dataset,
// RecNo, RemoveFilterOnUnload).
class ReportDataSource
{
public:
    explicit ReportDataSource(TROZedazi &report) : m_report(report) {}

    // Evaluates a list-filter expression on the current record; the default
    // asks the report's expression language (calculation type 0).
    using ConditionEvaluator = std::function<QString(TROZedazi &, const QString &expression)>;
    static void SetConditionEvaluator(ConditionEvaluator evaluator);

    void Activate();
    void Deactivate();
    bool IsActive() const;
    void Init();

    void GetFieldList(QStringList &list) const;
    int FieldDataType(const QString &name) const;
    int FieldSize(const QString &name) const;
    bool FieldExists(const QString &name) const;
    bool FieldIsNull(const QString &name) const;
    QString FieldValue(const QString &name) const;
    // The record-set field of that name, found once for several reads;
    // nullptr for list sources and for names the record set lacks.
    RecordField *DatasetField(const QString &name) const;
    // The same, kept in the caller's memory while it holds.
    RecordField *DatasetField(const QString &name, FoundField &memory) const;
    // The text of a field from DatasetField, as FieldValue gives it.
    QString DatasetFieldValue(const RecordField &field) const;
    // The value of a field from DatasetField as the record set holds it,
    // adjusted as DatasetFieldValue adjusts its text (HeldValueText of it is
    // that text); Unknown where only DatasetFieldValue tells.
    HeldValue DatasetFieldHeld(const RecordField &field) const;

    void First();
    void Next();
    void Prior();
    bool Eof() const;
    bool Empty() const;
    bool DatabaseSQLBased() const;

    QString QueryFirstValue(const QString &sql, int &dataType) const;

    void ApplyFilter();
    void ApplySortOrder();
    void RemoveSortAndFilter();

    [[noreturn]] void RaiseError(const QString &message);

private:
    bool IsList() const;
    void LoadFolderListing();
    void LoadTextFile();
    void FilterList(const QString &filter);
    void FilterDataset(const QString &filter);
    void SortDataset(const QString &sortOrder);
    QString CurrentLine() const;

    TROZedazi &m_report;
};

// The text of a database field as the report shows it: FMTBcd values keep
// "." as decimal separator when the format settings use it, and ADO strings
// lose their trailing blanks.
QString AdjustDatabaseFieldText(const QString &text, int dataType, bool adoSource,
                                QChar decimalSeparator);

// The lines of a text file: UTF-8 behind a byte order mark, otherwise the
// ANSI code page; CR, LF and CR LF end lines, a last line break adds none.
QStringList TextFileLines(const QByteArray &bytes);
