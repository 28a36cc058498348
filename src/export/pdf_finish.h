#pragma once

#include <QString>

class ExportFile;
class QIODevice;

// What the finished PDF's document information says.
struct PdfInformation
{
    QString Title;
    QString Author;
    QString Creator;
};

// Copies a PDF that Qt's writer made (one classic cross-reference table, as
// Qt writes it) to the export file object by object, and on the way
//  - names every font by its subset tag as its descriptor does (Qt's writer
//    embeds subsets but leaves the tag out of the fonts' base names, so
//    readers take them for whole fonts), and
//  - replaces the document information, which Qt cannot give an author,
// then writes a new cross-reference table. One object at a time is in
// memory. Throws FscError when the PDF is not of that form.
void FinishPdf(QIODevice &source, ExportFile &out, const PdfInformation &information);

// The document information dictionary ("<< /Title ... >>") of a PDF.
QByteArray PdfInformationDictionary(const PdfInformation &information);
