// Large buffers are written once, right after they are allocated, and on
// Linux most of the time of writing a fresh buffer of many megabytes goes
// to the kernel's page faults, one per 4 KB page.  Asking for transparent
// huge pages makes it one fault per 2 MB and the first writing of a kappa
// matrix or of the link search's index several times faster.  The advice
// changes no contents and is ignored where the system does not offer it.
#ifndef VELLORIA_CORE_PAGE_ADVICE_H
#define VELLORIA_CORE_PAGE_ADVICE_H

#include <cstddef>
#include <cstdlib>
#include <new>

namespace velloria {

// Advises huge pages for the whole 2 MB pages inside [data, data + bytes),
// for buffers of at least a few megabytes not yet written; does nothing
// elsewhere or when the advice is refused.
void advise_huge_pages(void* data, std::size_t bytes);

// Memory for a buffer of `bytes`: a large one starts on a 2 MB boundary
// and is advised huge pages.  Released with std::free.
void* allocate_large(std::size_t bytes);

// An allocator for std::vector that takes its memory from allocate_large(),
// for the large arrays that a computation fills right after making them.
template <typename T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = allocate_large(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }

  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
  template <typename U>
  bool operator!=(const LargeAllocator<U>&) const noexcept { return false; }
};

}  // namespace velloria

#endif
