// Code-page conversion between GBK (code page 936), UTF-16 and UTF-8 over the system's
// MultiByteToWideChar and WideCharToMultiByte.
//
// The system's converters decide what each character becomes; the walk over the input,
// and so the replacement of invalid input, is done here, since the system's rules for bad
// sequences are not those of the contract (it counts the subparts of invalid UTF-8 in its
// own way, and takes any byte after a GBK lead byte as its trail byte).
//  - UTF-8 to UTF-16: input that is valid throughout (every real reply) goes to the system
//    in one call; otherwise the valid runs go to it one by one and each maximal invalid
//    subpart becomes one U+FFFD.
//  - UTF-16 to UTF-8: lone surrogates become U+FFFD before the system encodes the rest.
//  - GBK: two tables filled once, on first use, from code page 936: every single byte and
//    every lead/trail pair to its UTF-16 unit, and every BMP code point back to its GBK
//    code. After that a conversion is a table lookup and safe on any thread. Code page 936
//    maps the user-defined areas of GBK, its unassigned codes and the byte FF to
//    private-use characters, so here those codes have a UTF-16 form (glibc's has none).
// Code page 936 is used whatever the system's ANSI code page is: program texts are GBK.
#include "platform/codepage.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr UINT kGbk = 936;
constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kNoUnit = 0xFFFF;       // GBK code without a UTF-16 form
constexpr std::uint16_t kNoCode = 0xFFFF;  // code point without a GBK form

constexpr unsigned kLeadFirst = 0x81, kLeadLast = 0xFE;
constexpr unsigned kTrailFirst = 0x40, kTrailLast = 0xFE;
constexpr unsigned kTrailCount = kTrailLast - kTrailFirst + 1;

bool IsGbkLead(unsigned char byte) {
  return byte >= kLeadFirst && byte <= kLeadLast;
}
bool IsGbkTrail(unsigned char byte) {
  return byte >= kTrailFirst && byte <= kTrailLast && byte != 0x7F;
}

struct GbkTables {
  std::array<char16_t, 256> single{};  // one-byte codes
  std::array<char16_t, (kLeadLast - kLeadFirst + 1) * kTrailCount> pair{};
  std::array<std::uint16_t, 0x10000> code{};  // BMP code point -> GBK code
};

// The one UTF-16 unit that code page 936 gives for `length` bytes, or kNoUnit. A single
// byte is taken without MB_ERR_INVALID_CHARS, under which the system refuses FF although
// its table maps it (to U+F8F5); the code page's default character means no mapping.
char16_t SystemUnitOf(const char* bytes, int length) {
  wchar_t out[2];
  const DWORD flags = length == 1 ? 0 : MB_ERR_INVALID_CHARS;
  if (MultiByteToWideChar(kGbk, flags, bytes, length, out, 2) != 1) return kNoUnit;
  if (length == 1 && out[0] == u'?') return kNoUnit;
  return static_cast<char16_t>(out[0]);
}

std::unique_ptr<GbkTables> BuildTables() {
  auto tables = std::make_unique<GbkTables>();
  tables->single.fill(kNoUnit);
  tables->pair.fill(kNoUnit);
  tables->code.fill(kNoCode);

  for (unsigned byte = 0; byte < 0x80; ++byte) tables->single[byte] = static_cast<char16_t>(byte);
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    if (IsGbkLead(static_cast<unsigned char>(byte))) continue;
    char in = static_cast<char>(byte);
    tables->single[byte] = SystemUnitOf(&in, 1);
  }
  for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead) {
    for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
      if (!IsGbkTrail(static_cast<unsigned char>(trail))) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char16_t unit = SystemUnitOf(in, 2);
      if (unit >= 0xD800 && unit <= 0xDFFF) continue;
      tables->pair[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)] = unit;
    }
  }

  // Back from UTF-16: only exact mappings count (no best fit, no default character).
  for (unsigned point = 0; point < 0x80; ++point)
    tables->code[point] = static_cast<std::uint16_t>(point);
  for (unsigned point = 0x80; point < 0x10000; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    wchar_t in = static_cast<wchar_t>(point);
    unsigned char out[4];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &in, 1, reinterpret_cast<char*>(out),
                                sizeof out, nullptr, &usedDefault);
    if (usedDefault) continue;
    if (n == 1 && out[0] >= 0x80) {
      tables->code[point] = out[0];
    } else if (n == 2 && IsGbkLead(out[0]) && IsGbkTrail(out[1])) {
      tables->code[point] = static_cast<std::uint16_t>((out[0] << 8) | out[1]);
    }
  }
  return tables;
}

const GbkTables& Tables() {
  static std::once_flag once;
  static std::unique_ptr<GbkTables> tables;
  std::call_once(once, [] { tables = BuildTables(); });
  return *tables;
}

// Collects output units: counts them when there is no buffer, and writes those that
// fit otherwise; the caller turns an overflow into the result 0.
template <typename Unit>
struct Sink {
  Unit* out;
  std::size_t limit;  // 0 when only counting
  std::size_t count = 0;

  void Put(Unit unit) {
    if (count < limit) out[count] = unit;
    ++count;
  }
};

template <typename Unit>
int Finish(const Sink<Unit>& sink, bool writing) {
  if (writing && sink.count > sink.limit) return 0;
  return static_cast<int>(sink.count);
}

// The length of the valid UTF-8 sequence at `in[i]`, or 0 when it is invalid; then
// `*subpart` is the length of its maximal invalid subpart (at least 1).
std::size_t Utf8SequenceAt(const unsigned char* in, std::size_t length, std::size_t i,
                           std::size_t* subpart) {
  const unsigned char lead = in[i];
  if (lead < 0x80) return 1;
  std::size_t needed;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *subpart = 1;
    return 0;
  }
  std::size_t got = 0;
  while (got < needed && i + 1 + got < length) {
    unsigned char next = in[i + 1 + got];
    unsigned char lo = got == 0 ? low : 0x80, hi = got == 0 ? high : 0xBF;
    if (next < lo || next > hi) break;
    ++got;
  }
  if (got == needed) return needed + 1;
  *subpart = got + 1;
  return 0;
}

// Hands `length` bytes of valid UTF-8 to the system and the units it gives to `sink`.
bool SystemUtf8ToWide(const unsigned char* in, std::size_t length, Sink<char16_t>& sink) {
  const char* bytes = reinterpret_cast<const char*>(in);
  const int count = static_cast<int>(length);
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, count, nullptr, 0);
  if (units <= 0) return false;
  if (sink.limit == 0 || sink.count + units > sink.limit) {
    sink.count += static_cast<std::size_t>(units);  // counting, or already too small
    return true;
  }
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, count,
                      reinterpret_cast<wchar_t*>(sink.out + sink.count), units);
  sink.count += static_cast<std::size_t>(units);
  return true;
}

void DecodeUtf8(const unsigned char* in, std::size_t length, Sink<char16_t>& sink) {
  if (SystemUtf8ToWide(in, length, sink)) return;
  std::size_t runStart = 0, i = 0;
  while (i < length) {
    std::size_t subpart = 0;
    std::size_t valid = Utf8SequenceAt(in, length, i, &subpart);
    if (valid) {
      i += valid;
      continue;
    }
    if (i > runStart) SystemUtf8ToWide(in + runStart, i - runStart, sink);
    sink.Put(kReplacement);
    i += subpart;
    runStart = i;
  }
  if (i > runStart) SystemUtf8ToWide(in + runStart, i - runStart, sink);
}

// GBK to UTF-16. A lead byte with a valid trail byte is one character ("?" when the
// pair is unmapped); a lead byte without one is a bad sequence of one byte.
void DecodeGbk(const unsigned char* in, std::size_t length, Sink<char16_t>& sink) {
  const GbkTables& tables = Tables();
  std::size_t i = 0;
  while (i < length) {
    unsigned char byte = in[i];
    if (byte < 0x80) {
      sink.Put(byte);
      ++i;
    } else if (IsGbkLead(byte) && i + 1 < length && IsGbkTrail(in[i + 1])) {
      char16_t unit = tables.pair[(byte - kLeadFirst) * kTrailCount + (in[i + 1] - kTrailFirst)];
      sink.Put(unit == kNoUnit ? u'?' : unit);
      i += 2;
    } else {
      char16_t unit = tables.single[byte];
      sink.Put(unit == kNoUnit ? u'?' : unit);
      ++i;
    }
  }
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Hands `length` units without lone surrogates to the system's UTF-8 encoder.
void SystemWideToUtf8(const char16_t* wide, std::size_t length, Sink<char>& sink) {
  if (length == 0) return;
  const auto* units = reinterpret_cast<const wchar_t*>(wide);
  const int count = static_cast<int>(length);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  if (sink.limit == 0 || sink.count + bytes > sink.limit) {
    sink.count += static_cast<std::size_t>(bytes);
    return;
  }
  WideCharToMultiByte(CP_UTF8, 0, units, count, sink.out + sink.count, bytes, nullptr, nullptr);
  sink.count += static_cast<std::size_t>(bytes);
}

void EncodeUtf8(const char16_t* wide, std::size_t length, Sink<char>& sink) {
  static const char16_t kReplacementUnit[] = {kReplacement};
  std::size_t runStart = 0, i = 0;
  while (i < length) {
    const char16_t unit = wide[i];
    if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(wide[i + 1])) {
      i += 2;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      SystemWideToUtf8(wide + runStart, i - runStart, sink);
      SystemWideToUtf8(kReplacementUnit, 1, sink);
      runStart = ++i;
    } else {
      ++i;
    }
  }
  SystemWideToUtf8(wide + runStart, i - runStart, sink);
}

// Reads one code point from UTF-16; a lone surrogate is reported as 0xD800.
std::uint32_t NextPoint(const char16_t* wide, std::size_t length, std::size_t& i) {
  char16_t unit = wide[i++];
  if (IsHighSurrogate(unit) && i < length && IsLowSurrogate(wide[i]))
    return 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (wide[i++] - 0xDC00);
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return 0xD800;
  return unit;
}

void EncodeGbk(const char16_t* wide, std::size_t length, Sink<char>& sink) {
  const GbkTables& tables = Tables();
  std::size_t i = 0;
  while (i < length) {
    char16_t unit = wide[i];
    if (unit < 0x80) {  // the common case, without a table lookup
      sink.Put(static_cast<char>(unit));
      ++i;
      continue;
    }
    std::uint32_t point = NextPoint(wide, length, i);
    std::uint16_t code = point < 0x10000 && point != 0xD800 ? tables.code[point] : kNoCode;
    if (code == kNoCode) {
      sink.Put('?');
    } else if (code > 0xFF) {
      sink.Put(static_cast<char>(code >> 8));
      sink.Put(static_cast<char>(code & 0xFF));
    } else {
      sink.Put(static_cast<char>(code));
    }
  }
}

}  // namespace

int CodePageToWide(CodePage codePage, const char* bytes, int count, char16_t* out, int capacity) {
  if (bytes == nullptr || count == 0 || count < -1 || capacity < 0) return 0;
  std::size_t length = count == -1 ? std::strlen(bytes) + 1 : static_cast<std::size_t>(count);
  const bool writing = out != nullptr && capacity > 0;
  Sink<char16_t> sink{writing ? out : nullptr, writing ? static_cast<std::size_t>(capacity) : 0};
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  if (codePage == kCodePageUtf8) {
    DecodeUtf8(in, length, sink);
  } else {
    DecodeGbk(in, length, sink);
  }
  return Finish(sink, writing);
}

int WideToCodePage(CodePage codePage, const char16_t* wide, int count, char* out, int capacity) {
  if (wide == nullptr || count == 0 || count < -1 || capacity < 0) return 0;
  std::size_t length;
  if (count == -1) {
    length = 0;
    while (wide[length] != 0) ++length;
    ++length;
  } else {
    length = static_cast<std::size_t>(count);
  }
  const bool writing = out != nullptr && capacity > 0;
  Sink<char> sink{writing ? out : nullptr, writing ? static_cast<std::size_t>(capacity) : 0};
  if (codePage == kCodePageUtf8) {
    EncodeUtf8(wide, length, sink);
  } else {
    EncodeGbk(wide, length, sink);
  }
  return Finish(sink, writing);
}
