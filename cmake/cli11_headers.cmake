# cli11_headers: CLI11, which is header-only, for any target. Its folder is taken alone from the
# system's headers, whose C library headers are not a cross build's (MinGW, WebAssembly).
if(NOT TARGET cli11_headers)
  find_path(CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
  file(CREATE_LINK ${CLI11_HEADERS}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
  add_library(cli11_headers INTERFACE)
  target_include_directories(cli11_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11)
endif()
