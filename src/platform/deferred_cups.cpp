// The CUPS functions the print path calls; libcups brings TLS, Kerberos and
// Avahi with it, which only printing needs.
#include "platform/deferred_libraries.h"
#include "platform/library_on_demand.h"

#include <cups/cups.h>
#include <cups/ppd.h>

// PPD options are still the only way to read some queues' trays and duplex modes.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {
// constinit makes the compiler require initialisation at compile time, so the object exists before
// any dynamic initialiser in another file calls a forward. Every forward below and OpenCupsLibrary
// name this one object.
constinit LibraryOnDemand cups("libcups.so.2");
}

// Gives callers outside this file access to Open on the shared object, which the anonymous
// namespace otherwise hides.
void OpenCupsLibrary()
{
    cups.Open();
}

// Each line gives the library object, the return type, the CUPS function's name, its parameters as
// declared in cups.h or ppd.h, and the same names as the arguments passed on, so the two lists
// must stay in step. cupsGetDests2 pairs with cupsFreeDests, cupsCopyDestInfo with
// cupsFreeDestInfo, cupsAddOption with cupsFreeOptions, and ppdOpenFile with ppdClose, so a new
// allocating call needs its release forwarded too.
FSC_FORWARD_ON_DEMAND(cups, int, cupsAddOption,
                      (const char *name, const char *value, int count, cups_option_t **options),
                      (name, value, count, options))
FSC_FORWARD_ON_DEMAND(cups, cups_dinfo_t *, cupsCopyDestInfo, (http_t * http, cups_dest_t *dest),
                      (http, dest))
FSC_FORWARD_ON_DEMAND(cups, ipp_attribute_t *, cupsFindDestSupported,
                      (http_t * http, cups_dest_t *dest, cups_dinfo_t *info, const char *option),
                      (http, dest, info, option))
FSC_FORWARD_ON_DEMAND(cups, void, cupsFreeDestInfo, (cups_dinfo_t * info), (info))
FSC_FORWARD_ON_DEMAND(cups, void, cupsFreeDests, (int count, cups_dest_t *dests), (count, dests))
FSC_FORWARD_ON_DEMAND(cups, void, cupsFreeOptions, (int count, cups_option_t *options),
                      (count, options))
FSC_FORWARD_ON_DEMAND(cups, cups_dest_t *, cupsGetDest,
                      (const char *name, const char *instance, int count, cups_dest_t *dests),
                      (name, instance, count, dests))
FSC_FORWARD_ON_DEMAND(cups, int, cupsGetDestMediaByIndex,
                      (http_t * http, cups_dest_t *dest, cups_dinfo_t *info, int index,
                       unsigned flags, cups_size_t *size),
                      (http, dest, info, index, flags, size))
FSC_FORWARD_ON_DEMAND(cups, int, cupsGetDestMediaCount,
                      (http_t * http, cups_dest_t *dest, cups_dinfo_t *info, unsigned flags),
                      (http, dest, info, flags))
FSC_FORWARD_ON_DEMAND(cups, int, cupsGetDestMediaDefault,
                      (http_t * http, cups_dest_t *dest, cups_dinfo_t *info, unsigned flags,
                       cups_size_t *size),
                      (http, dest, info, flags, size))
FSC_FORWARD_ON_DEMAND(cups, int, cupsGetDests2, (http_t * http, cups_dest_t **dests), (http, dests))
FSC_FORWARD_ON_DEMAND(cups, const char *, cupsGetPPD2, (http_t * http, const char *name),
                      (http, name))
FSC_FORWARD_ON_DEMAND(cups, const char *, cupsLastErrorString, (void), ())
FSC_FORWARD_ON_DEMAND(cups, int, cupsPrintFile2,
                      (http_t * http, const char *name, const char *fileName, const char *title,
                       int count, cups_option_t *options),
                      (http, name, fileName, title, count, options))
FSC_FORWARD_ON_DEMAND(cups, int, ippGetCount, (ipp_attribute_t * attribute), (attribute))
FSC_FORWARD_ON_DEMAND(cups, const char *, ippGetString,
                      (ipp_attribute_t * attribute, int element, const char **language),
                      (attribute, element, language))
FSC_FORWARD_ON_DEMAND(cups, void, ppdClose, (ppd_file_t * ppd), (ppd))
FSC_FORWARD_ON_DEMAND(cups, ppd_attr_t *, ppdFindAttr,
                      (ppd_file_t * ppd, const char *name, const char *selector),
                      (ppd, name, selector))
FSC_FORWARD_ON_DEMAND(cups, ppd_choice_t *, ppdFindChoice,
                      (ppd_option_t * option, const char *name), (option, name))
FSC_FORWARD_ON_DEMAND(cups, ppd_option_t *, ppdFindOption, (ppd_file_t * ppd, const char *keyword),
                      (ppd, keyword))
FSC_FORWARD_ON_DEMAND(cups, void, ppdMarkDefaults, (ppd_file_t * ppd), (ppd))
FSC_FORWARD_ON_DEMAND(cups, ppd_file_t *, ppdOpenFile, (const char *fileName), (fileName))
