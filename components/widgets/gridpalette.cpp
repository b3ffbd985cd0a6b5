#include "components/widgets/gridpalette.h"

#include <QVector>

namespace widgets {

int PaletteOffset = 0;

namespace {

PaletteEntry entryFor(quint32 value)
{
    return PaletteEntry { quint8(value & 0xFF), quint8((value >> 8) & 0xFF), quint8((value >> 16) & 0xFF),
        0 };
}

quint32 rgbValue(int r, int g, int b)
{
    return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16);
}

// The grid colours the library draws with.
QVector<quint32> gridColors()
{
    return { 10469067, 5271142, 12579056, 5205856, 12510433, 14941179, 6325475, 12574943, 14941181, 14941180,
        14941178, 9884566, 8427615, 10469312, 10467504, 12695480, 11589871, 14087930, 10469066, 10535104,
        rgbValue(127, 111, 127), rgbValue(143, 104, 95), rgbValue(160, 152, 128), rgbValue(224, 207, 176),
        5271142, 6330255, 12579056, 14087931 };
}

// The general table: its ends are the program's; the middle is a five-level colour cube and
// two greys, which is what such a table holds for 256-colour displays.
QVector<quint32> fixedTable()
{
    QVector<quint32> table { 65280, 8947848, 12303291 };
    const int levels[] = { 0, 64, 128, 192, 255 };
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                table << rgbValue(r, g, b);
    table << 4210752 << 12632256 << 16744319 << 16567160;
    return table;
}

} // namespace

QColor LogPalette::color(int index) const
{
    const PaletteEntry &e = entries.at(size_t(index));
    return QColor(e.red, e.green, e.blue);
}

LogPalette CreateGridPalette()
{
    LogPalette palette;
    int index = PaletteOffset + 1;
    for (quint32 c : gridColors())
        palette.entries.at(size_t(index++)) = entryFor(c);
    for (quint32 c : fixedTable()) {
        if (index >= int(palette.entries.size()))
            break;
        palette.entries.at(size_t(index++)) = entryFor(c);
    }
    return palette;
}

const LogPalette &G_APP_Palette()
{
    static const LogPalette palette = CreateGridPalette();
    return palette;
}

} // namespace widgets
