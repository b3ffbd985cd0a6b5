#pragma once

#include <QString>
#include <array>

namespace userreport {

// What a text stands for, found by the text's buffer before its characters are hashed: a report
// hands the same text objects (a cell's variable names, a call's argument texts, a group's
// condition) over row after row. A hit needs the very buffer and length an entry keeps; the
// entry holds that buffer, so it cannot be freed and reused meanwhile, and shared text is copied
// before it is changed, so its characters are still those of the key. Only texts that own their
// buffer are kept (not literals, nor raw data another owner may change).
template <typename T, size_t N = 64>
class RecentTexts
{
public:
    const T *find(const QString &text) const
    {
        const Entry &e = slot(text);
        return e.kept && e.text.constData() == text.constData() && e.text.size() == text.size() ? &e.value : nullptr;
    }

    void remember(const QString &text, const T &value)
    {
        if (!text.data_ptr().isMutable())
            return;
        Entry &e = slot(text);
        e.text = text;
        e.value = value;
        e.kept = true;
    }

    void clear() { m_entries = {}; }

private:
    struct Entry
    {
        QString text;
        T value {};
        bool kept = false;
    };
    const Entry &slot(const QString &text) const { return m_entries[(quintptr(text.constData()) >> 4) % N]; }
    Entry &slot(const QString &text) { return m_entries[(quintptr(text.constData()) >> 4) % N]; }

    std::array<Entry, N> m_entries;
};

} // namespace userreport
