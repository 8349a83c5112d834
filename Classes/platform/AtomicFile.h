#pragma once
// Replacing a whole file so that a crash or a power cut at any moment leaves either the old or
// the new complete file, never a torn one.
#include <string>

// Writes `data` to a temporary file in the same directory, flushes it to the disk, renames it
// over `path` and flushes the directory entry. Returns false (leaving `path` as it was) when any
// step fails.
bool gWriteFileAtomically(const std::string& path, const std::string& data);
