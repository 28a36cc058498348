/*
 * Opens the library once with dlopen and keeps either the handle or the loader's reason. Functions
 * are resolved with dlsym, and either failure becomes an FscError.
 */
#include "platform/library_on_demand.h"

#include "platform/errors.h"

#include <dlfcn.h>

void LibraryOnDemand::Open()
{
    std::call_once(m_opened, [this] {
        // RTLD_NOW resolves all of the library's references at open time, so a missing dependency
        // fails here rather than in the middle of a call.
        m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        // The loader's reason starts with the library's name.
        const char *reason = m_handle ? nullptr : dlerror();
        m_openError = reason ? reason : m_soname;
    });
}

void *LibraryOnDemand::symbol(const char *name)
{
    Open();
    if (!m_handle)
        throw FscError(
            QStringLiteral("Cannot load %1").arg(QString::fromLocal8Bit(m_openError->c_str())));
    dlerror();
    if (void *address = dlsym(m_handle, name))
        return address;
    throw FscError(
        QStringLiteral("%1 has no function %2").arg(QLatin1String(m_soname), QLatin1String(name)));
}
