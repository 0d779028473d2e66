// Writing a finished file where people expect it: an existing file is replaced whole and keeps
// its permissions, a symbolic link is written through to its target, "-" is standard output,
// and a device or pipe is written straight into. A regular file is written to a temporary file
// beside its target and renamed into place when complete, so that a failure or a signal leaves
// neither a partial file nor the temporary one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Opens the output for `path`, runs `write` on it (which returns an empty text or what went
// wrong) and puts the result in place. Throws FileError naming `path` and the reason.
void WriteOutputFile(const std::string& path, const std::function<std::string(FILE*)>& write);

// Writes `bytes` as the whole file `path`, as WriteOutputFile does.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Puts standard output in binary mode where the platform has a text mode (Windows), so that
// bytes reach it unchanged.
void MakeStandardOutputBinary();

// Whether standard output is a terminal, where a PNG would show as garbage.
bool StandardOutputIsTerminal();
