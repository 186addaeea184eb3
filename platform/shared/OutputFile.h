// What the numbered text files (TextFiles.cpp) need of the system: one plain
// file open for output, held for this program alone and appended to a line
// at a time. Each system has its own (platform/services/linux/OutputFile.cpp,
// platform/services/windows/OutputFile.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace platform::output_file {

using Handle = std::intptr_t;
inline constexpr Handle kNoFile = -1;

// Opens the file at the path and empties it, if it is a plain file: a link
// there is not followed, and a FIFO, a device or a directory is refused at
// once. The file is held for this writer alone until it is closed (an
// exclusive lock on Linux, a share mode denying other writers on Windows):
// while another holds it, the open fails and the file is left as it is.
// kNoFile when it cannot be had.
Handle OpenEmpty(const std::string& path);
// The UTF-8 text in the character set the user's files are written in.
std::string Encode(const std::string& utf8);
// Writes the bytes at the file's current end with one write, without
// waiting for the device, so nothing another process appended is
// overwritten; how many went in, -1 when none did.
int64_t Append(Handle file, const std::string& bytes);
// Takes out again the last `count` bytes that Append put in.
void TakeBack(Handle file, int64_t count);
// Whether a name still leads to the file (its directory may have been deleted).
bool StillNamed(Handle file);
// Syncs the file to the device once, then closes it.
void SyncAndClose(Handle file);

}  // namespace platform::output_file
