#pragma once

// Dotted references in report formulas (Form.Component.Field): a field of a
// dataset that lives on one of the application's windows or data modules
// rather than in the report's own result. Windows and data modules are the
// top-level objects of Qt's object tree (plus roots registered here); their
// components are the objects below them, found by object name with letter
// case ignored; a dataset component is a DataSetComponent. These helpers
// only name the field; they never read a value.

#include "platform/exception.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {
class DataSet;
}

namespace userreport {

class ResultCursor;

// A dataset on a window or data module, reachable from report formulas by its object name.
class DataSetComponent : public QObject
{
    Q_OBJECT
public:
    // The dataset is borrowed; it must outlive the component.
    DataSetComponent(platform::DataSet &dataSet, const QString &name, QObject *owner);
    platform::DataSet &dataSet() const { return m_dataSet; }

private:
    platform::DataSet &m_dataSet;
};

// A root that is not a window (a data module) joins the global search for its lifetime.
void RegisterGlobalComponent(QObject *root);
void UnregisterGlobalComponent(QObject *root);

// The window or data module of that name; null when none.
QObject *FindGlobalComponent(const QString &name);
// The component of that name below the owner; null when none (or no owner).
QObject *FindComponent(const QObject *owner, const QString &name);

// A look-up that failed with an error: "Missing " + path.
class EMissingComponent : public platform::Exception
{
public:
    using Exception::Exception;
};

// The component a path names: no dot, among the owner's components (among
// every window's and data module's when there is no owner); "A.B" the
// component B of global A; "A.B.C" the component C of A's component B.
// Null when a part is not found; an error raises EMissingComponent.
QObject *FindComponentPath(const QObject *owner, const QString &path);

// The name as given when the component is a dataset with a field of that
// name (letter case ignored); empty otherwise, and for null.
QString FieldNameIfPresent(const QObject *component, const QString &fieldName);
// The same on the report's own result.
QString FieldNameIfPresent(const ResultCursor *result, const QString &fieldName);
// The dataset's field names; an error ends the list where it got to.
void SafeGetFieldNames(const platform::DataSet &dataSet, QStringList &names);

// What a reference denotes: the dataset (or the report's own result when the
// reference has no dot) and the field name as written, unquoted; an empty
// name when there is no such field.
struct ResolvedField
{
    const DataSetComponent *component = nullptr;
    const ResultCursor *result = nullptr;
    QString fieldName;
};
ResolvedField ResolveField(const QString &reference, const ResultCursor *result);
QString ResolveFieldReference(const QString &reference, const ResultCursor *result);

} // namespace userreport
