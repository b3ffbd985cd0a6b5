/*
 * Keeps the styles that cells point to by index, with a hash from style to index for quick lookup.
 * New styles are appended, so an index stays valid until clear(); index 0 is the default and
 * exists from construction on.
 */
#include "platform/sheet/cellstyle.h"

namespace platform {

size_t qHash(const CellStyle &s, size_t seed)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, s.fontName);
    seed = hash(seed, s.fontSize);
    seed = hash(seed, (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) | (s.strikeOut ? 8 : 0)
                          | (s.wordWrap ? 16 : 0));
    seed = hash(seed, s.fontColor);
    // With vAlign in 1 to 3 each pair gives its own number: 3 and 2 make 26.
    seed = hash(seed, s.hAlign * 8 + s.vAlign);
    seed = hash(seed, s.numberFormat);
    seed = hash(seed, s.pattern);
    seed = hash(seed, s.patternFg);
    seed = hash(seed, s.patternBg);
    for (const CellBorder &b : s.borders) {
        seed = hash(seed, b.style);
        seed = hash(seed, b.color);
    }
    return seed;
}

StyleTable::StyleTable()
{
    clear();
}

void StyleTable::clear()
{
    m_styles.clear();
    m_index.clear();
    m_styles.append(CellStyle());
    m_index.insert(m_styles.front(), 0);
}

quint32 StyleTable::intern(const CellStyle &style)
{
    const auto it = m_index.constFind(style);
    if (it != m_index.constEnd())
        return it.value();
    const auto index = quint32(m_styles.size());
    m_styles.append(style);
    m_index.insert(style, index);
    return index;
}

quint32 StyleTable::appendRaw(const CellStyle &style)
{
    const auto index = quint32(m_styles.size());
    m_styles.append(style);
    // A repeated style still gets its own slot, but intern() goes on answering with the first
    // index.
    if (!m_index.contains(style))
        m_index.insert(style, index);
    return index;
}

void StyleTable::setDefaultStyle(const CellStyle &style)
{
    // The old default must leave the lookup, since index 0 no longer holds that style.
    m_index.remove(m_styles.front());
    m_styles.front() = style;
    // A duplicate elsewhere keeps its own index; lookups of the default find index 0.
    m_index.insert(style, 0);
}

} // namespace platform
