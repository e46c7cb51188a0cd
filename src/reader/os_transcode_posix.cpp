#include <iconv.h>

#include <cerrno>

#include "reader/os_transcode.h"

namespace sablorin::os {

std::optional<std::string> Transcode(std::string_view bytes, const char* from, const char* to) {
  const iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  size_t done = 0;
  bool ok = true;
  for (;;) {
    char* out_at = out.data() + done;
    size_t out_left = out.size() - done;
    const size_t result = ::iconv(converter, in_left ? &in : nullptr, &in_left, &out_at, &out_left);
    done = out.size() - out_left;
    if (result != static_cast<size_t>(-1)) {
      if (in_left == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    ok = false;  // an invalid or incomplete sequence
    break;
  }
  ::iconv_close(converter);
  if (!ok) return std::nullopt;
  out.resize(done);
  return out;
}

}  // namespace sablorin::os
