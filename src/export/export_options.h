#pragma once

#include <QChar>
#include <QString>

// Export kinds: the Tag of the window's export menu entries and the ExpType
// of ExportReport. Picture kinds run from FirstPicture; their picture type
// is the kind minus FirstPicture.
namespace ExportType {
constexpr int Text = 0;
constexpr int Html = 1;
constexpr int Spreadsheet = 2;
constexpr int Workbook = 3;
constexpr int Static = 10;
constexpr int FirstPicture = 20;
constexpr int Bmp = 20;
constexpr int Jpeg = 22;
constexpr int Emf = 23;
constexpr int Gif = 24;
constexpr int Png = 25;
constexpr int LastPicture = 29;
} // namespace ExportType

constexpr bool IsDocumentExport(int type)
{
    return type == ExportType::Text || type == ExportType::Html ||
           type == ExportType::Spreadsheet || type == ExportType::Workbook;
}

constexpr bool IsPictureExport(int type)
{
    return type >= ExportType::FirstPicture && type <= ExportType::LastPicture;
}

// Everything an export needs besides the report, the file name and the kind.
// The window keeps one set for its lifetime, the command line another; the
// driver hands it to every writer unchanged.
struct ExportOptions
{
    // Accepted and passed on; no writer acts on it.
    bool ExportSeparateFiles = false;
    // Document writers keep page headers and footers; pictures draw a
    // separation line below each page.
    bool ExportSeparatePages = false;
    bool ExportGrayScale = false;
    // The written file is handed to the e-mail program afterwards.
    bool ExportEmail = false;
    // The pages that picture writers draw, 1-based and inclusive.
    int ExportPageStart = 1;
    int ExportPageEnd = 1;
    // Cell grid of the document writers, in pixels.
    int ExportHorzCellDiff = 12;
    int ExportVertCellDiff = 8;
    QChar ExportTextSeparator = QChar(9);
    QString ExportLineSeparator = QStringLiteral("\r\n");
    // Character set of the HTML document; empty means the system's own.
    QString ExportEncoding;
    // Format of the pictures an HTML document links to: "PNG", or JPEG for any other.
    QString PictureFormat = QStringLiteral("PNG");

    bool operator==(const ExportOptions &) const = default;
};
