// The module's file: loading it, and what the renderer can tell of it for --version.
#pragma once

#include <string>

#include "harness/stand_in_host.h"

// The path made absolute; the path as given when it cannot be.
std::string AbsolutePath(const std::string& path);

// The line that says the file's version: the version resource's file version on Windows; a
// Linux module carries no version resource.
std::string ModuleFileVersionLine(const std::string& path);

// The module harness::Module loads by default. A failure to load it names its path once, where
// the loader's own reason would name it again.
harness::Module LoadModule();
