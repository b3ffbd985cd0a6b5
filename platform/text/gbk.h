#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace platform {

// Code page 936 text: what the old programs wrote as ANSI in files and on the wire.
//
// Decoding never fails: a byte or byte pair with no character gives U+FFFD.
// toGbk never fails: a character with no code page 936 form gives '?', which is
// only right for counting bytes; writers use toGbkOrRefuse.
// Every double-byte code that decodes encodes back to the same two bytes,
// including the user-defined areas (kept as private-use characters) and
// the single byte 0x80 (the euro sign).
QByteArray toGbk(const QString &text);

// What toGbk gives, counted without building it: bytes of the whole text, and of one
// UTF-16 unit that is not half of a surrogate pair (a pair gives one "?").
qsizetype gbkSize(QStringView text);
int gbkCharSize(char16_t unit);
// True when the unit has a code page 936 form: toGbk and fromGbk give it back unchanged.
bool hasGbkForm(char16_t unit);
QString fromGbk(const QByteArray &bytes);
QString fromGbk(const char *bytes, qsizetype size);

// A writer of code page 936 refuses what it cannot hold instead of writing '?'.
// The first character of the text without a code page 936 form (a surrogate pair
// whole, a lone half alone), or an empty text when every character has one.
QString firstNonGbkCharacter(QStringView text);
// "<what>中的字符“®”(U+00AE)不能保存,请换用其他字符!"
QString nonGbkCharacterText(const QString &what, const QString &character);
// Empty when code page 936 holds the whole text; otherwise the text above for its
// first character that it cannot hold.
QString gbkRefusal(QStringView text, const QString &what);

// The bytes of a text code page 936 holds whole, or the first character it cannot
// hold (as firstNonGbkCharacter gives it) and no bytes.
struct GbkBytes
{
    QByteArray bytes;
    QString refused;

    bool ok() const { return refused.isEmpty(); }
    // The caller's refusal, in nonGbkCharacterText's words.
    QString refusal(const QString &what) const { return nonGbkCharacterText(what, refused); }
};
// What every writer of code page 936 calls: never a '?' for a character.
GbkBytes toGbkOrRefuse(QStringView text);

// True when every byte of the text belongs to a character fromGbk can decode.
bool isGbk(const QByteArray &bytes);

// True for a byte that starts a double-byte character (0x81..0xFE).
constexpr bool isGbkLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

} // namespace platform
