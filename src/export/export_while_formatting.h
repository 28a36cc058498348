#pragma once

#include "export/export_document.h"
#include "export/export_options.h"
#include "layout/pagerecords.h"
#include "layout/storeio.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class FinishedPageQueue;
class OutputFile;
class TROZedazi;
struct FinishedPage;

// A text or spreadsheet export written on a second thread while the report
// is being formatted, page by page as the page store hands pages over, so
// that the export costs little time after the last page. Once formatting is
// complete the rest of the pages follow from the store, and the file is the
// one the export after formatting writes, byte for byte. Where a page may
// still change (it shows the page count, filled in at the end) the thread
// stops before it; where the column grid of the complete report differs
// from the one known early, or the thread failed (a full disk), what was
// written is dropped and the export runs again. The thread sees only the
// pages' bytes: never the report or the store.
class ExportWhileFormatting
{
public:
    // Whether the kind can be written alongside: writers that take texts
    // only (text, .xls, .xlsx).
    static bool Suits(int type);

    ExportWhileFormatting(const QString &fileName, int type, const ExportOptions &options);
    // An export not finished leaves no file behind.
    ~ExportWhileFormatting();
    ExportWhileFormatting(const ExportWhileFormatting &) = delete;
    ExportWhileFormatting &operator=(const ExportWhileFormatting &) = delete;

    // After the report's Init, before the first page: takes the pages of the
    // store being written. Nothing happens for a store that is only read, or
    // when the file cannot be written alongside (a device written in place);
    // Finish then exports the usual way.
    void Attach(TROZedazi &report);
    // Whether this is the export asked for (the page range does not matter
    // to document exports).
    bool Matches(const QString &fileName, int type, const ExportOptions &options) const;
    // After a complete formatting: the pages not written yet, or all of them
    // again when what was written cannot stand; then the file takes its name.
    // Raises as ExportDocument does.
    EncodingOutcome Finish(TROZedazi &report);

    // What became of the pages written alongside, for tests.
    struct Outcome
    {
        int32_t PagesWritten = 0; // by the second thread, before Finish
        bool Kept = false;        // whether Finish went on from them
    };
    Outcome LastOutcome() const { return m_outcome; }

private:
    void Consume();
    bool TakePage(const FinishedPage &page);
    bool Stands(TROZedazi &report);
    void Stop();
    void Drop();

    QString m_fileName;
    int m_type;
    ExportOptions m_options;
    std::shared_ptr<FinishedPageQueue> m_queue;
    std::thread m_thread;

    // Set up before the thread starts; then touched by the thread alone
    // until it is joined.
    std::unique_ptr<DocumentWriter> m_writer;
    std::unique_ptr<OutputFile> m_file;
    std::unique_ptr<DocumentWalk> m_walk;
    bool m_committed = false;
    StoreVariant m_variant;
    DensityScale m_scale;
    std::vector<int32_t> m_leftEdges;
    bool m_gridChanged = false;
    bool m_failed = false;
    Outcome m_outcome;
};
