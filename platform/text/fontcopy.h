#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <map>

// A copy of an OpenType font that a PDF's text map can name glyph by glyph. Qt's PDF writer
// tells a viewer which character each glyph stands for by looking the glyph up in the font's
// character map, taking the lowest code point that reaches it. Two things then go wrong with
// the CJK faces we ship: a glyph reached only through a substitution table (the faces draw
// digits after Latin letters with such glyphs) has no code point at all and drops out of the
// text, and a glyph that also serves a radical or a control code (金 and U+2FA6 ⾦, space
// and tab) is named by that lower look-alike. The copy has no substitution table and no
// look-alike mapping; glyphs, metrics and positioning are the original's.

namespace platform {

using FontTables = QMap<QByteArray, QByteArray>; // 4-byte tag -> table

// The Unicode character map of a font's "cmap" table (the full-range subtable when there is
// one, else the BMP one); empty when there is none this reader understands.
std::map<char32_t, quint32> readCharacterMap(const QByteArray &cmap);

// The map without code points that only look like another mapped to the same glyph: the
// radical blocks and control codes, where the glyph has an ordinary character too.
std::map<char32_t, quint32> withoutLookAlikes(const std::map<char32_t, quint32> &map);

// The font file made of the tables with the character map above, no substitution tables and
// new names (family, style "Regular" or "Bold", PostScript name). Empty when the tables are
// not a font this can copy (no "head" or no character map).
QByteArray searchableFontCopy(const FontTables &tables, const QString &family, bool bold);

// True when the file is a font whose tables all lie within it and each sums to its checksum in
// the table directory, and the whole file to what its header promises: a copy cut short or with
// damaged bytes is not.
bool isWholeFontFile(const QByteArray &file);

} // namespace platform
