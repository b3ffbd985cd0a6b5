#pragma once

#include <QColor>
#include <array>

namespace widgets {

// The application grid palette. Palettes are realized only on 256-colour displays, which
// Qt never is, so this is a colour table kept for the callers that read it.
struct PaletteEntry
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    quint8 flags = 0;
};

struct LogPalette
{
    quint16 version = 0x0300;
    quint16 numEntries = 159;
    std::array<PaletteEntry, 256> entries {};

    QColor color(int index) const;
};

// First index the grid colours are written at (plus one).
extern int PaletteOffset;

LogPalette CreateGridPalette();
// The process's palette, made once on first use; callers never free it.
const LogPalette &G_APP_Palette();

} // namespace widgets
