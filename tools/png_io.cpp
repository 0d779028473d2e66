#include "tools/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/flag_values.h"
#include "tools/output_file.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Everything the libpng calls touch. libpng reports errors by longjmp to the setjmp in the
// calling function, so the functions that call libpng hold only plain data and pointers; the
// C++ objects (buffers, row pointers) belong to their callers, whose frames the jump never
// leaves.
struct PngSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
};

// The undecoded bytes still to hand to libpng.
struct ByteSource {
  const uint8_t* next;
  size_t left;
};

extern "C" void RecordPngError(png_structp png, png_const_charp text) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(session->message, sizeof session->message, "%s", text);
  png_longjmp(png, 1);
}

extern "C" void IgnorePngWarning(png_structp, png_const_charp) {}

extern "C" void ReadFromBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
  if (length > source->left) {
    png_error(png, "file ends early");
  }
  std::memcpy(data, source->next, length);
  source->next += length;
  source->left -= length;
}

// Reads the header and sets up the conversion to 8-bit RGBA. False on a libpng error.
bool ReadPngHeader(PngSession* session, ByteSource* source, png_uint_32* width,
                   png_uint_32* height) {
  if (setjmp(png_jmpbuf(session->png))) {
    return false;
  }
  png_set_read_fn(session->png, source, ReadFromBytes);
  png_set_sig_bytes(session->png, 8);
  png_read_info(session->png, session->info);
  const png_byte colorType = png_get_color_type(session->png, session->info);
  const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                        png_get_valid(session->png, session->info, PNG_INFO_tRNS) != 0;
  png_set_expand(session->png);
  png_set_strip_16(session->png);
  png_set_gray_to_rgb(session->png);
  if (!hasAlpha) {
    png_set_add_alpha(session->png, 0xff, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(session->png);
  png_read_update_info(session->png, session->info);
  *width = png_get_image_width(session->png, session->info);
  *height = png_get_image_height(session->png, session->info);
  return true;
}

bool ReadPngRows(PngSession* session, png_bytepp rows) {
  if (setjmp(png_jmpbuf(session->png))) {
    return false;
  }
  png_read_image(session->png, rows);
  png_read_end(session->png, nullptr);
  return true;
}

extern "C" void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

extern "C" void FlushNothing(png_structp) {}

// Where the encoded bytes go: a file, written as they come, or else memory.
struct PngSink {
  FILE* file;
  std::vector<uint8_t>* bytes;
};

bool WritePngRows(PngSession* session, PngSink sink, png_uint_32 width, png_uint_32 height,
                  int compressionLevel, png_bytepp rows) {
  if (setjmp(png_jmpbuf(session->png))) {
    return false;
  }
  if (sink.file != nullptr) {
    png_init_io(session->png, sink.file);
  } else {
    png_set_write_fn(session->png, sink.bytes, AppendToBytes, FlushNothing);
  }
  png_set_compression_level(session->png, compressionLevel);
  // libpng's default tries all five row filters on every row, which costs more than the fast
  // levels' compression itself; one filter (Sub) costs little and loses a few per cent.
  if (compressionLevel <= 3) {
    png_set_filter(session->png, PNG_FILTER_TYPE_BASE,
                   compressionLevel == 0 ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  }
  png_set_IHDR(session->png, session->info, width, height, 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(session->png, session->info);
  png_write_image(session->png, rows);
  png_write_end(session->png, nullptr);
  return true;
}

std::vector<png_bytep> RowPointers(uint8_t* data, int32_t width, int32_t height) {
  std::vector<png_bytep> rows(height);
  for (int32_t y = 0; y < height; ++y) {
    rows[y] = data + static_cast<size_t>(y) * width * 4;
  }
  return rows;
}

// The encoder's own failure, or an empty text.
std::string EncodePng(PngSink sink, const RgbaImage& image, int compressionLevel) {
  PngSession session;
  session.png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, RecordPngError, IgnorePngWarning);
  session.info = session.png ? png_create_info_struct(session.png) : nullptr;
  // libpng takes non-const rows but only reads them when it writes without transformations.
  std::vector<png_bytep> rows =
      RowPointers(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height);
  std::string failure;
  if (session.info == nullptr) {
    failure = "out of memory";
  } else if (!WritePngRows(&session, sink, image.width, image.height, compressionLevel,
                           rows.data())) {
    failure = session.message;
  }
  png_destroy_write_struct(&session.png, &session.info);
  return failure;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  const bool standardInput = path == "-";
#if defined(_WIN32)
  // A PNG is bytes: in text mode carriage returns would go and a byte 26 would end the file.
  if (standardInput) {
    _setmode(_fileno(stdin), _O_BINARY);
  }
#endif
  FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw FileError("cannot open " + path + " (" + std::strerror(errno) + ")");
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  if (!standardInput) {
    std::fclose(file);
  }
  if (failed) {
    throw FileError("cannot read " + (standardInput ? std::string("standard input") : path) + " (" +
                    std::strerror(error) + ")");
  }
  return bytes;
}

RgbaImage DecodePngRgba(const std::vector<uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    throw FileError(name + " is not a PNG file");
  }
  ByteSource source{bytes.data() + 8, bytes.size() - 8};
  PngSession session;
  session.png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, RecordPngError, IgnorePngWarning);
  session.info = session.png ? png_create_info_struct(session.png) : nullptr;
  struct Release {
    PngSession& session;
    ~Release() { png_destroy_read_struct(&session.png, &session.info, nullptr); }
  } release{session};
  if (session.info == nullptr) {
    throw FileError("cannot read " + name + " (out of memory)");
  }
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!ReadPngHeader(&session, &source, &width, &height)) {
    throw FileError(name + " is damaged (" + session.message + ")");
  }
  if (const std::string problem = FrameSizeProblem(width, height); !problem.empty()) {
    throw FileError(name + " is " + std::to_string(width) + "x" + std::to_string(height) +
                    ", which " + problem);
  }
  if (png_get_rowbytes(session.png, session.info) != size_t{width} * 4) {
    throw FileError(name + " did not convert to 8-bit RGBA");
  }
  RgbaImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.rgba.resize(size_t{width} * height * 4);
  std::vector<png_bytep> rows = RowPointers(image.rgba.data(), image.width, image.height);
  if (!ReadPngRows(&session, rows.data())) {
    throw FileError(name + " is damaged or truncated (" + session.message + ")");
  }
  return image;
}

void WritePngRgba(const std::string& path, const RgbaImage& image, int compressionLevel) {
  WriteOutputFile(path, [&](FILE* file) {
    return EncodePng(PngSink{file, nullptr}, image, compressionLevel);
  });
}

std::vector<uint8_t> EncodePngRgba(const RgbaImage& image, int compressionLevel) {
  std::vector<uint8_t> bytes;
  if (const std::string failure = EncodePng(PngSink{nullptr, &bytes}, image, compressionLevel);
      !failure.empty()) {
    throw FileError("cannot encode the frame as a PNG (" + failure + ")");
  }
  return bytes;
}
