// Code-page conversion between GBK (CP936), UTF-16 and UTF-8: the part every system shares.
//
// UTF-8 is decoded and encoded here directly, so that the replacement of invalid input
// follows the maximal-subpart rule exactly. GBK goes through two tables that are filled
// once, on first use, from the system's own converter (common/system_gbk.h): one from every
// single byte and every lead/trail pair to its UTF-16 unit, and one from every BMP code
// point back to its GBK code. After that a conversion is a table lookup, calls nothing of
// the system and is safe on any thread. What each code becomes is thus the system's: glibc's
// CP936 has no mapping for the user-defined areas of GBK, while Windows' code page 936 maps
// them, its unassigned codes and the byte FF to private-use characters.
#include "platform/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/common/system_gbk.h"

namespace {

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

std::unique_ptr<GbkTables> BuildTables() {
  auto tables = std::make_unique<GbkTables>();
  tables->single.fill(kNoUnit);
  tables->pair.fill(kNoUnit);
  tables->code.fill(kNoCode);
  std::unique_ptr<SystemGbk> system = OpenSystemGbk();

  for (unsigned byte = 0; byte < 0x80; ++byte) tables->single[byte] = static_cast<char16_t>(byte);
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    if (IsGbkLead(static_cast<unsigned char>(byte))) continue;
    char in = static_cast<char>(byte);
    char16_t unit;
    if (system->UnitOf(&in, 1, &unit)) tables->single[byte] = unit;
  }
  for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead) {
    for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
      if (!IsGbkTrail(static_cast<unsigned char>(trail))) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char16_t unit;
      if (!system->UnitOf(in, 2, &unit)) continue;
      if (unit >= 0xD800 && unit <= 0xDFFF) continue;
      tables->pair[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)] = unit;
    }
  }

  // Back from UTF-16: a single byte only from 80 up (the euro sign), so that ASCII stays
  // its own; a pair only when it is one the walk above reads as a pair.
  for (unsigned point = 0; point < 0x80; ++point)
    tables->code[point] = static_cast<std::uint16_t>(point);
  for (unsigned point = 0x80; point < 0x10000; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    unsigned char out[2];
    const int n = system->BytesOf(static_cast<char16_t>(point), out);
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

// UTF-8 to UTF-16, one U+FFFD per maximal invalid subpart.
void DecodeUtf8(const unsigned char* in, std::size_t length, Sink<char16_t>& sink) {
  std::size_t i = 0;
  while (i < length) {
    unsigned char lead = in[i];
    if (lead < 0x80) {
      do {
        sink.Put(lead);
      } while (++i < length && (lead = in[i]) < 0x80);
      continue;
    }
    int needed;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    std::uint32_t point;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
      point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      point = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      point = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      sink.Put(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int got = 0;
    while (got < needed && j < length) {
      unsigned char next = in[j];
      unsigned char lo = got == 0 ? low : 0x80, hi = got == 0 ? high : 0xBF;
      if (next < lo || next > hi) break;
      point = (point << 6) | (next & 0x3F);
      ++j;
      ++got;
    }
    if (got < needed) {
      sink.Put(kReplacement);
    } else if (point < 0x10000) {
      sink.Put(static_cast<char16_t>(point));
    } else {
      point -= 0x10000;
      sink.Put(static_cast<char16_t>(0xD800 + (point >> 10)));
      sink.Put(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    }
    i = j;
  }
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

// Reads one code point from UTF-16; a lone surrogate is reported as 0xD800.
std::uint32_t NextPoint(const char16_t* wide, std::size_t length, std::size_t& i) {
  char16_t unit = wide[i++];
  if (unit >= 0xD800 && unit <= 0xDBFF && i < length && wide[i] >= 0xDC00 && wide[i] <= 0xDFFF) {
    return 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (wide[i++] - 0xDC00);
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) return 0xD800;
  return unit;
}

void EncodeUtf8(const char16_t* wide, std::size_t length, Sink<char>& sink) {
  std::size_t i = 0;
  while (i < length) {
    std::uint32_t point = NextPoint(wide, length, i);
    if (point == 0xD800) point = kReplacement;
    if (point < 0x80) {
      sink.Put(static_cast<char>(point));
    } else if (point < 0x800) {
      sink.Put(static_cast<char>(0xC0 | (point >> 6)));
      sink.Put(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      sink.Put(static_cast<char>(0xE0 | (point >> 12)));
      sink.Put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      sink.Put(static_cast<char>(0xF0 | (point >> 18)));
      sink.Put(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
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
