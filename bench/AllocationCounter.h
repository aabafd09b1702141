#pragma once
// Counts every heap allocation of the measuring thread by who asked for it:
// code of the benchmark program (the engine, which must allocate nothing in
// a frame) or a shared library (the OpenGL driver, whose software rasteriser
// allocates inside the immediate-mode drawing calls, or Xlib). Other threads
// are not counted. The measuring thread sets t_frameThread.
//
// The header replaces the global allocation functions, so exactly one source
// file of a benchmark program includes it.
#include <cstdlib>
#include <new>

extern "C" char __executable_start;
extern "C" char etext;

namespace {
long g_allocations = 0;         // asked for by the program's code
long g_libraryAllocations = 0;  // asked for by a shared library
thread_local bool t_frameThread = false;
thread_local bool t_inNew = false;  // malloc called by our operator new

inline void CountAllocation(const void* caller) {
  if (!t_frameThread) return;
  const char* at = static_cast<const char*>(caller);
  if (at >= &__executable_start && at < &etext)
    ++g_allocations;
  else
    ++g_libraryAllocations;
}

inline void* CountedNew(std::size_t size, const void* caller) {
  CountAllocation(caller);
  t_inNew = true;
  void* p = std::malloc(size ? size : 1);
  t_inNew = false;
  return p;
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedNew(size, __builtin_return_address(0))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedNew(size, __builtin_return_address(0))) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedNew(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedNew(size, __builtin_return_address(0));
}
// Kept out of line, so that the compiler does not pair an inlined free with
// the operator new of the call site.
__attribute__((noinline)) void operator delete(void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

// The C library's allocator as well (the memory manager takes its blocks
// there); the sanitizer builds keep their own allocator, so only the C++
// allocations are counted there.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* malloc(size_t size) {
  if (!t_inNew) CountAllocation(__builtin_return_address(0));
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  CountAllocation(__builtin_return_address(0));
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  CountAllocation(__builtin_return_address(0));
  return __libc_realloc(p, size);
}
}
constexpr bool kCountsMalloc = true;
#else
constexpr bool kCountsMalloc = false;
#endif
