// Stands in for the program when tools/windows-test.sh tries the zip's launcher: writes
// the four host variables that the launcher set, and the status line with which the
// ticket host answers a request for its home page, into launcher-probe.txt beside itself.
#include <winsock2.h>
#include <ws2tcpip.h>
// Winsock first: windows.h would bring in the old winsock.h.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// The first line of the answer to GET / from `host` ("127.0.0.1:port"), or "".
std::string StatusLine(const std::string& host) {
  const std::size_t colon = host.rfind(':');
  if (colon == std::string::npos) return "";
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return "";
  SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(host.c_str() + colon + 1)));
  inet_pton(AF_INET, host.substr(0, colon).c_str(), &address.sin_addr);
  std::string answer;
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    send(connection, request.data(), static_cast<int>(request.size()), 0);
    char chunk[512];
    int got;
    while (answer.find("\r\n") == std::string::npos &&
           (got = recv(connection, chunk, sizeof chunk, 0)) > 0) {
      answer.append(chunk, static_cast<std::size_t>(got));
    }
  }
  closesocket(connection);
  return answer.substr(0, answer.find("\r\n"));
}

}  // namespace

int main() {
  char own[MAX_PATH];
  std::string path(own, GetModuleFileNameA(nullptr, own, MAX_PATH));
  path = path.substr(0, path.find_last_of("\\/") + 1) + "launcher-probe.txt";
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return 1;
  for (const char* name : {"QUENLOR_TICKET_HOST", "QUENLOR_WEATHER_HOST",
                           "QUENLOR_WEATHER_MOBILE_HOST", "QUENLOR_HOME_PAGE"}) {
    std::fprintf(out, "%s=%s\n", name, Variable(name).c_str());
  }
  std::fprintf(out, "answer=%s\n", StatusLine(Variable("QUENLOR_TICKET_HOST")).c_str());
  std::fclose(out);
  return 0;
}
