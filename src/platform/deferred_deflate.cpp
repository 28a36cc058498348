// libdeflate compresses the PDF export's streams.
#include "platform/library_on_demand.h"

#include <libdeflate.h>

namespace {
// One object serves all four forwarders below, so whichever of them is called first opens the
// library for the others.
constinit LibraryOnDemand deflate("libdeflate.so.0");
}

// Each forwarder looks up its symbol on its first call and reuses the address after that. A
// missing library or symbol surfaces as FscError from that call.
FSC_FORWARD_ON_DEMAND(deflate, libdeflate_compressor *, libdeflate_alloc_compressor, (int level),
                      (level))
FSC_FORWARD_ON_DEMAND(deflate, void, libdeflate_free_compressor,
                      (libdeflate_compressor * compressor), (compressor))
FSC_FORWARD_ON_DEMAND(deflate, size_t, libdeflate_zlib_compress,
                      (libdeflate_compressor * compressor, const void *in, size_t inSize, void *out,
                       size_t outSize),
                      (compressor, in, inSize, out, outSize))
FSC_FORWARD_ON_DEMAND(deflate, size_t, libdeflate_zlib_compress_bound,
                      (libdeflate_compressor * compressor, size_t inSize), (compressor, inSize))
