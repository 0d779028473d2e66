// What every way of writing an output file shares, whatever the platform: the writer run on an
// open stream, then the stream flushed and closed, the first failure kept.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Runs `write` on `file`, flushes it and, when `close`, closes it. Returns the first failure's
// reason, or an empty text.
std::string WriteToStream(FILE* file, bool close, const std::function<std::string(FILE*)>& write);

// Writes into a stream that is not ours to replace: standard output, a device, a pipe. Throws
// FileError naming `shown`.
void WriteStraight(const std::string& shown, FILE* file, bool close,
                   const std::function<std::string(FILE*)>& write);

// The platform's part of WriteOutputFile: a path that is not "-".
void WriteNamedOutputFile(const std::string& path, const std::function<std::string(FILE*)>& write);
