#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

class TROZedazi;

// Picture types of ExportPictures: the export type less 20.
namespace PictureType {
constexpr int Bmp = 0;
constexpr int Jpeg = 2;
constexpr int Emf = 3;
constexpr int Gif = 4;
constexpr int Png = 5;
} // namespace PictureType

// The whole range painted one page below the other: n pages of height H,
// with a one-pixel separator row below each page but the last.
struct PictureLayout
{
    int Width = 0;
    int PageHeight = 0;
    int Pages = 0;
    bool Separated = false;

    int64_t Height() const;
    // First row of the k-th page (0-based) in the picture.
    int64_t PageTop(int k) const;
    // The separator row below the k-th page, or -1 when there is none (the
    // last page, or no separation).
    int64_t SeparatorRow(int k) const;
    int64_t Pixels() const { return static_cast<int64_t>(Width) * Height(); }
};

// Pictures held whole in memory (JPEG, GIF, EMF) may have at most this many
// pixels; BMP and PNG are written page band by page band and have no limit
// of their own beyond their formats'.
constexpr int64_t MaxInMemoryPixels = 64LL * 1024 * 1024;

// Gray of a 24-bit colour: (77 red + 151 green + 28 blue) div 256.
int GrayOf(int red, int green, int blue);
// Every pixel of a 24-bit (RGB888) image turned to its gray.
void MakeGray(QImage &image);

// Paints pages first..last of the report's complete store, one below the
// other, into one picture and saves it in the picture type's format (any
// unknown type saves BMP). Throws FscError with the system's texts.
void ExportPictures(TROZedazi &report, const QString &fileName, int pictureType, bool separatePages,
                    bool grayScale, int firstPage, int lastPage);

// One stored page painted at its whole size on white, as 24-bit RGB.
QImage RenderPageImage(TROZedazi &report, int32_t pageNumber);
