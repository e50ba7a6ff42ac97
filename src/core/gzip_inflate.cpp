#include "gzip_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace velloria {

namespace {

// zlib's stream state, ended whatever way the decompression leaves.
class Inflater {
public:
  Inflater() {
    // 15 + 16: the largest window, gzip wrapper only (header and trailer
    // are read and checked by zlib)
    const int status = inflateInit2(&stream_, 15 + 16);
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    ready_ = status == Z_OK;
  }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

private:
  z_stream stream_{};
  bool ready_ = false;
};

GzipContent failed(GzipStatus status, std::string detail) {
  GzipContent content;
  content.status = status;
  content.detail = std::move(detail);
  return content;
}

}  // namespace

bool looks_like_gzip(const unsigned char* data, std::size_t size) {
  return size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

GzipContent inflate_gzip(const unsigned char* data, std::size_t size) {
  Inflater inflater;
  if (!inflater.ready()) return failed(GzipStatus::damaged, "zlib could not start");
  z_stream& stream = inflater.stream();
  GzipContent content;
  // a first guess at the size: text compresses about four times
  content.bytes.reserve(std::min<std::size_t>(size, std::size_t{1} << 26) * 4);
  const std::size_t chunk = std::size_t{1} << 20;
  const std::size_t most_per_call = std::numeric_limits<uInt>::max();
  std::size_t consumed = 0;  // bytes of `data` that zlib has taken
  std::size_t produced = 0;  // bytes of `content.bytes` filled
  for (;;) {
    if (content.bytes.size() - produced < chunk) content.bytes.resize(produced + chunk);
    const std::size_t input_left = size - consumed;
    stream.next_in = const_cast<unsigned char*>(data + consumed);
    stream.avail_in = static_cast<uInt>(std::min(input_left, most_per_call));
    stream.next_out = content.bytes.data() + produced;
    stream.avail_out = static_cast<uInt>(content.bytes.size() - produced);
    const uInt avail_in = stream.avail_in;
    const uInt avail_out = stream.avail_out;
    const int status = inflate(&stream, Z_NO_FLUSH);
    consumed += avail_in - stream.avail_in;
    produced += avail_out - stream.avail_out;
    if (status == Z_STREAM_END) {
      // a member ends: another may follow, or zero padding, or nothing
      const unsigned char* rest = data + consumed;
      const std::size_t rest_size = size - consumed;
      if (rest_size == 0 || std::all_of(rest, rest + rest_size,
                                        [](unsigned char b) { return b == 0; })) {
        break;
      }
      if (!looks_like_gzip(rest, rest_size)) {
        return failed(GzipStatus::damaged, "it holds data after its end");
      }
      if (inflateReset(&stream) != Z_OK) {
        return failed(GzipStatus::damaged, "zlib could not go on");
      }
      continue;
    }
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
      return failed(GzipStatus::damaged, stream.msg != nullptr ? stream.msg : "bad data");
    }
    // Z_OK or Z_BUF_ERROR: zlib wants more input or more room
    const bool stuck = stream.avail_in == 0 && consumed == size && stream.avail_out != 0;
    if (stuck) return failed(GzipStatus::truncated, "it ends inside its compressed data");
  }
  content.bytes.resize(produced);
  content.bytes.shrink_to_fit();
  return content;
}

}  // namespace velloria
