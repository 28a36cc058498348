#pragma once

#include <QImage>
#include <memory>

class ExportFile;

// Writers of a tall 24-bit picture whose rows arrive in bands from the top,
// so that only one band is ever in memory.
class BandPictureWriter
{
public:
    virtual ~BandPictureWriter() = default;
    // Rows of an RGB888 image, continuing below the rows written so far.
    virtual void WriteRows(const QImage &band) = 0;
    // One row of a single colour.
    virtual void WriteSolidRow(QRgb color) = 0;
    virtual void Finish() = 0;
};

// BMP, 24 bits, rows bottom-up as the format keeps them: each band goes to
// its place in the file, which is sized from the start.
std::unique_ptr<BandPictureWriter> MakeBmpBandWriter(ExportFile &file, int width, int64_t height);
// PNG, 8-bit RGB, compressed as the rows come.
std::unique_ptr<BandPictureWriter> MakePngBandWriter(ExportFile &file, int width, int64_t height);
