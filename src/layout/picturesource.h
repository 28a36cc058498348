#pragma once

#include "model/enums.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class TKZImage;

// The picture type of file or blob contents by their first bytes; none when
// no known signature matches (a JPEG needs its JFIF header).
std::optional<TKZImageType> DetectPictureType(const QByteArray &bytes);

// Decodes picture bytes of the given type (auto-detect finds it first).
// Metafiles (WMF, EMF) come drawn at their own size.
QImage DecodePicture(const QByteArray &bytes, TKZImageType type);

// The picture an image object shows now: its embedded picture, the field of
// the current record, the file, or the file's icon. The result is opaque
// (pictures with alpha are laid on white), or null when there is none.
QImage LoadPicture(TKZImage &image);

// Icon of a file or folder by its type, at the given size: the icon theme's
// icon for its content type, else a drawn document or folder.
QImage FileTypeIcon(const QString &path, int size);
