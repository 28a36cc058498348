#pragma once

#include "export/pdf_fonts.h"
#include "export/pdf_objects.h"
#include "platform/canvas_sink.h"

#include <QHash>
#include <QPageLayout>
#include <QPaintDevice>
#include <memory>
#include <string>
#include <vector>

class ExportFile;
class QPaintEngine;
struct PdfInformation;

// A PDF file written page by page as a canvas draws on it: the canvas sends
// its drawing here directly (CanvasSink), each page's content is deflated
// and written when the page ends, fonts, the shared resources and the page
// tree at the end. Memory holds one page's content and the offsets of the
// objects. Drawing it cannot take exactly (hatched brushes, metafiles, text
// that needs shaping, anything sent through the canvas's painter) makes it
// Refused(): the caller then drops the file and draws the document through
// Qt's PDF writer.
class PdfDocument final : public QPaintDevice, public CanvasSink
{
public:
    // The pages are of the layout's full paper size; device units are
    // `resolution` per inch, y downwards.
    PdfDocument(ExportFile &out, const QPageLayout &paper, int resolution);
    ~PdfDocument() override;

    void BeginPage();
    void EndPage();
    void Finish(const PdfInformation &information);
    bool Refused() const { return m_refused; }

    QPaintEngine *paintEngine() const override;

    void SetClip(const std::optional<QRegion> &clip) override;
    void FillRect(const QRect &rect, QColor color) override;
    void FillPath(const QPainterPath &path, QColor color) override;
    void StrokePath(const QPainterPath &path, const QPen &pen) override;
    void DrawImage(const QRectF &target, const QImage &image, const QRect &source) override;
    int FaceOf(const QFont &font) override;
    int TextAdvance(int face, QStringView text) override;
    void DrawText(int face, const QTransform &placement, QPointF origin, QStringView text,
                  QColor color) override;
    void Unsupported() override { m_refused = true; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    void PrepareClip();
    void SetFill(QColor color);
    void AppendColor(QColor color);
    void AppendPath(const QPainterPath &path);
    int ImageObject(const QImage &image, const QRect &source);

    PdfObjectWriter m_writer;
    PdfFonts m_fonts;
    std::unique_ptr<QPaintEngine> m_engine;
    QRect m_mediaBox; // points
    int m_resolution;
    int m_catalog;
    int m_pageTree;
    int m_resources;
    std::vector<int> m_pages;
    std::string m_content;
    std::optional<QRegion> m_clip;
    bool m_clipPending = false;
    QRgb m_fill = 0;
    bool m_fillKnown = false;
    int m_textFace = -1; // the sized face the content selected last
    QHash<QString, int> m_imageByKey;
    QHash<QByteArray, int> m_imageByContent;
    std::string m_imageResources;
    bool m_refused = false;
};
