#include "page_advice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velloria {

namespace {

constexpr std::size_t kHugePage = std::size_t{1} << 21;

}  // namespace

void advise_huge_pages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Smaller buffers gain little and may share pages with other data.
  if (data == nullptr || bytes < 2 * kHugePage) return;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  const std::uintptr_t last = (begin + bytes) & ~std::uintptr_t{kHugePage - 1};
  if (last <= first) return;
  // Only the range inside the buffer is advised; a refusal (no huge pages
  // configured) leaves ordinary pages, which is what the buffer had anyway.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void* allocate_large(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= 2 * kHugePage) {
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, bytes) != 0) return nullptr;
    advise_huge_pages(p, bytes);
    return p;
  }
#endif
  return std::malloc(bytes);
}

}  // namespace velloria
