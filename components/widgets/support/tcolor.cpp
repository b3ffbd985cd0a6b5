/*
 * Converts between packed TColor values and QColor. colorFromTColor sorts out clNone first, then
 * system colours, which it looks up in a palette, and unpacks the rest byte by byte; the overload
 * without a palette uses the application's.
 */
#include "components/widgets/support/tcolor.h"

#include <QGuiApplication>

namespace widgets {

namespace {

// Lookups without a group follow the palette's current colour group; those naming one, such as
// index 17 with Disabled, give the same colour whatever that group is.
QColor systemColorValue(int index, const QPalette &p)
{
    switch (index) {
    case 0:
        return p.color(QPalette::Mid); // scroll bar
    case 1:
        return p.color(QPalette::Window); // desktop
    case 2:
        return p.color(QPalette::Active, QPalette::Highlight);
    case 3:
        return p.color(QPalette::Inactive, QPalette::Highlight);
    case 4:
        return p.color(QPalette::Window); // menu
    case 5:
        return p.color(QPalette::Base); // window
    case 6:
        return p.color(QPalette::Shadow); // window frame
    case 7:
        return p.color(QPalette::WindowText); // menu text
    case 8:
        return p.color(QPalette::Text); // window text
    case 9:
        return p.color(QPalette::HighlightedText); // caption text
    case 10:
    case 11:
        return p.color(QPalette::Window); // borders
    case 12:
        return p.color(QPalette::Dark); // application workspace
    case 13:
        return p.color(QPalette::Highlight);
    case 14:
        return p.color(QPalette::HighlightedText);
    case 15:
        return p.color(QPalette::Button); // button face
    case 16:
        return p.color(QPalette::Dark); // button shadow
    case 17:
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return p.color(QPalette::ButtonText);
    case 19:
        return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20:
        return p.color(QPalette::Light); // button highlight
    case 21:
        return p.color(QPalette::Shadow); // 3-D dark shadow
    case 22:
        return p.color(QPalette::Midlight); // 3-D light
    case 23:
        return p.color(QPalette::ToolTipText);
    case 24:
        return p.color(QPalette::ToolTipBase);
    default:
        return p.color(QPalette::Window);
    }
}

} // namespace

QColor colorFromTColor(TColor c, const QPalette &palette)
{
    // Must come first: the low three bytes of clNone are all 0xFF, so it would otherwise unpack as
    // white.
    if (c == clNone)
        return {};
    const auto v = static_cast<quint32>(c);
    // clWindow is 0x80000005, so index 5 selects the Base role.
    if (isSystemColor(c))
        return systemColorValue(int(v & 0xFF), palette);
    // Red is the lowest byte: 0x000080 gives (128, 0, 0). The palette-relative bit lies above the
    // bytes read, so 0x02000080 gives the same.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor colorFromTColor(TColor c)
{
    return colorFromTColor(c, QGuiApplication::palette());
}

// QColor(0, 128, 0) gives 0x008000, which is clGreen. An invalid QColor gives 0, not clNone.
TColor tcolorFromColor(const QColor &color)
{
    return static_cast<TColor>(
        quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

} // namespace widgets
