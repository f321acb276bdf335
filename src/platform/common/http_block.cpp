// The checks of a received header block, and the Basic answer to a challenge.
#include <cstdint>

#include "platform/common/http_rules.h"

bool PassesHeaderLimits(std::string_view block) {
  if (block.size() > kHttpHeaderBlockLimit) return true;
  // FindLine strips the line end, so the 2 puts CR LF back into the count.
  return FindLine(block, LineEnd::kCrLf,
                  [](std::string_view line) { return line.size() + 2 >= kHttpHeaderLineLimit; });
}

bool IsBrokenHeaderBlock(std::string_view block) {
  auto digit = [&block](std::size_t i) { return i < block.size() && IsAsciiDigit(block[i]); };
  // Both version digits are required, so "HTTP/2 200" counts as broken.
  if (!block.starts_with("HTTP/") || !digit(5) || block[6] != '.' || !digit(7) || block[8] != ' ' ||
      !digit(9) || !digit(10) || !digit(11))
    return true;
  if (block.find('\0') != std::string_view::npos) return true;
  // A line that begins with a space or tab continues the one before it; only the line right after
  // the status line is checked.
  std::size_t firstLine = block.find("\r\n");
  return firstLine != std::string_view::npos && firstLine + 2 < block.size() &&
         (block[firstLine + 2] == ' ' || block[firstLine + 2] == '\t');
}

// An HTTP/1.0 reply counts as closing whatever its Connection line says.
bool LeavesConnectionOpen(std::string_view block) {
  if (!block.starts_with("HTTP/1.1 ")) return false;
  return !FindLine(block, LineEnd::kCrLf, [](std::string_view line) {
    return StartsWithNoCase(line, "Connection:") &&
           LowerText(line).find("close") != std::string::npos;
  });
}

bool OffersBasic(std::string_view block) {
  // The whole line is searched, so Basic is found even when another scheme stands before it.
  return FindLine(block, LineEnd::kCrLf, [](std::string_view line) {
    return StartsWithNoCase(line, "WWW-Authenticate:") &&
           LowerText(line).find("basic") != std::string::npos;
  });
}

namespace {

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with "=" for digits that
// have no input byte: "a:b" gives "YTpi", ":" gives "Og==". The unsigned casts keep bytes from
// 0x80 up from spreading their sign over the group.
std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

}  // namespace

std::string BasicAuthorization(std::string_view userName, std::string_view password) {
  // The receiver splits at the first colon, so a password may hold colons but a user name may not.
  std::string credentials(userName);
  credentials += ':';
  credentials += password;
  return "Authorization: Basic " + Base64(credentials) + "\r\n";
}
