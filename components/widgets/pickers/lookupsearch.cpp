/*
 * Finds the record that fits the typed text by pinyin initials, by contained text or by the
 * beginning of a value. LocateKeyRecord tries the configured fields and restores the cursor on a
 * miss; LocateField picks the test for one field and checks the current record before scanning.
 * NextHit and NextChineseHit continue from the hit under the cursor, relying on the mode, field
 * and hit flags that LocateField left. The dataset cursor is therefore part of the search state,
 * and moving it between calls changes where a search resumes.
 */
#include "components/widgets/pickers/lookupsearch.h"

#include "corelink/texthelpers.h"
#include "platform/db/controlsdisabled.h"
#include "platform/db/dataset.h"
#include "platform/exception.h"
#include "platform/text/gbk.h"

#include <vector>

namespace widgets {

namespace {

// What a character is in GBK text: its width in bytes and its initial (the byte itself for a
// single-byte character, the pinyin initial or 0 for a double-byte one). Built once from the
// index table, so a search never converts the names it reads.
struct GbkCharInfo
{
    // The defaults stand for a character GBK cannot encode, which counts as one byte and matches
    // only a typed "?".
    quint8 bytes = 1;
    char16_t initial = u'?';
};

const std::vector<GbkCharInfo> &gbkCharTable()
{
    static const std::vector<GbkCharInfo> table = [] {
        // One slot per UTF-16 code unit, so any QChar can index the table without a range check.
        std::vector<GbkCharInfo> t(0x10000);
        for (char16_t c = 0; c < 0x80; ++c)
            t[c] = { 1, c };
        // Every other character that GBK can encode takes two bytes; what it cannot encode
        // becomes a single "?".
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char pair[2] = { char(lead), char(trail) };
                const QString decoded = platform::fromGbk(pair, 2);
                // Only a pair that decodes to exactly one code unit has a slot to fill.
                if (decoded.size() != 1 || decoded.at(0) == QChar::ReplacementCharacter)
                    continue;
                const char16_t u = decoded.at(0).unicode();
                // ASCII keeps its single-byte entry, and when two pairs decode to the same
                // character the first one stays.
                if (u < 0x80 || t[u].bytes == 2)
                    continue;
                // Going through quint8 keeps a negative char from being sign-extended into a large
                // code unit.
                t[u] = { 2, char16_t(quint8(corelink::PYIndexCharOf(quint8(lead), quint8(trail)))) };
            }
        }
        return t;
    }();
    return table;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

LookupSearch::LookupSearch(LookupSearchHost &host)
    : m_host(host)
{
}

void LookupSearch::Reset()
{
    // Without a remembered text, the next contained-text scan starts at the first record. The hit
    // flags are what NextHit and NextChineseHit need in order to continue, so clearing them stops
    // both.
    m_containText.clear();
    m_pinyinHit = false;
    m_containHit = false;
}

void LookupSearch::LocateKeyRecord()
{
    if (ReadOnly || IsUseFilterEvent)
        return;
    if (KeyDownLocateFields.isEmpty()) {
        m_host.setSelectionBar(false);
        return;
    }
    const QString text = m_host.searchText();
    // A longer text than one that found nothing finds nothing either. An emptied text is no
    // such prefix: every text starts with it, and the search would never run again.
    if (m_notFound && !m_lastText.isEmpty() && text.startsWith(m_lastText))
        return;
    // After a miss on "ab", typing "abc" returns above and "ab" stays remembered; "a" or "ac" gets
    // here and is searched.
    m_lastText = text;
    // Counts as a miss until a hit below clears it.
    m_notFound = true;
    platform::DataSet *ds = m_host.searchDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        m_host.setSelectionBar(false);
        return;
    }
    // A failed scan leaves the cursor at the end, so the user's record is remembered for the way
    // back.
    const platform::TBookmarkStr mark = ds->Bookmark();
    bool hit = false;
    // A single field keeps the cursor and the last contained text, so a growing text can continue
    // from its hit. With several fields each one starts afresh at the first record, because the
    // scan of the field before it ended at the last; an earlier field wins over a later one.
    if (KeyDownLocateFields.size() == 1) {
        hit = LocateField(0);
    } else {
        for (int i = 0; i < KeyDownLocateFields.size() && !hit; ++i) {
            ds->First();
            m_containText.clear();
            hit = LocateField(i);
        }
    }
    if (hit) {
        m_notFound = false;
        m_host.setSelectionBar(true);
    } else {
        m_host.setSelectionBar(false);
        ds->setBookmark(mark);
    }
}

bool LookupSearch::LocateField(int index)
{
    const QString text = m_host.searchText();
    platform::DataSet *ds = m_host.searchDataSet();
    if (text.isEmpty() || !ds || index < 0 || index >= KeyDownLocateFields.size()) {
        Reset();
        m_host.releaseSearchHint();
        return false;
    }
    const QString entry = KeyDownLocateFields.at(index);
    if (entry.contains(QLatin1Char('#'))) {
        m_pinyinMode = true;
        // Cuts the last character, so the mark has to stand at the end of the entry.
        m_searchField = entry.left(entry.size() - 1);
        platform::Field *field = ds->FieldByName(m_searchField);
        // The current record is tried first, so typing another letter stays on it as long as it
        // still fits.
        if (FindPY(field->AsString())) {
            m_pinyinHit = true;
            return true;
        }
        {
            // The scan moves record by record: no repaint per step, and one again even when it throws.
            const platform::ControlsDisabled quiet(ds);
            ds->First();
            if (scanToEnd(Test::Pinyin, field)) {
                m_pinyinHit = true;
                return true;
            }
        }
        m_containText.clear();
        m_host.releaseSearchHint();
        return false;
    }
    if (entry.contains(QLatin1Char('*'))) {
        m_pinyinMode = false;
        m_searchField = entry.left(entry.size() - 1);
        platform::Field *field = ds->FieldByName(m_searchField);
        if (ContainLocate(text.toLower(), field->AsString().toLower())) {
            m_containHit = true;
            return true;
        }
        {
            const platform::ControlsDisabled quiet(ds);
            // A text that grew from the last contained hit cannot lie before that record.
            if (m_containText.isEmpty() || !text.contains(m_containText))
                ds->First();
            // The scan includes the current record. After a hit on "ab", typing "abc" goes on from
            // that record, while typing "x" starts again at the first.
            if (scanToEnd(Test::Contain, field)) {
                m_containHit = true;
                return true;
            }
        }
        m_host.releaseSearchHint();
        return false;
    }
    bool found = false;
    // A text that Locate rejects with a platform exception counts as not found, so typing does not
    // raise an error.
    try {
        found = ds->Locate(entry, text, platform::loCaseInsensitive | platform::loPartialKey);
    } catch (const platform::Exception &) {
        found = false;
    }
    if (found) {
        // Clears the hit flags of an earlier pinyin or contained-text search, so NextHit does
        // nothing after a hit by Locate.
        Reset();
        // For a typed "ab" and a found "abcd" the host gets "abcd" and 2, the position where the
        // added part begins.
        if (Completion)
            m_host.completeSearchText(ds->FieldByName(entry)->AsString(), int(text.size()));
    }
    m_host.releaseSearchHint();
    return found;
}

// Both arguments must already be in lower case, as the comparison itself is case-sensitive.
bool LookupSearch::ContainLocate(const QString &sub, const QString &text)
{
    if (!text.contains(sub))
        return false;
    m_host.showContainHint();
    // Keeps the text as typed, not the lower-cased sub, because LocateField compares it with the
    // text as typed.
    m_containText = m_host.searchText();
    m_pinyinHit = false;
    return true;
}

// Returns how many characters match from at, or -1. The 2 * n bytes from there must give exactly
// the n typed initials. For "ZG" the window is 4 bytes: two double-byte characters with initials Z
// and G fill it, and the result is 2. If a third character still fits in the window, there is no
// match.
int LookupSearch::initialsMatchAt(const QString &text, qsizetype at, const QString &upperTyped)
{
    const std::vector<GbkCharInfo> &table = gbkCharTable();
    const qsizetype n = upperTyped.size();
    const qsizetype budget = 2 * n; // the bytes the initials are taken from
    qsizetype used = 0;
    qsizetype k = 0;
    qsizetype i = at;
    while (i < text.size()) {
        const GbkCharInfo &info = table[text.at(i).unicode()];
        if (used + info.bytes > budget)
            break; // the cut falls inside this character, or after it
        if (k >= n || upperTyped.at(k).unicode() != info.initial)
            return -1;
        used += info.bytes;
        ++k;
        ++i;
    }
    // The text may also end before the window is full; it then matches only if all n initials were
    // found.
    return k == n ? int(i - at) : -1;
}

bool LookupSearch::FindPY(const QString &text)
{
    return findPY(text, m_host.searchText().toUpper());
}

bool LookupSearch::findPY(const QString &text, const QString &typed)
{
    // Initials are letters and single bytes: a typed Chinese character never matches.
    if (typed.isEmpty() || !isAscii(typed))
        return false;
    const std::vector<GbkCharInfo> &table = gbkCharTable();
    const qsizetype n = typed.size();
    // Bytes from the current position to the end of the text. The loop goes on only while they
    // exceed the number of typed letters: with two letters typed and one double-byte character
    // left, 2 < 2 fails and the search stops.
    qsizetype remaining = 0;
    for (const QChar c : text)
        remaining += table[c.unicode()].bytes;
    for (qsizetype at = 0; at < text.size() && n < remaining; ++at) {
        const int chars = initialsMatchAt(text, at, typed);
        if (chars >= 0) {
            // The matched characters are kept for NextChineseHit, which looks for these same
            // characters and not for others with the same initials.
            m_matched = text.mid(at, chars);
            m_host.showPinyinHint(m_matched);
            m_containText.clear();
            return true;
        }
        remaining -= table[text.at(at).unicode()].bytes;
    }
    return false;
}

bool LookupSearch::FindChinese(const QString &text) const
{
    // Every string contains the empty one, so without the first test each record would match
    // before any pinyin hit.
    return !m_matched.isEmpty() && text.contains(m_matched);
}

// More than a test: a pinyin or contained-text match also shows the hint and updates the
// remembered state. typed must be upper case for Pinyin and lower case for Contain; Chinese
// ignores it.
bool LookupSearch::recordMatches(Test test, const QString &text, const QString &typed)
{
    switch (test) {
    case Test::Pinyin:
        return findPY(text, typed);
    case Test::Contain:
        return ContainLocate(typed, text.toLower());
    case Test::Chinese:
        return FindChinese(text);
    }
    return false;
}

// Starts with the current record, so callers go to the first or the next record beforehand. On
// true the cursor is on the hit; on false it is past the last record.
bool LookupSearch::scanToEnd(Test test, platform::Field *field)
{
    platform::DataSet *ds = m_host.searchDataSet();
    // The typed text as each test compares it, taken once for the whole walk.
    const QString typed = test == Test::Pinyin ? m_host.searchText().toUpper() : m_host.searchText().toLower();
    // Reading rows directly is limited to browsing and to stored fields. In other states, and for
    // other kinds of field, the value has to come from the field itself, record by record.
    if (ds->State() == platform::dsBrowse && field->FieldKind() == platform::fkData) {
        // Stored values are read in place; the cursor moves once, to the hit.
        const int index = field->Index();
        // Past the end there is nothing left to test; without this, a scan after Next on the last
        // record could find that record again.
        const int rows = ds->Eof() ? 0 : ds->viewRowCount();
        for (int row = qMax(0, ds->cursorRow()); row < rows; ++row) {
            const QVariant &value = ds->rowValues(row).at(index);
            // Points at the string inside the variant, which saves a copy per row; other types are
            // converted.
            const QString *text = value.metaType().id() == QMetaType::QString
                ? static_cast<const QString *>(value.constData())
                : nullptr;
            if (recordMatches(test, text ? *text : value.toString(), typed)) {
                // Record numbers start at 1 and rows at 0, so row 0 is record 1.
                ds->setRecNo(row + 1);
                return true;
            }
        }
        // Leaves the dataset at Eof, just as the record-by-record walk below does.
        ds->Last();
        ds->Next();
        return false;
    }
    while (!ds->Eof()) {
        if (recordMatches(test, field->AsString(), typed))
            return true;
        ds->Next();
    }
    return false;
}

// Returns true in every case, so the result does not tell whether another hit was found.
bool LookupSearch::NextHit()
{
    platform::DataSet *ds = m_host.searchDataSet();
    if (!ds || !ds->Active())
        return true;
    if (m_pinyinMode && m_pinyinHit) {
        platform::Field *field = ds->FieldByName(m_searchField);
        const platform::ControlsDisabled quiet(ds);
        // Steps off the current hit, which the scan would otherwise find again.
        ds->Next();
        if (!scanToEnd(Test::Pinyin, field)) {
            m_host.setSelectionBar(false);
            m_host.releaseSearchHint();
            // With the flag cleared, further calls do nothing until a new search finds something.
            m_pinyinHit = false;
        }
    } else if (!m_pinyinMode && m_containHit) {
        platform::Field *field = ds->FieldByName(m_searchField);
        const platform::ControlsDisabled quiet(ds);
        ds->Next();
        if (!scanToEnd(Test::Contain, field)) {
            m_host.setSelectionBar(false);
            m_host.releaseSearchHint();
            m_containHit = false;
        }
    }
    return true;
}

// Like NextHit after a pinyin hit, but stops only at records holding the same characters as that
// hit. False means there was no pinyin hit to continue from; a scan that finds nothing more still
// returns true.
bool LookupSearch::NextChineseHit()
{
    platform::DataSet *ds = m_host.searchDataSet();
    if (!ds || !ds->Active() || !m_pinyinMode || !m_pinyinHit)
        return false;
    platform::Field *field = ds->FieldByName(m_searchField);
    const platform::ControlsDisabled quiet(ds);
    ds->Next();
    if (!scanToEnd(Test::Chinese, field)) {
        m_host.setSelectionBar(false);
        m_host.releaseSearchHint();
        m_pinyinHit = false;
    }
    return true;
}

} // namespace widgets
