// What the numbered text files (TextFiles.cpp) need of the system: one plain
// file open for output, written a line at a time. Each system has its own
// (platform/linux/OutputFile.cpp, platform/windows/OutputFile.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace platform::output_file {

using Handle = std::intptr_t;
inline constexpr Handle kNoFile = -1;

// Opens the file at the path and empties it, if it is a plain file: a link
// there is not followed, and a FIFO, a device or a directory is refused at
// once. kNoFile when it cannot be had.
Handle OpenEmpty(const std::string& path);
// The UTF-8 text in the character set the user's files are written in.
std::string Encode(const std::string& utf8);
// Writes the bytes at the offset with one write, without waiting for the
// device; how many went in, -1 when none did.
int64_t WriteAt(Handle file, const std::string& bytes, int64_t offset);
// Cuts the file back to its first `size` bytes.
void CutTo(Handle file, int64_t size);
// Whether a name still leads to the file (its directory may have been deleted).
bool StillNamed(Handle file);
// Syncs the file to the device once, then closes it.
void SyncAndClose(Handle file);

}  // namespace platform::output_file
