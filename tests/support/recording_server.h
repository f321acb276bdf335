// A loopback HTTP server for tests: it binds 127.0.0.1 on a port the system picks,
// records every byte of each request it receives and answers with what the test's
// responder returns. One request per connection; the connection is closed after the
// answer.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct RecordedRequest {
  std::string requestLine;               // e.g. "POST /TrainQuery/x.jsp HTTP/1.1"
  std::vector<std::string> headerLines;  // in order, without CR LF
  std::string body;                      // per Content-Length
  std::string raw;                       // every byte received for this request
  // The first value of the header `name` (case-insensitive), "" if there is none.
  std::string Header(std::string_view name) const;
};

class RecordingServer {
 public:
  using Responder = std::function<std::string(const RecordedRequest&)>;  // full raw response

  explicit RecordingServer(Responder respond);
  // The same on another loopback address, such as "127.0.0.2" or "::1".
  RecordingServer(Responder respond, const std::string& address);
  ~RecordingServer();
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  int port() const;
  std::string hostPort() const;  // "127.0.0.1:<port>" (or its own address; "[::1]:<port>")
  std::vector<RecordedRequest> requests() const;  // thread-safe copy

  // A plain response: status line, Content-Type, Content-Length, Connection: close,
  // the extra lines, then the body.
  static std::string Response(int status, const std::string& body,
                              const std::vector<std::string>& extraHeaderLines = {});

 private:
  void Serve();
  void Handle(int client);

  Responder respond_;
  std::string address_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> connections_;  // touched only by the serving thread
  std::thread thread_;
};

// Reads one request (head and Content-Length body) from a connected socket, waiting
// at most `timeoutMs` for each chunk. Returns false if the peer closed or the head
// never completed. Shared with tests that build their own misbehaving servers.
bool ReadHttpRequest(int socket, RecordedRequest& request, int timeoutMs = 5000);

// Writes all of `bytes` to `socket`; false if the peer went away.
bool WriteAll(int socket, std::string_view bytes);

// A loopback server that hands each accepted connection to `script` on its own thread,
// for servers that misbehave on purpose (never answer, answer slowly, reset). The script
// should return once `stopping()` is true. Connections are counted.
class ScriptedServer {
 public:
  using Script = std::function<void(int socket, const ScriptedServer& server)>;
  explicit ScriptedServer(Script script, const std::string& address = "127.0.0.1");
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  std::string hostPort() const;
  bool stopping() const { return stopping_; }
  int connections() const { return connections_; }

 private:
  Script script_;
  std::string address_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::vector<std::thread> workers_;  // touched only by the accepting thread
  std::thread thread_;
};

// The bytes written to `socket` that the peer has not yet acknowledged; nothing where the
// system does not tell.
std::optional<int> UnsentBytes(int socket);
// Makes the close of `socket` a reset (RST) rather than an orderly end.
void ResetOnClose(int socket);
// Ends both directions of `socket` at once.
void ShutdownBoth(int socket);

// Why a server cannot listen on the loopback `address` here ("" when it can): a machine
// may have no IPv6 loopback address ::1.
std::string CannotListenOn(const std::string& address);

// A loopback port on which nothing listens (bound, read back, closed again).
int UnusedLoopbackPort();
