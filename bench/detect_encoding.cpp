// Detects the encoding of each book given, ROUNDS times over, as opening a book does: for
// timing detection alone against another build, in turns (bench/interleaved.py).
//   detect_encoding ROUNDS FILE...      prints each book's encoding once
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "reader/encoding.h"
#include "reader/os_file.h"

int main(int argc, char** argv) {
  using namespace sablorin;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS FILE...\n", argv[0]);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<int> handles;
  for (int i = 2; i < argc; ++i) {
    const os::OpenResult opened = os::OpenForReading(argv[i]);
    if (opened.handle < 0) return 2;
    handles.push_back(opened.handle);
  }
  std::vector<TextEncoding> found(handles.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < handles.size(); ++i) found[i] = DetectFileEncoding(handles[i]);
  }
  for (size_t i = 0; i < handles.size(); ++i) {
    const std::string_view name = EncodingName(found[i]);
    std::printf("%.*s\t%s\n", static_cast<int>(name.size()), name.data(), argv[i + 2]);
    os::Close(handles[i]);
  }
  return 0;
}
