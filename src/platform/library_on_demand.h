#pragma once

#include <mutex>
#include <optional>
#include <string>

// A shared library that the program opens the first time one of its functions
// is called instead of when it starts. Most runs never print, read a workbook,
// reach MariaDB or draw a metafile, and loading those libraries with all they
// pull in (TLS, Kerberos, X11, ...) costs more than exporting a small report.
// The functions are defined by FSC_FORWARD_ON_DEMAND in the deferred_*.cpp
// files, which the build links in place of the libraries themselves.
class LibraryOnDemand
{
public:
    explicit constexpr LibraryOnDemand(const char *soname) : m_soname(soname) {}
    LibraryOnDemand(const LibraryOnDemand &) = delete;
    LibraryOnDemand &operator=(const LibraryOnDemand &) = delete;

    // The library's function of that name; throws FscError naming the library
    // when it or the function cannot be found.
    template <typename Function> Function function(const char *name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    // Opens the library ahead of its first call, for a thread that can do
    // the loading while the caller's thread works; a failure is kept for that call.
    void Open();

private:
    void *symbol(const char *name);

    const char *m_soname;
    std::once_flag m_opened;
    void *m_handle = nullptr;
    // Optional because clang cannot constant-initialise libstdc++'s empty
    // string, and these objects must be ready before any static constructor
    // of another file calls through them.
    std::optional<std::string> m_openError;
};

// Defines the C function NAME with the library's own signature, which the
// compiler checks against the declaration in the library's header, and hands
// each call to the library's definition, looked up on the first call.
#define FSC_FORWARD_ON_DEMAND(library, result, name, parameters, arguments)                        \
    extern "C" result name parameters                                                              \
    {                                                                                              \
        static const auto forwarded = (library).function<decltype(&name)>(#name);                  \
        return forwarded arguments;                                                                \
    }
