/*
 * Keeps a parameter list and its two labels in step with a query, and turns refused parameter
 * changes into a message and a false result. The list holds only names; the labels are read from
 * the query by row number, so list and query must have the same order.
 */
#include "userreport/wizard/forms/parameterlistview.h"

#include "platform/exception.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/repquery.h"
#include "userreport/wizard/parameterlist.h"

#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace userreport {

ParameterListView ParameterListView::create(QWidget *parent)
{
    ParameterListView v;
    auto *layout = new QVBoxLayout(parent);
    v.list = new QListWidget(parent);
    v.name = new QLabel(parent);
    v.name->setStyleSheet(QStringLiteral("font-weight: bold; background: white"));
    v.description = new QLabel(parent);
    v.description->setWordWrap(true);
    layout->addWidget(v.list, 1);
    layout->addWidget(v.name);
    layout->addWidget(v.description);
    return v;
}

void ParameterListView::show(const TRepQuery &query, int highlight) const
{
    // Only the count is compared, so a renamed parameter goes unnoticed with a negative highlight;
    // callers pass its row instead.
    if (highlight >= 0 || list->count() != query.Parameters.count()) {
        // Clearing and filling change the current row. A handler of that signal which calls show
        // again, as the condition step has, would otherwise re-enter here with the list half
        // filled.
        const QSignalBlocker block(list);
        list->clear();
        const QIcon icon = list->style()->standardIcon(QStyle::SP_FileIcon);
        for (int i = 0; i < query.Parameters.count(); ++i)
            list->addItem(new QListWidgetItem(icon, query.Parameters[i]->Name));
        // std::clamp needs its lower bound not to exceed the upper one, which an empty list would
        // break with 0 and -1. With three rows, a highlight of -1 selects row 0 and 5 selects row
        // 2.
        if (list->count() > 0)
            list->setCurrentRow(std::clamp(highlight, 0, list->count() - 1));
    }
    const int row = list->currentRow();
    // With no valid row the pointer stays null and both labels are emptied.
    const TRepParameter *p = row >= 0 && row < query.Parameters.count() ? query.Parameters[row] : nullptr;
    name->setText(p ? ParameterList::caption(*p) : QString());
    description->setText(p ? p->Description : QString());
}

namespace {

// Runs the change and reports whether it went through. Only platform::Exception is turned into a
// message; other exceptions pass on to the caller.
template<typename Change>
bool changeOrSay(Change change)
{
    try {
        change();
    } catch (const platform::Exception &e) {
        platform::MessageBox(
            e.message(), QStringLiteral("系统信息"), platform::MB_ICONINFORMATION | platform::MB_OK);
        return false;
    }
    return true;
}

} // namespace

bool addParameterOrSay(TRepQuery &query, const QString &name, const QString &dataType, const QString &description)
{
    return changeOrSay([&] { ParameterList(query).AddParameter(name, dataType, description); });
}

bool editParameterOrSay(
    TRepQuery &query, int i, const QString &name, const QString &dataType, const QString &description)
{
    return changeOrSay([&] { ParameterList(query).EditParameter(i, name, dataType, description); });
}

} // namespace userreport
