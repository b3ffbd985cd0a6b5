#pragma once

#include <QColor>
#include <QPalette>

namespace widgets {

// Colour values as the old forms store them: blue, green and red bytes from high to low;
// bit 31 marks a system colour (its low byte the system colour index), bit 25 the
// palette-relative form of an RGB value.
using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor systemColor(int index)
{
    return static_cast<TColor>(0x80000000u | unsigned(index));
}
constexpr TColor clWindow = systemColor(5);
constexpr TColor clWindowText = systemColor(8);
constexpr TColor clHighlight = systemColor(13);
constexpr TColor clHighlightText = systemColor(14);
constexpr TColor clBtnFace = systemColor(15);
constexpr TColor clBtnShadow = systemColor(16);
constexpr TColor clGrayText = systemColor(17);
constexpr TColor clBtnText = systemColor(18);
constexpr TColor clBtnHighlight = systemColor(20);
constexpr TColor cl3DDkShadow = systemColor(21);
constexpr TColor cl3DLight = systemColor(22);

constexpr bool isSystemColor(TColor c)
{
    return (static_cast<quint32>(c) & 0x80000000u) != 0;
}
// The palette-relative flag only chose a palette entry on 256-colour displays.
constexpr TColor paletteRelative(TColor c)
{
    return static_cast<TColor>(static_cast<quint32>(c) | 0x02000000u);
}

// An RGB or palette-relative value directly; a system colour through the palette's
// matching role. clNone gives an invalid QColor.
QColor colorFromTColor(TColor c, const QPalette &palette);
QColor colorFromTColor(TColor c);
// The plain RGB form of a QColor (alpha dropped).
TColor tcolorFromColor(const QColor &color);

} // namespace widgets
