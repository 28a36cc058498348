#pragma once

#include <QImage>
#include <QPixmap>

// The pictures of the preview window's tool-bar buttons, drawn by the program.
enum class ToolGlyph
{
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    Open,
    Close,
    Export,
    Copy,
    Print,
    Zoom,
    Edge,
    Info,
    Find,
    Edit,
    Help
};

inline constexpr int ToolGlyphSize = 16;

// One picture of ToolGlyphSize square on a transparent ground.
QImage ToolGlyphPicture(ToolGlyph kind);

// The face states' versions of a picture. Disabled: a grey silhouette over a
// white one shifted right and down, so it reads as engraved. Hot: a little
// lighter. Down: a little darker.
QImage DisabledPicture(const QImage &picture);
QImage HotPicture(const QImage &picture);
QImage DownPicture(const QImage &picture);

// A strip of four pictures side by side in the order the face painter picks
// them: normal, disabled, hot, down.
QPixmap GlyphStrip(const QImage &picture);
QPixmap ToolGlyphStrip(ToolGlyph kind);
