// Fuzzes the storing of cookies that a reply sets. The first byte picks the host the
// reply came from; the rest is a "Set-Cookie: " line's text after the marker, cut at
// its first "=" into the name and the data (value and attributes) the way the engine
// cuts it. Each stored cookie is expired again at once, so that the store keeps no more
// than one cookie however long the run.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "platform/http_client.h"

namespace {

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kHosts[] = {"127.0.0.1", "kyfw.example.cn", "example.cn", "h",
                                       "Host.Example"};
  const std::string host = kHosts[data[0] % 5];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t equals = rest.find('=');
  const std::string name = equals == std::string::npos ? std::string() : rest.substr(0, equals);
  const std::string cookie = equals == std::string::npos ? rest : rest.substr(equals + 1);

  const bool stored = HttpSetCookie(host, name, cookie);
  // A cookie without a name, whose name or value holds a control byte, or whose name and
  // value pass the size limit, is never stored.
  const std::string value = cookie.substr(0, cookie.find(';'));
  if (IsBlank(name)) FUZZ_CHECK(!stored);
  if (Trimmed(name).size() + Trimmed(value).size() > kHttpCookieBytes) FUZZ_CHECK(!stored);
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 && c != ' ' && c != '\t') FUZZ_CHECK(!stored);
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 && c != ' ' && c != '\t') FUZZ_CHECK(!stored);
  }
  if (stored) FUZZ_CHECK(HttpSetCookie(host, name, cookie + "; max-age=0"));
  return 0;
}
