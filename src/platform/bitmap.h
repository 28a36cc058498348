#pragma once

#include "platform/canvas.h"

#include <QByteArray>
#include <QImage>
#include <QPicture>
#include <QString>
#include <memory>

class QIODevice;

// Picture file formats the viewer reads and writes.
enum class PictureFormat
{
    Bmp,
    Jpeg,
    Gif,
    Png,
    Ico,
    Emf
};

// Guesses a format from a file name's extension ("bmp", "jpg"/"jpeg", "gif",
// "png", "ico", "emf"); nullopt for others.
std::optional<PictureFormat> PictureFormatFromExtension(const QString &fileName);

// An off-screen RGB image with a canvas. Pixels are opaque; 24-bit rows come
// out as blue, green, red bytes.
class Bitmap
{
public:
    Bitmap();
    Bitmap(int width, int height);
    explicit Bitmap(const QImage &image);
    ~Bitmap();
    Bitmap(const Bitmap &other);
    Bitmap &operator=(const Bitmap &other);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }
    // Resizing keeps the top-left content and fills the rest white.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }

    // Drawing through Canvas() with a transparent bitmap leaves out the
    // colour of its bottom-left pixel (or TransparentColor when set).
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    ColorRef TransparentColor() const;
    void SetTransparentColor(ColorRef color) { m_transparentColor = color; }

    ::Canvas &Canvas();
    // The pixels, with any drawing of the canvas finished.
    const QImage &Image() const;
    void Assign(const QImage &image);
    // One row as blue, green, red bytes.
    QByteArray ScanLine24(int row) const;
    // The image with the transparent colour made fully transparent.
    QImage MaskedImage() const;

    // Files. Loading detects the format from the content; failures throw
    // FscError. Saving GIF quantises to a palette of at most 256 colours.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName, PictureFormat format) const;
    void SaveToFile(const QString &fileName) const;
    // BMP file form in a stream, as page records hold it: LoadFromStream
    // reads exactly the bytes the BMP header declares.
    void SaveToStream(QIODevice &stream) const;
    void LoadFromStream(QIODevice &stream);
    QByteArray ToBmpBytes() const;

private:
    void FinishDrawing() const;

    QImage m_image;
    std::unique_ptr<::Canvas> m_canvas;
    bool m_transparent = false;
    ColorRef m_transparentColor = Colors::None;
};

// A recorded picture (the enhanced metafile of the original platform):
// vector drawing kept as a QPicture with a size in pixels.
class Metafile
{
public:
    Metafile() = default;
    Metafile(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetSize(int width, int height);
    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    const QPicture &Picture() const { return m_picture; }
    QPicture &Picture() { return m_picture; }

    // Renders the recording at its size onto white.
    QImage ToImage() const;
    // Saves as an enhanced metafile holding the rendered picture as one
    // device-independent bitmap record.
    void SaveToFile(const QString &fileName) const;

private:
    QPicture m_picture;
    int m_width = 0;
    int m_height = 0;
};

// A canvas that records into a metafile; the recording is complete when the
// canvas is destroyed.
class MetafileCanvas : public Canvas
{
public:
    explicit MetafileCanvas(Metafile &metafile);
    ~MetafileCanvas() override;
};

// Writers of our own where Qt has none.
QByteArray EncodeGif(const QImage &image);
QByteArray EncodeEmf(const QImage &image);
