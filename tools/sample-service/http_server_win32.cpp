// The service's HTTP front on Windows, over Winsock. GatherRequests reads every
// connection's request until it is whole; a worker then answers it over a non-blocking
// socket that waits through an event of its own together with the stop event, so that a
// stop wakes every wait of every connection at once.
#include "http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// Winsock first: windows.h would bring in the old winsock.h.
#include <tlhelp32.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request_gathering.h"

namespace {

using namespace service_limits;

using Clock = std::chrono::steady_clock;

// The longest wait on a socket's event before the socket is tried again.
constexpr auto kSlice = std::chrono::milliseconds(200);

// Set once, by a console event or the end of the parent; never reset.
HANDLE stopEvent = nullptr;
// The process that started the service, while it runs; null when there is none to watch.
HANDLE parentProcess = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      SetEvent(stopEvent);
      return TRUE;
    default:
      return FALSE;
  }
}

ULONGLONG CreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The process that started this one, if it still runs: a process of the parent's
// number that began after this one is another that took over the number.
HANDLE OpenParentProcess() {
  const DWORD self = GetCurrentProcessId();
  DWORD parentId = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parentId = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  if (parentId == 0) return nullptr;
  HANDLE parent = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
  if (parent == nullptr) return nullptr;
  const ULONGLONG parentStart = CreationTime(parent);
  if (parentStart == 0 || parentStart > CreationTime(GetCurrentProcess()) ||
      WaitForSingleObject(parent, 0) == WAIT_OBJECT_0) {
    CloseHandle(parent);
    return nullptr;
  }
  return parent;
}

// The name of the event through which AskServiceToStop reaches the service on `port`.
std::wstring StopEventName(int port) {
  return L"Local\\quenlor-sample-service-" + std::to_wstring(port);
}

DWORD MillisecondsUntil(Clock::time_point when) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
  return left.count() < 0 ? 0 : static_cast<DWORD>(left.count());
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 500:
      return "Internal Server Error";
    default:
      return "";
  }
}

// The reply as the POSIX front writes it: status line, the standard headers, the
// extra ones, the body.
std::string FormatReply(const HttpResponse& response, bool withBody) {
  std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      Reason(response.status) + "\r\nConnection: close\r\n";
  reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  reply += "Content-Type: " + response.contentType + "\r\n";
  for (const auto& [name, value] : response.headers) reply += name + ": " + value + "\r\n";
  reply += "\r\n";
  if (withBody) reply += response.body;
  return reply;
}

HttpResponse Refusal(int status, const std::string& text) {
  HttpResponse response;
  response.status = status;
  response.body = text + "\n";
  return response;
}

// One accepted connection, whose request has come whole: writes wait for the client at
// most kWriteWait each, and every wait ends at once with the stop.
class Connection {
 public:
  explicit Connection(SOCKET socket) : socket_(socket), event_(WSACreateEvent()) {
    if (event_ != WSA_INVALID_EVENT) WSAEventSelect(socket_, event_, FD_WRITE | FD_CLOSE);
  }
  ~Connection() {
    shutdown(socket_, SD_BOTH);
    closesocket(socket_);
    if (event_ != WSA_INVALID_EVENT) WSACloseEvent(event_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool usable() const { return event_ != WSA_INVALID_EVENT; }

  // Sends all of `data`, each wait for the client at most kWriteWait.
  bool Write(std::string_view data) {
    Clock::time_point until = Clock::now() + kWriteWait;
    while (!data.empty()) {
      const int sent = send(socket_, data.data(), static_cast<int>(data.size()), 0);
      if (sent > 0) {
        data.remove_prefix(static_cast<std::size_t>(sent));
        until = Clock::now() + kWriteWait;
        continue;
      }
      if (WSAGetLastError() != WSAEWOULDBLOCK || !Wait(until)) return false;
    }
    return true;
  }

 private:
  // Waits for news of the socket, at most a slice of the time up to `until`, after
  // which the caller tries again: the socket's event alone is not relied on to come.
  // False once `until` has passed, and at the stop.
  bool Wait(Clock::time_point until) {
    const Clock::time_point now = Clock::now();
    if (now >= until) return false;
    const HANDLE events[] = {event_, stopEvent};
    const DWORD woke = WSAWaitForMultipleEvents(
        2, events, FALSE, MillisecondsUntil(std::min(until, now + kSlice)), FALSE);
    if (woke == WSA_WAIT_EVENT_0) {
      WSANETWORKEVENTS news;
      WSAEnumNetworkEvents(socket_, event_, &news);  // resets the event
    }
    return woke == WSA_WAIT_EVENT_0 || woke == WSA_WAIT_TIMEOUT;
  }

  SOCKET socket_;
  WSAEVENT event_;
};

// Reads a whole request as the gathering thread hands it over: its head with CR LF line
// ends, the length and coding of its body already checked, and its body. Sets `refusal`
// when it is not one the service takes.
void ReadRequest(GatheredRequest& gathered, HttpRequest& request,
                 std::optional<HttpResponse>& refusal) {
  std::string_view head = gathered.head;
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < head.size();) {
    const std::size_t end = head.find("\r\n", at);
    if (end == at || end == std::string_view::npos) break;  // the empty line
    lines.push_back(head.substr(at, end - at));
    at = end + 2;
  }
  if (lines.empty()) {
    refusal = Refusal(400, "bad request line");
    return;
  }

  // The request line: method, target, version.
  const std::string_view line = lines.front();
  const std::size_t space1 = line.find(' ');
  const std::size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
  if (space1 == 0 || space2 == std::string_view::npos ||
      line.find(' ', space2 + 1) != std::string_view::npos ||
      !line.substr(space2 + 1).starts_with("HTTP/1.") || space2 == space1 + 1) {
    refusal = Refusal(400, "bad request line");
    return;
  }
  request.method = std::string(line.substr(0, space1));
  const std::string_view target = line.substr(space1 + 1, space2 - space1 - 1);
  const std::size_t question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == 0 || colon == std::string_view::npos) {
      refusal = Refusal(400, "bad header line");
      return;
    }
    request.headers.emplace(Lower(std::string(lines[i].substr(0, colon))),
                            std::string(Trim(lines[i].substr(colon + 1))));
  }
  request.body = std::move(gathered.body);
}

void Serve(GatheredRequest gathered, const HttpHandler& handler) {
  Connection connection(gathered.socket);
  if (!connection.usable()) return;
  HttpRequest request;
  std::optional<HttpResponse> refusal;
  ReadRequest(gathered, request, refusal);
  if (refusal) {
    connection.Write(FormatReply(*refusal, true));
    return;
  }
  // The service has pages for GET and POST only; a reply to HEAD carries no body.
  HttpResponse response = Refusal(404, "not found");
  if (request.method == "GET" || request.method == "POST") {
    try {
      response = handler(request);
    } catch (const std::exception&) {
      response = Refusal(500, "internal error");
    }
  }
  connection.Write(FormatReply(response, request.method != "HEAD"));
}

// A listening socket on 127.0.0.1:`port`, which no other socket may share; stores the
// bound port.
SOCKET Listen(int port, int& bound) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return listener;
  BOOL exclusive = TRUE;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0 ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closesocket(listener);
    return INVALID_SOCKET;
  }
  bound = ntohs(address.sin_port);
  return listener;
}

}  // namespace

void PrepareServiceStop() {
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  parentProcess = OpenParentProcess();
}

bool AskServiceToStop(int port) {
  HANDLE asked = OpenEventW(EVENT_MODIFY_STATE, FALSE, StopEventName(port).c_str());
  if (asked == nullptr) return false;
  const bool set = SetEvent(asked);
  CloseHandle(asked);
  return set;
}

bool ServeOnLoopback(int port, const HttpHandler& handler,
                     const std::function<void(int boundPort)>& onListening) {
  WSADATA data;
  if (stopEvent == nullptr || WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  int bound = 0;
  const SOCKET listener = Listen(port, bound);
  if (listener == INVALID_SOCKET) return false;
  // The port is this socket's alone, and so is the name.
  HANDLE asked = CreateEventW(nullptr, TRUE, FALSE, StopEventName(bound).c_str());
  onListening(bound);

  std::vector<HANDLE> waits = {stopEvent};
  if (parentProcess != nullptr) waits.push_back(parentProcess);
  if (asked != nullptr) waits.push_back(asked);
  // The stop, the parent's end, the request by port, or a failure of the wait.
  auto stopped = [&waits] {
    return WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, 0) !=
           WAIT_TIMEOUT;
  };
  {
    RequestWorkers workers;
    // Each worker gives its socket an event of its own.
    GatherRequests(listener, stopped, [&workers, &handler](GatheredRequest request) {
      workers.Add([request = std::move(request), &handler]() mutable {
        Serve(std::move(request), handler);
      });
    });
    SetEvent(stopEvent);  // the requests being answered end at once
  }
  closesocket(listener);
  if (asked != nullptr) CloseHandle(asked);
  return true;
}
