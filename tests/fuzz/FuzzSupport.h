#pragma once

// Shared pieces of the fuzz targets: each target is one program with LLVMFuzzerTestOneInput,
// run by libFuzzer over its seed corpus in tests/fuzz/corpus/<target>.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Drops the console lines the code under test prints, so that output does not slow a run.
void silenceConsole();

// The device directory of the process: the scratch folder, so that what a target reads and
// writes there stays out of the user's.
void useScratchDeviceDirectory();

// A fresh folder of this process under the system's temporary folder, made once.
const std::filesystem::path& scratchFolder();

// Replaces `file` with exactly these bytes.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace corvane::fuzz
