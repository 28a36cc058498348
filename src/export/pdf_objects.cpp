#include "export/pdf_objects.h"

#include "export/export_file.h"
#include "platform/errors.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <libdeflate.h>

namespace {
// Fast compression: most of a report's PDF is page content, written once.
constexpr int DeflateLevel = 3;
} // namespace

PdfObjectWriter::PdfObjectWriter(ExportFile &out)
    : m_out(out), m_compressor(libdeflate_alloc_compressor(DeflateLevel))
{
    if (m_compressor == nullptr)
        throw FscError(QStringLiteral("Out of memory."));
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfObjectWriter::~PdfObjectWriter()
{
    libdeflate_free_compressor(m_compressor);
}

void PdfObjectWriter::Put(std::string_view bytes)
{
    m_out.Write(bytes.data(), static_cast<qint64>(bytes.size()));
    m_offset += static_cast<qint64>(bytes.size());
}

int PdfObjectWriter::Reserve()
{
    m_offsets.push_back(-1);
    return static_cast<int>(m_offsets.size());
}

void PdfObjectWriter::Start(int number)
{
    m_offsets[static_cast<size_t>(number - 1)] = m_offset;
    std::string head;
    AppendNumber(head, number);
    head += " 0 obj\n";
    Put(head);
}

void PdfObjectWriter::Object(int number, std::string_view body)
{
    Start(number);
    Put(body);
    Put("\nendobj\n");
}

void PdfObjectWriter::Stream(int number, std::string_view data, std::string_view extra)
{
    const size_t bound = libdeflate_zlib_compress_bound(m_compressor, data.size());
    if (m_deflated.size() < bound)
        m_deflated.resize(bound);
    const size_t size =
        libdeflate_zlib_compress(m_compressor, data.data(), data.size(), m_deflated.data(), bound);
    std::string head = "<< /Filter /FlateDecode /Length ";
    AppendNumber(head, static_cast<int>(size));
    head += ' ';
    head += extra;
    head += " >>\nstream\n";
    Start(number);
    Put(head);
    Put(std::string_view(m_deflated.data(), size));
    Put("\nendstream\nendobj\n");
}

void PdfObjectWriter::Finish(int root, int info)
{
    const qint64 xrefAt = m_offset;
    std::string xref = "xref\n0 ";
    AppendNumber(xref, static_cast<int>(m_offsets.size() + 1));
    xref += "\n0000000000 65535 f \n";
    char entry[32];
    for (const qint64 offset : m_offsets) {
        if (offset < 0)
            throw FscError(QStringLiteral("The PDF writer left an object out."));
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        xref += entry;
    }
    xref += "trailer\n<< /Size ";
    AppendNumber(xref, static_cast<int>(m_offsets.size() + 1));
    xref += " /Root ";
    AppendNumber(xref, root);
    xref += " 0 R /Info ";
    AppendNumber(xref, info);
    xref += " 0 R >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    Put(xref);
}

void AppendNumber(std::string &out, int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void AppendNumber(std::string &out, double value)
{
    const double rounded = std::round(value * 1000.0) / 1000.0;
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e9) {
        AppendNumber(out, static_cast<int>(rounded));
        return;
    }
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
    const char *end = result.ptr;
    while (end > buffer && end[-1] == '0')
        --end;
    out.append(buffer, static_cast<size_t>(end - buffer));
}
