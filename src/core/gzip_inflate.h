// Decompressing whole gzip files in memory, with their integrity checked.
//
// A gzip file read through a stream that stops at the end of its input
// (as R's gzfile() does) gives back whatever was decompressed before the
// end: a download cut short reads as a shorter, plausible file.  Here every
// member's deflate stream must reach its end and match the CRC-32 and
// length in its trailer, so a file cut short or damaged is told apart from
// a whole one.  Nothing here knows about R.
#ifndef VELLORIA_CORE_GZIP_INFLATE_H
#define VELLORIA_CORE_GZIP_INFLATE_H

#include <cstddef>
#include <string>
#include <vector>

namespace velloria {

enum class GzipStatus {
  whole,      // every member complete and checked
  truncated,  // the data end inside a member
  damaged     // bad header, bad deflate data, a check that fails, or data
              // after the last member that start no new member
};

struct GzipContent {
  GzipStatus status = GzipStatus::whole;
  std::vector<unsigned char> bytes;  // the decompressed data (when whole)
  std::string detail;                // what is wrong (when not whole)
};

// Whether `data` starts as a gzip file does (its two magic bytes).
bool looks_like_gzip(const unsigned char* data, std::size_t size);

// The decompressed content of the gzip data `data[0, size)`: one member or
// several one after another (as `cat a.gz b.gz` makes them), read as one.
// Zero bytes after the last member (padding left by some tools) are
// ignored.  Throws std::bad_alloc when memory runs out.
GzipContent inflate_gzip(const unsigned char* data, std::size_t size);

}  // namespace velloria

#endif
