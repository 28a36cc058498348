#pragma once

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QStringView>
#include <memory>
#include <string>
#include <vector>

class PdfObjectWriter;

// The TrueType fonts of a PDF: each face once, embedded at the end as a
// subset of the glyphs drawn (glyph ids kept, so no renumbering), as a
// CID font with Identity-H encoding and a ToUnicode map that gives text
// extraction the characters back. Glyphs and advances come from the font's
// own tables and are cached per character, so texts are neither shaped nor
// measured through Qt on every call. Texts that need shaping (scripts that
// join or reorder, marks, characters the face lacks) are refused, and the
// caller draws the whole document another way.
class PdfFonts
{
public:
    explicit PdfFonts(PdfObjectWriter &writer);
    ~PdfFonts();
    PdfFonts(const PdfFonts &) = delete;
    PdfFonts &operator=(const PdfFonts &) = delete;

    // A sized face for a font; -1 when the font cannot be embedded as is
    // (no TrueType outlines, or bold or italic that Qt would synthesise).
    int SizedFaceOf(const QFont &font);
    // Advance in device units (the font's pixel size), -1 when refused.
    double Advance(int sizedFace, QStringView text);
    // Appends "/Fn size Tf", and the hex glyph string of the text to a
    // content stream noting the glyphs as used (false when refused).
    void AppendFontSelection(std::string &content, int sizedFace);
    bool AppendGlyphs(std::string &content, int sizedFace, QStringView text);

    // Writes every face that drew something; returns the resource entries
    // ("/F1 5 0 R ...").
    std::string WriteFonts();

private:
    struct Face;
    struct SizedFace
    {
        int face;
        double pixelSize;
    };
    int FaceFor(const QFont &font);
    // Glyph id of a UTF-16 unit, 0 when refused.
    unsigned GlyphOf(Face &face, char16_t unit);

    PdfObjectWriter &m_writer;
    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<SizedFace> m_sized;
    QHash<QString, int> m_faceByName;
    QHash<QString, int> m_sizedByKey;
};

// A TrueType font reduced to the given glyphs (the others left empty, ids
// unchanged; composite glyphs bring their parts), with only the tables a
// PDF reader needs. Throws FscError when the tables are malformed.
QByteArray SubsetTrueType(const QRawFont &font, const std::vector<bool> &used);
