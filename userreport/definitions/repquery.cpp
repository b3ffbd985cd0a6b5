#include "userreport/definitions/repquery.h"

namespace userreport {

void TRepQuery::assignSqlAliases()
{
    // Past z the letters start again with a round number: a1, b1, ... (the
    // characters after z are not names).
    for (int i = 0; i < Views.count(); ++i) {
        QString alias(QChar(u'a' + i % 26));
        if (i >= 26)
            alias += QString::number(i / 26);
        Views[i]->SqlAlias = alias;
    }
}

} // namespace userreport
