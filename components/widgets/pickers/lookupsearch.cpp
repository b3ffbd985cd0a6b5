#include "components/widgets/pickers/lookupsearch.h"

#include "corelink/texthelpers.h"
#include "platform/db/dataset.h"
#include "platform/exception.h"
#include "platform/text/gbk.h"

namespace widgets {

namespace {

// The scans move the dataset record by record; the grid must not repaint each step, and
// must repaint again even when a search field is missing and the scan throws.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(platform::DataSet &ds)
        : m_ds(ds)
    {
        m_ds.DisableControls();
    }
    ~ControlsDisabled() { m_ds.EnableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    platform::DataSet &m_ds;
};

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
    m_lastText = text;
    m_notFound = true;
    platform::DataSet *ds = m_host.searchDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        m_host.setSelectionBar(false);
        return;
    }
    const platform::TBookmarkStr mark = ds->Bookmark();
    bool hit = false;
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
        m_searchField = entry.left(entry.size() - 1);
        platform::Field *field = ds->FieldByName(m_searchField);
        if (FindPY(field->AsString())) {
            m_pinyinHit = true;
            return true;
        }
        {
            ControlsDisabled quiet(*ds);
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
            ControlsDisabled quiet(*ds);
            // A text that grew from the last contained hit cannot lie before that record.
            if (m_containText.isEmpty() || !text.contains(m_containText))
                ds->First();
            if (scanToEnd(Test::Contain, field)) {
                m_containHit = true;
                return true;
            }
        }
        m_host.releaseSearchHint();
        return false;
    }
    bool found = false;
    try {
        found = ds->Locate(entry, text, platform::loCaseInsensitive | platform::loPartialKey);
    } catch (const platform::Exception &) {
        found = false;
    }
    if (found) {
        Reset();
        if (Completion)
            m_host.completeSearchText(ds->FieldByName(entry)->AsString(), int(text.size()));
    }
    m_host.releaseSearchHint();
    return found;
}

bool LookupSearch::ContainLocate(const QString &sub, const QString &text)
{
    if (!text.contains(sub))
        return false;
    m_host.showContainHint();
    m_containText = m_host.searchText();
    m_pinyinHit = false;
    return true;
}

bool LookupSearch::initialsMatchAt(const QByteArray &gbk, qsizetype at, const QString &upperTyped)
{
    const qsizetype n = upperTyped.size();
    const qsizetype end = qMin(gbk.size(), at + 2 * n);
    qsizetype k = 0;
    qsizetype i = at;
    while (i < end) {
        const quint8 b = quint8(gbk.at(i));
        ushort c;
        if (platform::isGbkLeadByte(char(b))) {
            if (i + 1 >= end)
                break; // half a character at the cut
            c = quint8(corelink::PYIndexCharOf(b, quint8(gbk.at(i + 1))));
            i += 2;
        } else {
            c = b;
            ++i;
        }
        if (k >= n || upperTyped.at(k).unicode() != c)
            return false;
        ++k;
    }
    return k == n;
}

bool LookupSearch::FindPY(const QString &text)
{
    const QString typed = m_host.searchText().toUpper();
    // Initials are letters and single bytes: a typed Chinese character never matches.
    if (typed.isEmpty() || !isAscii(typed))
        return false;
    const QByteArray gbk = platform::toGbk(text);
    const qsizetype n = typed.size();
    qsizetype at = 0;
    while (n < gbk.size() - at) {
        if (initialsMatchAt(gbk, at, typed)) {
            QByteArray fragment = gbk.mid(at, 2 * n);
            qsizetype i = 0;
            while (i < fragment.size())
                i += platform::isGbkLeadByte(fragment.at(i)) ? 2 : 1;
            if (i > fragment.size())
                fragment.chop(1);
            m_matched = platform::fromGbk(fragment);
            m_host.showPinyinHint(m_matched);
            m_containText.clear();
            return true;
        }
        at += platform::isGbkLeadByte(gbk.at(at)) ? 2 : 1;
    }
    return false;
}

bool LookupSearch::FindChinese(const QString &text) const
{
    return !m_matched.isEmpty() && text.contains(m_matched);
}

bool LookupSearch::recordMatches(Test test, platform::Field *field)
{
    switch (test) {
    case Test::Pinyin:
        return FindPY(field->AsString());
    case Test::Contain:
        return ContainLocate(m_host.searchText().toLower(), field->AsString().toLower());
    case Test::Chinese:
        return FindChinese(field->AsString());
    }
    return false;
}

bool LookupSearch::scanToEnd(Test test, platform::Field *field)
{
    platform::DataSet *ds = m_host.searchDataSet();
    while (!ds->Eof()) {
        if (recordMatches(test, field))
            return true;
        ds->Next();
    }
    return false;
}

bool LookupSearch::NextHit()
{
    platform::DataSet *ds = m_host.searchDataSet();
    if (!ds || !ds->Active())
        return true;
    if (m_pinyinMode && m_pinyinHit) {
        platform::Field *field = ds->FieldByName(m_searchField);
        ControlsDisabled quiet(*ds);
        ds->Next();
        if (!scanToEnd(Test::Pinyin, field)) {
            m_host.setSelectionBar(false);
            m_host.releaseSearchHint();
            m_pinyinHit = false;
        }
    } else if (!m_pinyinMode && m_containHit) {
        platform::Field *field = ds->FieldByName(m_searchField);
        ControlsDisabled quiet(*ds);
        ds->Next();
        if (!scanToEnd(Test::Contain, field)) {
            m_host.setSelectionBar(false);
            m_host.releaseSearchHint();
            m_containHit = false;
        }
    }
    return true;
}

bool LookupSearch::NextChineseHit()
{
    platform::DataSet *ds = m_host.searchDataSet();
    if (!ds || !ds->Active() || !m_pinyinMode || !m_pinyinHit)
        return false;
    platform::Field *field = ds->FieldByName(m_searchField);
    ControlsDisabled quiet(*ds);
    ds->Next();
    if (!scanToEnd(Test::Chinese, field)) {
        m_host.setSelectionBar(false);
        m_host.releaseSearchHint();
        m_pinyinHit = false;
    }
    return true;
}

} // namespace widgets
