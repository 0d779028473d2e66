# PNG::PNG for the Windows build: libpng compiled from Debian's source package, which
# scripts/setup.sh unpacks (Debian has zlib for MinGW but no MinGW libpng). The same library as
# the Linux build's, so both renderers read and write PNG files with the same code and messages.
set(VORLANE_LIBPNG_SOURCE /usr/local/src/libpng1.6 CACHE PATH "libpng's unpacked source")
if(NOT EXISTS ${VORLANE_LIBPNG_SOURCE}/png.c)
  message(FATAL_ERROR "no libpng source in ${VORLANE_LIBPNG_SOURCE}: run scripts/setup.sh")
endif()
find_package(ZLIB REQUIRED)

# libpng's default configuration, as its own build writes it without options.
configure_file(${VORLANE_LIBPNG_SOURCE}/scripts/pnglibconf.h.prebuilt
               ${CMAKE_BINARY_DIR}/libpng/pnglibconf.h COPYONLY)
set(libpng_sources png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
                   pngtrans pngwio pngwrite pngwtran pngwutil)
list(TRANSFORM libpng_sources PREPEND ${VORLANE_LIBPNG_SOURCE}/)
list(TRANSFORM libpng_sources APPEND .c)
add_library(png_static STATIC ${libpng_sources})
target_include_directories(png_static SYSTEM PUBLIC ${VORLANE_LIBPNG_SOURCE}
                                                    ${CMAKE_BINARY_DIR}/libpng)
target_compile_options(png_static PRIVATE -w)  # not our code
target_link_libraries(png_static PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS png_static)
