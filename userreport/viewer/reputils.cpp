/*
 * Resolves dotted references against Qt's object tree. ResolveField splits a reference, and the
 * number of dots decides how many names are walked from a global root down to a DataSetComponent,
 * whose field names are then searched. Global roots are the top-level widgets followed by the
 * registered objects, gathered anew for each search. Names match without regard to letter case,
 * and a part that is not found gives null or an empty name rather than an error.
 */
#include "userreport/viewer/reputils.h"

#include "platform/db/dataset.h"
#include "userreport/engine/resultcursor.h"
#include "userreport/formula/datadictionary.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace userreport {

namespace {

// The last part of a reference holds at most this many characters.
constexpr int MaxPartLength = 255;

// A QPointer turns null when its object is destroyed, so a root that was not unregistered does not
// dangle; globalRoots skips the null entries.
QList<QPointer<QObject>> &registeredRoots()
{
    static QList<QPointer<QObject>> roots;
    return roots;
}

// The windows first, then the data modules registered here.
QList<QObject *> globalRoots()
{
    QList<QObject *> roots;
    // topLevelWidgets needs a QApplication; in a program without one only the registered roots are
    // searched.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            roots << w;
    for (const QPointer<QObject> &root : registeredRoots())
        if (root)
            roots << root.data();
    return roots;
}

bool sameName(const QObject *o, const QString &name)
{
    // Objects without a name have an empty objectName, so without the first test an empty part
    // would match one of them.
    return !name.isEmpty() && o->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// Splits at every "."; a double quote makes the rest of the text, dots and
// all, the last part. Returns the parts and counts the dots.
QStringList splitReference(const QString &reference, int &dots)
{
    QStringList parts;
    dots = 0;
    int cut = 0;
    for (int i = 0; i < reference.size(); ++i) {
        // Form1.Query1."a.b" gives the parts Form1, Query1 and "a.b" with its quotes, and 2 dots:
        // the dot inside the quotes is not counted.
        if (reference[i] == QLatin1Char('"')) {
            parts << reference.mid(i).left(MaxPartLength);
            return parts;
        }
        if (reference[i] == QLatin1Char('.')) {
            parts << reference.mid(cut, i - cut);
            ++dots;
            cut = i + 1;
        }
    }
    // Nothing is added after a closing dot: "A." gives one part but one dot, which the size checks
    // in ResolveField turn down.
    if (cut < reference.size())
        parts << reference.mid(cut).left(MaxPartLength);
    return parts;
}

} // namespace

DataSetComponent::DataSetComponent(platform::DataSet &dataSet, const QString &name, QObject *owner)
    : QObject(owner)
    , m_dataSet(dataSet)
{
    setObjectName(name);
}

void RegisterGlobalComponent(QObject *root)
{
    // A root that is already listed keeps its place in the search order.
    if (root && !registeredRoots().contains(root))
        registeredRoots().append(root);
}

void UnregisterGlobalComponent(QObject *root)
{
    registeredRoots().removeAll(root);
}

QObject *FindGlobalComponent(const QString &name)
{
    // Only the roots themselves are compared, not what lies below them; the first match wins,
    // windows before registered objects.
    for (QObject *root : globalRoots())
        if (sameName(root, name))
            return root;
    return nullptr;
}

QObject *FindComponent(const QObject *owner, const QString &name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    // Nearest first: a window's own component wins over one nested deeper.
    QList<QObject *> level = owner->children();
    // Each pass covers one level of the tree, in child order. The owner itself is not compared.
    while (!level.isEmpty()) {
        QList<QObject *> next;
        for (QObject *o : level) {
            if (sameName(o, name))
                return o;
            next += o->children();
        }
        level = next;
    }
    return nullptr;
}

QObject *FindComponentPath(const QObject *owner, const QString &path)
{
    try {
        const int p = path.indexOf(QLatin1Char('.'));
        if (p < 0) {
            if (owner)
                return FindComponent(owner, path);
            // No owner: the first window or data module that has it.
            for (QObject *root : globalRoots())
                if (QObject *c = FindComponent(root, path))
                    return c;
            return nullptr;
        }
        const QString first = path.left(p);
        const QString rest = path.mid(p + 1).left(MaxPartLength);
        QObject *global = FindGlobalComponent(first);
        if (!global)
            return nullptr;
        const int q = rest.indexOf(QLatin1Char('.'));
        if (q < 0)
            return FindComponent(global, rest);
        QObject *inner = FindComponent(global, rest.left(q));
        // A further dot stays in the last name: "A.B.C.D" looks below B for a component named
        // "C.D".
        return inner ? FindComponent(inner, rest.mid(q + 1)) : nullptr;
    } catch (const std::exception &) {
        throw EMissingComponent(QStringLiteral("Missing ") + path);
    }
}

void SafeGetFieldNames(const platform::DataSet &dataSet, QStringList &names)
{
    try {
        // Names are appended one by one; the caller's list is not cleared first.
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            names << dataSet.Fields(i)->FieldName();
    } catch (const std::exception &) {
        // What was read so far stays.
    }
}

QString FieldNameIfPresent(const QObject *component, const QString &fieldName)
{
    const auto *ds = qobject_cast<const DataSetComponent *>(component);
    if (!ds)
        return QString();
    // After a read error the list is short, and a field beyond that point counts as not present.
    QStringList names;
    SafeGetFieldNames(ds->dataSet(), names);
    return names.contains(fieldName, Qt::CaseInsensitive) ? fieldName : QString();
}

QString FieldNameIfPresent(const ResultCursor *result, const QString &fieldName)
{
    if (!result)
        return QString();
    for (int c = 0; c < result->columnCount(); ++c)
        if (result->columnName(c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return fieldName;
    return QString();
}

ResolvedField ResolveField(const QString &reference, const ResultCursor *result)
{
    ResolvedField r;
    int dots = 0;
    const QStringList parts = splitReference(reference, dots);
    // Sets both members or neither: the component stays null when it lacks the field. A null
    // component is allowed and leaves the result empty.
    auto onComponent = [&r](QObject *component, const QString &field) {
        r.fieldName = FieldNameIfPresent(component, Unquote(field));
        if (!r.fieldName.isEmpty())
            r.component = qobject_cast<const DataSetComponent *>(component);
    };
    // The dots pick the case, and the size checks then turn down a reference whose last part is
    // empty.
    switch (dots) {
    case 0:
        if (result && !parts.isEmpty()) {
            r.fieldName = FieldNameIfPresent(result, Unquote(parts[0]));
            if (!r.fieldName.isEmpty())
                r.result = result;
        }
        break;
    case 1:
        // For "Query1.Amount" no window is named, so the first root with a component Query1 is
        // taken, whether or not that one has the field Amount.
        if (parts.size() == 2)
            onComponent(FindComponentPath(nullptr, parts[0]), parts[1]);
        break;
    case 2:
        if (parts.size() == 3) {
            if (QObject *form = FindGlobalComponent(parts[0]))
                onComponent(FindComponent(form, parts[1]), parts[2]);
        }
        break;
    case 3:
        // Window, owner, dataset, field: the dataset is searched only below the named owner, so
        // equal names elsewhere in the window do not matter.
        if (parts.size() == 4) {
            QObject *form = FindGlobalComponent(parts[0]);
            QObject *owner = form ? FindComponent(form, parts[1]) : nullptr;
            if (owner)
                onComponent(FindComponent(owner, parts[2]), parts[3]);
        }
        break;
    default:
        break;
    }
    return r;
}

QString ResolveFieldReference(const QString &reference, const ResultCursor *result)
{
    return ResolveField(reference, result).fieldName;
}

} // namespace userreport
