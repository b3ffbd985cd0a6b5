#pragma once

#include <QString>
#include <memory>

class QLibrary;

// The outside layout designer package, loaded by name when the sale window is
// shown and unloaded when it closes. Its load entry registers the interface
// the ticket-layout function calls; its entries take and return nothing.

namespace posfront {

class DesignerPackage
{
public:
    DesignerPackage();
    ~DesignerPackage();

    // Loads the package (a shared module named name, looked for in dir first)
    // and calls its load entry. False, with the loader's reason, when it cannot be loaded.
    bool load(const QString &dir, const QString &name = QStringLiteral("Lumivane"));
    // Calls the unload entry and unloads; nothing when not loaded.
    void unload();
    bool loaded() const;
    const QString &errorString() const { return m_error; }

private:
    std::unique_ptr<QLibrary> m_library;
    QString m_error;
};

// Calls a parameterless entry of a loaded package when it has one.
void CallPackageProc(QLibrary &package, const char *entry);

} // namespace posfront
