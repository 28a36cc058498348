#pragma once

#include "export/export_document.h"
#include "export/html_charset.h"
#include "export/html_text.h"

#include <QTemporaryFile>
#include <memory>

// One HTML table on the cell grid: bands open coloured rows, text objects
// become cells with style classes, and images, shapes and check boxes
// become pictures in a folder beside the document. The rows of all pages
// wait in a temporary file while the style classes are collected, since
// those go into the head.
class HtmlDocumentWriter : public DocumentWriter
{
public:
    HtmlDocumentWriter(const QString &fileName, const QString &title, const ExportOptions &options);
    ~HtmlDocumentWriter() override;

    void SetColumns(const std::vector<int> &columns) override;
    void StartDocument(QByteArray &out) override;
    void PageBreak(QByteArray &out) override;
    void StartPage(QByteArray &out) override;
    void Entry(const ExportEntry &entry, QByteArray &out) override;
    void FinishPage(QByteArray &out) override;
    void FinishDocument(QByteArray &out) override;
    void WriteHeldBack(QIODevice &file) override;
    bool WantsGraphics() const override { return true; }

    // The folder the pictures go into: beside the document, named after it.
    static QString PictureFolderOf(const QString &fileName);

private:
    int StartCell(const ExportEntry &entry);
    void CloseRow();
    void StartBandRow(const ExportEntry &entry);
    void PadRow(int throughColumn);
    void WriteText(const ExportEntry &entry);
    void WritePicture(const ExportEntry &entry, bool withLook);
    void WritePlainObject(const ExportEntry &entry);
    QString FormattedText(const ExportEntry &entry);
    QString SavedPicture(const QImage &picture);
    void AppendBody(const QString &html);

    QString m_fileName;
    QString m_title;
    ExportOptions m_options;
    HtmlCharset m_charset;
    HtmlStyleList m_styles;
    std::unique_ptr<QTemporaryFile> m_body;
    std::vector<int> m_columns;
    QString m_rowHtml;
    QString m_rowColor;
    int m_column = 0;
    int m_currentBand = -1;
    bool m_bandRowOpen = false;
    bool m_trOpen = false;
    bool m_rowHasCell = false;
    int m_pictures = 0;
};
