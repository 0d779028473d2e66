// Emscripten's C++ library parses integers with std::from_chars but not doubles, which
// vorlane-render's flag parsing reads with chars_format::general. This gives the preview build
// that one overload, with the standard's rules: an optional '-', then decimal digits with an
// optional point and exponent, or inf, infinity or nan; no leading space or '+', no hex;
// out of range leaves the value alone. Only the preview build includes it, ahead of the file
// that needs it.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vorlane_web {

inline bool MatchesWord(const char* first, const char* last, const char* word) {
  const size_t length = std::strlen(word);
  if (static_cast<size_t>(last - first) < length) {
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(first[i])) != word[i]) {
      return false;
    }
  }
  return true;
}

inline const char* Digits(const char* p, const char* last) {
  while (p != last && *p >= '0' && *p <= '9') {
    ++p;
  }
  return p;
}

// The end of the longest decimal or special number at first, or first when there is none.
inline const char* NumberEnd(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') {
    ++p;
  }
  if (MatchesWord(p, last, "infinity")) {
    return p + 8;
  }
  if (MatchesWord(p, last, "inf") || MatchesWord(p, last, "nan")) {
    return p + 3;
  }
  const char* whole = Digits(p, last);
  const char* end = whole;
  bool fraction = false;
  if (end != last && *end == '.') {
    end = Digits(end + 1, last);
    fraction = end != whole + 1;
  }
  if (whole == p && !fraction) {
    return first;  // no digit before or after the point
  }
  if (end != last && (*end == 'e' || *end == 'E')) {
    const char* exponent = end + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) {
      ++exponent;
    }
    const char* exponentEnd = Digits(exponent, last);
    if (exponentEnd != exponent) {
      end = exponentEnd;
    }
  }
  return end;
}

}  // namespace vorlane_web

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt) {
  (void)fmt;  // the one caller asks for general
  const char* end = vorlane_web::NumberEnd(first, last);
  if (end == first) {
    return {first, errc::invalid_argument};
  }
  const std::string text(first, end);
  errno = 0;
  const double parsed = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) {
    return {end, errc::result_out_of_range};
  }
  value = parsed;
  return {end, errc()};
}

}  // namespace std
