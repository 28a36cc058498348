#pragma once

#include "export/export_document.h"

#include <QString>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Office Open XML workbook of one worksheet on the cell grid: numbers as
// numbers, dates as dates with a date format, other texts as strings, the
// column widths of the grid. Large reports are written row by row in the
// library's constant-memory mode, which keeps texts inline instead of in the
// shared string table; smaller ones share their strings.
class WorkbookDocumentWriter : public DocumentWriter
{
public:
    WorkbookDocumentWriter(const QString &fileName, const QString &title, const QString &author,
                           bool constantMemory);
    ~WorkbookDocumentWriter() override;

    // Reports with more pages than this are written in constant memory.
    static constexpr int SharedStringsUpToPages = 100;

    void SetColumns(const std::vector<int> &columns) override;
    void StartDocument(QByteArray &out) override;
    void PageBreak(QByteArray &out) override;
    void Entry(const ExportEntry &entry, QByteArray &out) override;
    void FinishDocument(QByteArray &out) override;
    bool WritesOwnFile() const override { return true; }
    void Commit() override;

private:
    void Check(int error, const char *what) const;
    void WriteCell(const QString &text, int column);

    QString m_fileName;
    // The workbook is written under this name beside the target and takes
    // the target's name only when complete.
    QString m_partName;
    bool m_committed = false;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    QByteArray m_title;
    QByteArray m_author;
    std::vector<int> m_columns;
    int m_lastColumnWidth = 0;
    int m_row = 0;
    bool m_started = false;
};
