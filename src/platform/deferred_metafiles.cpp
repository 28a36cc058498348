// The metafile libraries: libwmf (with X11 and its picture libraries) and
// libemf2svg are needed only by templates that hold WMF or EMF pictures.
// Kept apart from every file that sees the ODBC headers (BOOL, min, max).
#include "platform/library_on_demand.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace {
constinit LibraryOnDemand wmf("libwmf-0.2.so.7");
constinit LibraryOnDemand wmfLite("libwmflite-0.2.so.7");
constinit LibraryOnDemand emf("libemf2svg.so.1");
} // namespace

FSC_FORWARD_ON_DEMAND(wmf, wmf_error_t, wmf_api_create,
                      (wmfAPI * *api, unsigned long flags, wmfAPI_Options *options),
                      (api, flags, options))
FSC_FORWARD_ON_DEMAND(wmf, wmf_error_t, wmf_api_destroy, (wmfAPI * api), (api))
FSC_FORWARD_ON_DEMAND(wmf, wmfStream *, wmf_stream_create, (wmfAPI * api, FILE *file), (api, file))
FSC_FORWARD_ON_DEMAND(wmf, void, wmf_stream_destroy,
                      (wmfAPI * api, wmfStream *stream, char **buffer, unsigned long *length),
                      (api, stream, buffer, length))
// Handed to libwmf as the SVG device's entry point, so it is called back from there.
FSC_FORWARD_ON_DEMAND(wmf, void, wmf_svg_function, (wmfAPI * api), (api))
FSC_FORWARD_ON_DEMAND(wmfLite, wmf_error_t, wmf_display_size,
                      (wmfAPI * api, unsigned int *width, unsigned int *height, double resX,
                       double resY),
                      (api, width, height, resX, resY))
FSC_FORWARD_ON_DEMAND(wmfLite, wmf_error_t, wmf_mem_open,
                      (wmfAPI * api, unsigned char *memory, long length), (api, memory, length))
FSC_FORWARD_ON_DEMAND(wmfLite, wmf_error_t, wmf_play,
                      (wmfAPI * api, unsigned long flags, wmfD_Rect *bounds), (api, flags, bounds))
FSC_FORWARD_ON_DEMAND(wmfLite, wmf_error_t, wmf_scan,
                      (wmfAPI * api, unsigned long flags, wmfD_Rect *bounds), (api, flags, bounds))
FSC_FORWARD_ON_DEMAND(emf, int, emf2svg,
                      (char *contents, size_t length, char **out, size_t *outLength,
                       generatorOptions *options),
                      (contents, length, out, outLength, options))
