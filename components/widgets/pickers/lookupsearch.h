#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {
class DataSet;
class Field;
} // namespace platform

namespace widgets {

// What the typing search of a lookup combo needs from its combo.
class LookupSearchHost
{
public:
    virtual ~LookupSearchHost() = default;
    // The lookup dataset; null when the combo has none.
    virtual platform::DataSet *searchDataSet() const = 0;
    virtual QString searchText() const = 0;
    // The typed text completed from a found record; the part from selStart on is selected.
    virtual void completeSearchText(const QString &text, int selStart) = 0;
    // The grid's selection bar marks the hit.
    virtual void setSelectionBar(bool on) = 0;
    virtual void showPinyinHint(const QString &fragment) = 0;
    virtual void showContainHint() = 0;
    virtual void releaseSearchHint() = 0;
};

// The search a lookup combo runs while its list is open: every entry of the field list is
// searched by prefix (plain name), by contained text ("name*") or by the pinyin initials of
// its Chinese characters ("name#"). A hit leaves the lookup dataset on the found record.
// F2 steps to the next record with the same initials or text, F3 to the next record holding
// the same Chinese characters. Scans run with the dataset's controls disabled.
class LookupSearch
{
public:
    explicit LookupSearch(LookupSearchHost &host);

    QStringList KeyDownLocateFields;
    bool ReadOnly = false;
    bool IsUseFilterEvent = false;
    // Set after any key but Delete and Backspace: a prefix hit may complete the text.
    bool Completion = true;

    // After a typed character (or a Delete release).
    void LocateKeyRecord();
    bool LocateField(int index);
    // F2 and F3 while the list is open; false when the key is not theirs (no previous hit,
    // or F3 outside the pinyin mode).
    bool NextHit();
    bool NextChineseHit();
    // The list closed: hits and the contain-search text are forgotten.
    void Reset();

    // The record tests over one field text.
    bool ContainLocate(const QString &sub, const QString &text);
    bool FindPY(const QString &text);
    bool FindChinese(const QString &text) const;
    // Whether the typed initials (upper case, n of them) are the initials of the first 2 x n
    // bytes of the text from character at, the text taken as GBK; the number of characters
    // matched, or -1.
    static int initialsMatchAt(const QString &text, qsizetype at, const QString &upperTyped);

    bool pinyinHit() const { return m_pinyinHit; }
    bool containHit() const { return m_containHit; }
    bool pinyinMode() const { return m_pinyinMode; }
    bool notFound() const { return m_notFound; }
    QString searchField() const { return m_searchField; }
    QString matchedFragment() const { return m_matched; }
    QString containText() const { return m_containText; }

private:
    enum class Test { Pinyin, Contain, Chinese };
    bool recordMatches(Test test, const QString &text, const QString &typed);
    bool findPY(const QString &text, const QString &typedUpper);
    // Walks from the current record to the end; stops on the first record passing the test.
    bool scanToEnd(Test test, platform::Field *field);

    LookupSearchHost &m_host;
    QString m_lastText;
    bool m_notFound = false;
    QString m_containText;
    QString m_searchField;
    bool m_pinyinHit = false;
    bool m_containHit = false;
    bool m_pinyinMode = false;
    QString m_matched;
};

} // namespace widgets
