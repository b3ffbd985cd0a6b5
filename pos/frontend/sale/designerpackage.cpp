/*
 * Holds at most one designer module, pairs its load entry with its unload entry, and lets
 * m_library double as the loaded state.
 */
#include "pos/frontend/sale/designerpackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <cassert>

namespace posfront {

namespace {

constexpr const char *kLoadEntry = "LumivaneLoad";
constexpr const char *kUnloadEntry = "LumivaneUnLoad";

} // namespace

DesignerPackage::DesignerPackage() = default;

// Defined here because the header merely declares QLibrary, and unique_ptr needs the full type to
// delete it.
DesignerPackage::~DesignerPackage()
{
    unload();
}

void CallPackageProc(QLibrary &package, const char *entry)
{
    assert(package.isLoaded());
    using Proc = void (*)();
    if (auto proc = reinterpret_cast<Proc>(package.resolve(entry)))
        proc();
}

bool DesignerPackage::load(const QString &dir, const QString &name)
{
    unload();
    m_error.clear();
    // The program's directory first (its home, then where the binary lies), as the old loader searched.
    const QStringList candidates { QDir(dir).filePath(name), QDir(QCoreApplication::applicationDirPath()).filePath(name), name };
    auto library = std::make_unique<QLibrary>();
    for (const QString &candidate : candidates) {
        library->setFileName(candidate);
        if (library->load())
            break;
    }
    if (!library->isLoaded()) {
        // The reason comes from the last candidate tried, the bare name.
        m_error = library->errorString();
        return false;
    }
    m_library = std::move(library);
    CallPackageProc(*m_library, kLoadEntry);
    return true;
}

void DesignerPackage::unload()
{
    if (!m_library)
        return;
    // The entry must run while its code is still mapped. Deleting a QLibrary does not unload the
    // module, hence the explicit call.
    CallPackageProc(*m_library, kUnloadEntry);
    m_library->unload();
    m_library.reset();
}

bool DesignerPackage::loaded() const
{
    return m_library != nullptr;
}

} // namespace posfront
