#pragma once

#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

class ExportFile;
struct libdeflate_compressor;

// Writes the objects of a PDF file one after another straight to the export
// file and keeps only their offsets, so memory does not grow with the
// document. Object numbers are handed out first and may be written later
// (the page tree, fonts and resources at the end).
class PdfObjectWriter
{
public:
    explicit PdfObjectWriter(ExportFile &out);
    ~PdfObjectWriter();
    PdfObjectWriter(const PdfObjectWriter &) = delete;
    PdfObjectWriter &operator=(const PdfObjectWriter &) = delete;

    int Reserve();
    // A whole object: "n 0 obj" body "endobj".
    void Object(int number, std::string_view body);
    // A stream object, deflated; extra goes into its dictionary.
    void Stream(int number, std::string_view data, std::string_view extra = {});
    // The cross-reference table and trailer; every reserved number must
    // have been written.
    void Finish(int root, int info);

private:
    void Put(std::string_view bytes);
    void Start(int number);

    ExportFile &m_out;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by number - 1; -1 while only reserved
    libdeflate_compressor *m_compressor;
    std::string m_deflated;
};

// Appends numbers to PDF text: integers exactly, reals with at most three
// decimals and no exponent.
void AppendNumber(std::string &out, int value);
void AppendNumber(std::string &out, double value);
