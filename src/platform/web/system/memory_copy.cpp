// The program's copies inside its own memory are WebAssembly's block copy (memory.copy), not
// the C library's, which hands every copy of 512 bytes or more to JavaScript: a drawing copies
// its rows, hundreds a frame, each a call out of the program and back.
#include <cstddef>

#ifndef __wasm_bulk_memory__
#error "built with bulk memory (-mbulk-memory), or the copy below would call itself"
#endif

extern "C" void* memcpy(void* __restrict dest, const void* __restrict src, std::size_t n) {
    __builtin_memcpy(dest, src, n);
    return dest;
}
