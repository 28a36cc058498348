#pragma once

#include <QByteArray>
#include <QImage>

// Windows metafiles drawn into pixels: a placeable or plain WMF through
// libwmf, an enhanced metafile through libemf2svg; both become SVG that Qt
// draws. The picture has the metafile's own size at 96 dots per inch, on
// white. Null when the bytes are no metafile these readers can draw.
QImage RenderMetafile(const QByteArray &bytes);

bool IsEnhancedMetafile(const QByteArray &bytes);
bool IsWindowsMetafile(const QByteArray &bytes);
