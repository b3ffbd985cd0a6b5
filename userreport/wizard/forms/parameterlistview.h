#pragma once

// What the condition step and the parameter picker share: the parameter list
// with its two labels, and parameter changes that say "参数已存在!" when refused.

#include <QString>

class QLabel;
class QListWidget;
class QWidget;

namespace userreport {

class TRepQuery;

struct ParameterListView
{
    QListWidget *list;
    QLabel *name;
    QLabel *description;

    // Builds the list, the two labels and the group's layout.
    static ParameterListView create(QWidget *parent);

    // Reloads the list when asked (highlight >= 0) or when it no longer
    // matches the definition, then refreshes the labels.
    void show(const TRepQuery &query, int highlight) const;
};

// Adds or edits through ParameterList; a refusal is shown under "系统信息".
bool addParameterOrSay(TRepQuery &query, const QString &name, const QString &dataType, const QString &description);
bool editParameterOrSay(
    TRepQuery &query, int i, const QString &name, const QString &dataType, const QString &description);

} // namespace userreport
