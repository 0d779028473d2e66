// A file that could not be read or written: the run failed, not the command line (status 1).
#pragma once

#include <stdexcept>

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
