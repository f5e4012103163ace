// Service answers as the app decrypts them: Base64 of RSA blocks. The key is made for this
// target only (its seeds are encrypted with it) and small, 512 bits, so that each run is
// cheap: what inputs can break lies around the RSA operation (strict Base64, whole blocks,
// padding, UTF-8 of the clear text), and that is the same for any key size. For the same
// reason an input is at most kMaxBlocks blocks long (the fuzzer is told so before it starts):
// a longer one only repeats the per-block and per-character paths, and would cost the fuzzer
// time on every run. The target links the
// shared decryption alone (every deliverable's decryption is this function), since each run
// also costs in proportion to the code the fuzzer watches.
#include <string>
#include <vector>

#include "CorvaneShared/ResponseDecryption.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* kTestKey =
    "MIIBOQIBAAJBANy2882vpDXgCGzWGfK5Po1ZWA7cW2++4HYyywU9br+uF9f15VW9JtyO/1lhamVfevnW"
    "sQbImFtbY9AmfvD+nsECAwEAAQJAM71Di80HvoVlFDZgYNDiA/qUtO8dFCX3sl2X0AOlqZLzjkWDBFzP"
    "g5n8RmG2vncNdL21p6tbB0gjyFfAKTTY/QIhAPUuC5U0C5Wz7034h4LJHO3/ycd/OMyxVAz2JXEiKqzT"
    "AiEA5nSCB1CJj2s4GTf1mOOzC/SVAysQG98IPO6TFWx/OZsCIGXB9oy2TRiU1X1G6PcfASLGRrjF1I0g"
    "DAJVJrUNuSiBAiA91vG1aMUg+RJ6oeuDdUZsZNs/mGSgNf8N6q8JRq31FQIgUN7xIUboSQihblCc8lSW"
    "j0XKmWe6SwtUKI0Sbjp6PW0=";

constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kMaxBlocks = 4;
// Base64 of kMaxBlocks blocks.
constexpr std::size_t kMaxAnswerBytes = (kMaxBlocks * kBlockBytes + 2) / 3 * 4;

}  // namespace

// Puts -max_len before the given flags, so that a -max_len given still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::string maxLength = "-max_len=" + std::to_string(kMaxAnswerBytes);
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + 1, maxLength.data());
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxAnswerBytes) return 0;
  (void)corvane::shared::decryptResponse(corvane::fuzz::text(data, size), kTestKey);
  return 0;
}
