// What the renderer can tell of the module's file for --version.
#pragma once

#include <string>

// The path made absolute; the path as given when it cannot be.
std::string AbsolutePath(const std::string& path);

// The line that says the file's version: the version resource's file version on Windows; a
// Linux module carries no version resource.
std::string ModuleFileVersionLine(const std::string& path);
