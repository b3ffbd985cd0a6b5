#pragma once

#include "platform/db/dataset.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace platform {

// A dataset filter such as
//   Code = 'A*' and (Qty >= 2 or Name like '%tea%') and not Flag = 'T' and Memo is not null
// Names are field names (bare, [bracketed] or "double-quoted"); texts are in single quotes
// ('' for a quote). A trailing '*' in a text compared with = or <> matches a prefix unless
// foNoPartialCompare is set. "x = null" and "x is null" both test for null.
// Comparisons with a null field are false, as in SQL.
class FilterExpression
{
public:
    struct Node;

    // Parses and binds the text to the dataset's fields; throws EDatabaseError
    // for a syntax error or an unknown field and EConvertError for a literal the
    // field cannot hold.
    static std::unique_ptr<FilterExpression> compile(
        const QString &text, const DataSet &dataSet, TFilterOptions options);
    ~FilterExpression();

    bool matches(const QVector<QVariant> &values) const;

private:
    FilterExpression();
    std::unique_ptr<Node> m_root;
};

} // namespace platform
