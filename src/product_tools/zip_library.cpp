// The zip library (and its compression and crypto libraries) loads when a tool first opens a
// package, not at every start: see platform/desktop/system/lazy_library.hpp.
#include <zip.h>

#include "platform/desktop/system/lazy_library.hpp"

namespace {
// Unused in the library probe, which links the library instead.
[[maybe_unused]] constexpr const char* kZip = "libzip.so.4";
}

PACKDECK_LAZY_FUNCTION(kZip, zip_t*, zip_open, (const char* path, int flags, int* error), (path, flags, error))
PACKDECK_LAZY_FUNCTION(kZip, void, zip_discard, (zip_t * z), (z))
PACKDECK_LAZY_FUNCTION(kZip, void, zip_error_init_with_code, (zip_error_t * e, int code), (e, code))
PACKDECK_LAZY_FUNCTION(kZip, const char*, zip_error_strerror, (zip_error_t * e), (e))
PACKDECK_LAZY_FUNCTION(kZip, void, zip_error_fini, (zip_error_t * e), (e))
PACKDECK_LAZY_FUNCTION(kZip, zip_int64_t, zip_get_num_entries, (zip_t * z, zip_flags_t flags), (z, flags))
PACKDECK_LAZY_FUNCTION(kZip, const char*, zip_get_name, (zip_t * z, zip_uint64_t index, zip_flags_t flags),
                       (z, index, flags))
PACKDECK_LAZY_FUNCTION(kZip, void, zip_stat_init, (zip_stat_t * st), (st))
PACKDECK_LAZY_FUNCTION(kZip, int, zip_stat, (zip_t * z, const char* name, zip_flags_t flags, zip_stat_t* st),
                       (z, name, flags, st))
PACKDECK_LAZY_FUNCTION(kZip, zip_file_t*, zip_fopen, (zip_t * z, const char* name, zip_flags_t flags), (z, name, flags))
PACKDECK_LAZY_FUNCTION(kZip, zip_file_t*, zip_fopen_index, (zip_t * z, zip_uint64_t index, zip_flags_t flags),
                       (z, index, flags))
PACKDECK_LAZY_FUNCTION(kZip, zip_int64_t, zip_fread, (zip_file_t * f, void* buf, zip_uint64_t n), (f, buf, n))
PACKDECK_LAZY_FUNCTION(kZip, int, zip_fclose, (zip_file_t * f), (f))
PACKDECK_LAZY_FUNCTION(kZip, zip_source_t*, zip_source_buffer, (zip_t * z, const void* data, zip_uint64_t n, int freep),
                       (z, data, n, freep))
PACKDECK_LAZY_FUNCTION(kZip, zip_int64_t, zip_file_add,
                       (zip_t * z, const char* name, zip_source_t* source, zip_flags_t flags), (z, name, source, flags))
PACKDECK_LAZY_FUNCTION(kZip, void, zip_source_free, (zip_source_t * source), (source))
PACKDECK_LAZY_FUNCTION(kZip, zip_source_t*, zip_source_buffer_create,
                       (const void* data, zip_uint64_t n, int freep, zip_error_t* error), (data, n, freep, error))
PACKDECK_LAZY_FUNCTION(kZip, zip_t*, zip_open_from_source, (zip_source_t * source, int flags, zip_error_t* error),
                       (source, flags, error))
PACKDECK_LAZY_FUNCTION(kZip, void, zip_error_init, (zip_error_t * e), (e))
PACKDECK_LAZY_FUNCTION(kZip, int, zip_close, (zip_t * z), (z))
PACKDECK_LAZY_FUNCTION(kZip, const char*, zip_strerror, (zip_t * z), (z))
