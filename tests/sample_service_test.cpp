// The sample service answers every endpoint the way the program reads it: the frame
// page of the remaining-ticket query with its filters, the station and train lists,
// the session cookie and the weather pages; bad forms get a 400 naming the field, and
// slow or idle clients hold up nobody else. A plain socket client talks to the real
// service binary.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// Winsock first: windows.h would bring in the old winsock.h.
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/sample_service.h"

namespace {

struct Reply {
  int status = 0;
  std::string head;  // status line and header lines
  std::string body;
};

using namespace std::chrono_literals;

// The socket calls that differ under Winsock. A socket handle is kept in an int: a
// Windows socket handle is an index that fits.
#ifdef _WIN32
const bool kWinsockStarted = [] {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();
int NewSocket() {
  return static_cast<int>(socket(AF_INET, SOCK_STREAM, 0));
}
void CloseSocket(int fd) {
  closesocket(static_cast<SOCKET>(fd));
}
// Sending to a connection that the service has closed just fails.
void Send(int fd, const std::string& bytes) {
  send(static_cast<SOCKET>(fd), bytes.data(), static_cast<int>(bytes.size()), 0);
}
long Receive(int fd, char* into, std::size_t size) {
  return recv(static_cast<SOCKET>(fd), into, static_cast<int>(size), 0);
}
// More than 0 when `fd` has something to read (or has been closed) within `milliseconds`.
int WaitReadable(int fd, int milliseconds) {
  WSAPOLLFD ready{static_cast<SOCKET>(fd), POLLIN, 0};
  return WSAPoll(&ready, 1, milliseconds);
}
// How many of `fds` have something to read (or have been closed) now, in one look: 0
// while the service has neither answered on any of them nor closed one.
int CountReadable(const std::vector<int>& fds) {
  std::vector<WSAPOLLFD> entries;
  for (int fd : fds) entries.push_back({static_cast<SOCKET>(fd), POLLIN, 0});
  return entries.empty() ? 0 : WSAPoll(entries.data(), static_cast<ULONG>(entries.size()), 0);
}
#else
int NewSocket() {
  return socket(AF_INET, SOCK_STREAM, 0);
}
void CloseSocket(int fd) {
  close(fd);
}
void Send(int fd, const std::string& bytes) {
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}
long Receive(int fd, char* into, std::size_t size) {
  return recv(fd, into, size, 0);
}
int WaitReadable(int fd, int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, milliseconds);
}
int CountReadable(const std::vector<int>& fds) {
  std::vector<pollfd> entries;
  for (int fd : fds) entries.push_back({fd, POLLIN, 0});
  return poll(entries.data(), entries.size(), 0);
}
#endif

// The exit code of `binary` run with `arguments` to its end; -1 when it did not run.
int ExitCode(const std::string& binary, const std::string& arguments) {
#ifdef _WIN32
  std::string commandLine = "\"" + binary + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(binary.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    return -1;
  }
  CloseHandle(started.hThread);
  DWORD code = 0;
  WaitForSingleObject(started.hProcess, INFINITE);
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  return static_cast<int>(code);
#else
  int status = std::system((binary + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// A connection to the service on 127.0.0.1, or -1.
int Connect(int port) {
  int fd = NewSocket();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    CloseSocket(fd);
    return -1;
  }
  return fd;
}

// One request on a fresh connection; the service closes it after its reply.
Reply Exchange(int port, const std::string& method, const std::string& target,
               const std::string& body = "", const std::string& extraHeaders = "") {
  Reply reply;
  int fd = Connect(port);
  if (fd < 0) return reply;
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders;
  if (method == "POST") {
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n";
  }
  request += "\r\n" + body;
  Send(fd, request);
  std::string raw;
  char chunk[4096];
  while (WaitReadable(fd, 10000) > 0) {
    long got = Receive(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    raw.append(chunk, static_cast<std::size_t>(got));
  }
  CloseSocket(fd);
  std::size_t split = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || split == std::string::npos) return reply;
  reply.status = std::atoi(raw.c_str() + 9);
  reply.head = raw.substr(0, split);
  reply.body = raw.substr(split + 4);
  return reply;
}

// Percent-encoding as the program sends form values: letters, digits and spaces as
// they are, every other byte escaped.
std::string Encode(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    if (std::isalnum(c) != 0 || c == ' ') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

const std::string kAllClasses =
    "&name_ckball=value_ckball&tFlagT=T&tFlagZ=Z&tFlagDC=DC&tFlagK=K&tFlagPK=PK&tFlagQT=QT";

struct Ask {
  std::string from, to;
  std::string trainCode = "";
  std::string stopKind = "1";
  std::string classes = kAllClasses;
  std::string month = "02", day = "01";
};

// The form body exactly as the program composes it.
std::string TicketBody(const Ask& ask) {
  return "lx=00&nmonth3=" + ask.month + "&nmonth3_new_value=true&nday3=" + ask.day +
         "&nday3_new_value=false&startStation_ticketLeft=" + Encode(ask.from) +
         "&startStation_ticketLeft_new_value=false&arriveStation_ticketLeft=" + Encode(ask.to) +
         "&arriveStation_ticketLeft_new_value=false&trainCode=" + Encode(ask.trainCode) +
         "&trainCode_new_value=true&rFlag=" + ask.stopKind + ask.classes;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t at = 0, next;
  while ((next = text.find(separator, at)) != std::string::npos) {
    pieces.push_back(text.substr(at, next - at));
    at = next + separator.size();
  }
  if (at < text.size()) pieces.push_back(text.substr(at));
  return pieces;
}

std::string Between(const std::string& text, const std::string& start, const std::string& end) {
  std::size_t from = text.find(start);
  if (from == std::string::npos) return "";
  from += start.size();
  std::size_t to = text.find(end, from);
  return to == std::string::npos ? "" : text.substr(from, to - from);
}

std::string Visible(const std::string& field) {
  return field.substr(0, field.find('^'));
}

// The row pieces as the program cuts them: commented-out markers removed, the block
// from the first row call to </script>, split at every row call, split at commas.
std::vector<std::vector<std::string>> RowPieces(std::string page) {
  const std::string commented = "//parent.mygrid.addRow", call = "parent.mygrid.addRow";
  for (std::size_t at; (at = page.find(commented)) != std::string::npos;) {
    page.erase(at, commented.size());
  }
  std::size_t first = page.find(call);
  if (first == std::string::npos) return {};
  std::size_t end = page.find("</script>", first);
  if (end == std::string::npos) return {};
  std::vector<std::vector<std::string>> rows;
  for (const std::string& piece :
       Split(page.substr(first + call.size(), end - first - call.size()), call)) {
    rows.push_back(Split(piece, ","));
  }
  return rows;
}

std::set<std::string> TrainCodes(const std::vector<std::vector<std::string>>& rows) {
  std::set<std::string> codes;
  for (const auto& row : rows) codes.insert(Visible(row.at(2)));
  return codes;
}

struct Option {
  std::string value, text;
};

// The options of a <complete> list, with the checks of its layout.
std::vector<Option> Options(const std::string& xml) {
  std::vector<Option> options;
  static const std::regex option("<option value=\"([^\"]*)\">([^<]*)</option>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), option), end; it != end; ++it) {
    options.push_back({(*it)[1], (*it)[2]});
  }
  return options;
}

int Minutes(const std::string& clock) {
  return std::atoi(clock.c_str()) * 60 + std::atoi(clock.c_str() + clock.find(':') + 1);
}

// `form` with the value of `key` replaced, or the field left out when `value` is
// nothing; the other fields stay as they were, in their places.
std::string WithField(const std::string& form, const std::string& key,
                      const std::optional<std::string>& value) {
  std::string changed;
  bool found = false;
  for (const std::string& field : Split(form, "&")) {
    std::string piece = field;
    if (field.substr(0, field.find('=')) == key) {
      found = true;
      if (!value) continue;
      piece = key + "=" + *value;
    }
    changed += (changed.empty() ? "" : "&") + piece;
  }
  EXPECT_TRUE(found) << key << " is no field of " << form;
  return changed;
}

// Everything that the service sends on `fd` up to closing it, or nothing when the
// connection is still open at `until`.
std::optional<std::string> UntilClosed(int fd, std::chrono::steady_clock::time_point until) {
  std::string received;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || WaitReadable(fd, static_cast<int>(left.count())) <= 0) {
      return std::nullopt;
    }
    char chunk[4096];
    long got = Receive(fd, chunk, sizeof chunk);
    if (got <= 0) return received;
    received.append(chunk, static_cast<std::size_t>(got));
  }
}

// Whatever the service has sent on `fd` so far, without waiting for more.
std::string Available(int fd) {
  std::string received;
  char chunk[4096];
  while (WaitReadable(fd, 0) > 0) {
    const long got = Receive(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    received.append(chunk, static_cast<std::size_t>(got));
  }
  return received;
}

// The reply to `request`, sent as it stands on a fresh connection; status 0 when none
// came whole within 30 seconds.
Reply RawExchange(int port, const std::string& request) {
  Reply reply;
  const auto start = std::chrono::steady_clock::now();
  const int fd = Connect(port);
  if (fd < 0) return reply;
  Send(fd, request);
  const std::optional<std::string> raw = UntilClosed(fd, start + 30s);
  CloseSocket(fd);
  const std::size_t split = raw ? raw->find("\r\n\r\n") : std::string::npos;
  if (!raw || raw->rfind("HTTP/1.1 ", 0) != 0 || split == std::string::npos) return reply;
  reply.status = std::atoi(raw->c_str() + 9);
  reply.head = raw->substr(0, split);
  reply.body = raw->substr(split + 4);
  return reply;
}

// As many descriptors as the system allows: a thousand connections want as many, here
// and in the service.
void RaiseFileLimit() {
#ifndef _WIN32
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
#endif
}

// Clients that each send a request line at once and then one more header line every
// `interval`, never the blank line that ends the head: at most `lines` lines, fewer
// when the object goes first. The lines begin while the clients are still connecting, so
// that none of them falls silent for long however slowly a thousand connect. Given a
// `start` of their own (a whole head, say) and bytes to `trickle`, they send those bytes
// instead of the lines, one each `interval`, over again from the first once all are sent.
class TricklingClients {
 public:
  TricklingClients(
      int port, int count, std::chrono::milliseconds interval, int lines,
      const std::string& start = "GET /m/pn12/weather.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n",
      std::string trickle = "")
      : interval_(interval), lines_(lines), trickle_(std::move(trickle)) {
    thread_ = std::thread([this] { Trickle(); });
    // Four at a time: under Wine one connection takes a few milliseconds.
    std::vector<std::thread> connecting;
    for (int part = 0; part < 4; ++part) {
      connecting.emplace_back([this, port, &start, n = count / 4 + (part < count % 4 ? 1 : 0)] {
        for (int i = 0; i < n; ++i) {
          int fd = Connect(port);
          if (fd < 0) continue;
          Send(fd, start);
          std::lock_guard<std::mutex> lock(mutex_);
          sockets_.push_back(fd);
        }
      });
    }
    for (std::thread& thread : connecting) thread.join();
    std::lock_guard<std::mutex> lock(mutex_);
    allConnected_ = true;
  }
  ~TricklingClients() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (int fd : sockets_) CloseSocket(fd);
  }
  TricklingClients(const TricklingClients&) = delete;
  TricklingClients& operator=(const TricklingClients&) = delete;

  const std::vector<int>& sockets() const { return sockets_; }

  // Returns once every client has sent at least `count` header lines after its request
  // line (or all of its lines).
  void WaitForLines(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    sent_.wait(lock, [this, count] { return linesToAll_ >= count || trickled_; });
  }

 private:
  void Trickle() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (int line = 1; line <= lines_; ++line) {
      if (wake_.wait_for(lock, interval_, [this] { return stop_; })) return;
      const std::string header = trickle_.empty()
                                     ? "X-Slow-" + std::to_string(line) + ": 1\r\n"
                                     : trickle_.substr((line - 1) % trickle_.size(), 1);
      // Sending to a connection that the service has closed just fails.
      for (int fd : sockets_) Send(fd, header);
      if (allConnected_) ++linesToAll_;
      sent_.notify_all();
    }
    trickled_ = true;
    sent_.notify_all();
  }

  std::chrono::milliseconds interval_;
  int lines_;
  std::string trickle_;
  std::vector<int> sockets_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable sent_;
  bool allConnected_ = false;
  int linesToAll_ = 0;     // lines sent once every client had connected
  bool trickled_ = false;  // every line has gone
  bool stop_ = false;
  std::thread thread_;
};

class SampleServiceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = std::make_unique<SampleService>(); }
  static void TearDownTestSuite() { service_.reset(); }

  static Reply Post(const std::string& target, const std::string& body,
                    const std::string& headers = "") {
    return Exchange(service_->port(), "POST", target, body, headers);
  }
  static Reply Get(const std::string& target, const std::string& headers = "") {
    return Exchange(service_->port(), "GET", target, "", headers);
  }
  static std::string TicketPage(const Ask& ask) {
    Reply reply = Post("/TrainQuery/iframeLeftTicketByStation.jsp", TicketBody(ask));
    EXPECT_EQ(reply.status, 200);
    return reply.body;
  }
  static std::vector<Option> TrainList(const std::string& from, const std::string& to) {
    Reply reply =
        Post("/TrainQuery/autocomplete.do", "method=queryststrainall&fromstation=" + Encode(from) +
                                                "&tostation=" + Encode(to) + "&date=20100201");
    EXPECT_EQ(reply.status, 200);
    return Options(reply.body);
  }

  static std::unique_ptr<SampleService> service_;
};

std::unique_ptr<SampleService> SampleServiceTest::service_;

TEST_F(SampleServiceTest, FramePageCarriesUpdateTimeAndWellFormedRows) {
  const std::pair<const char*, const char*> pairs[] = {
      {"北京", "上海"}, {"上海", "北京"}, {"北京西", "广州"}, {"上海", "广州"}, {"北京", "长沙"}};
  for (const auto& [from, to] : pairs) {
    SCOPED_TRACE(std::string(from) + " -> " + to);
    std::string page = TicketPage({from, to});
    EXPECT_NE(page.find("charset=utf-8"), std::string::npos);
    EXPECT_TRUE(std::regex_match(Between(page, "本次信息更新时间为", "\""),
                                 std::regex("[0-2][0-9]:[0-5][0-9]")));
    auto rows = RowPieces(page);
    ASSERT_GE(rows.size(), 3u);
    for (const auto& row : rows) {
      ASSERT_GE(row.size(), 18u);
      for (int f : {2, 3, 4}) EXPECT_NE(row[f].find('^'), std::string::npos) << row[f];
      EXPECT_EQ(Visible(row[3]), from);
      EXPECT_EQ(Visible(row[4]), to);
      for (int f : {5, 6, 7}) {
        EXPECT_TRUE(std::regex_match(row[f], std::regex("[0-9]{2}:[0-5][0-9]"))) << row[f];
      }
      // The travel time agrees with the departure and arrival times.
      EXPECT_EQ(((Minutes(row[6]) - Minutes(row[5])) % 1440 + 1440) % 1440, Minutes(row[7]) % 1440)
          << Visible(row[2]);
      bool anyClass = false;
      for (int f = 8; f <= 15; ++f) {
        EXPECT_TRUE(std::regex_match(row[f], std::regex("--|[0-9]+"))) << row[f];
        anyClass = anyClass || row[f] != "--";
      }
      EXPECT_TRUE(anyClass) << Visible(row[2]);
    }
  }
}

TEST_F(SampleServiceTest, CommentedOutRowsArePresentAndSkippedByTheRowReading) {
  std::string page = TicketPage({"北京", "上海"});
  std::size_t calls = 0, commented = 0;
  for (const std::string& line : Split(page, "\n")) {
    if (line.rfind("parent.mygrid.addRow(", 0) == 0) ++calls;
    if (line.rfind("//parent.mygrid.addRow(", 0) == 0) ++commented;
  }
  EXPECT_GT(commented, 0u);
  EXPECT_EQ(RowPieces(page).size(), calls);
}

TEST_F(SampleServiceTest, CountsDependOnTheDateOnly) {
  Ask first{"北京", "上海"};
  Ask again = first;
  Ask otherDay = first;
  otherDay.day = "02";
  auto counts = [](const std::string& page) {
    std::vector<std::string> all;
    for (const auto& row : RowPieces(page))
      all.insert(all.end(), row.begin() + 8, row.begin() + 16);
    return all;
  };
  EXPECT_EQ(counts(TicketPage(first)), counts(TicketPage(again)));
  EXPECT_NE(counts(TicketPage(first)), counts(TicketPage(otherDay)));
}

TEST_F(SampleServiceTest, TrainCodeSelectsOneTrain) {
  std::set<std::string> all = TrainCodes(RowPieces(TicketPage({"北京", "上海"})));
  ASSERT_FALSE(all.empty());
  for (const std::string& code : all) {
    SCOPED_TRACE(code);
    Ask ask{"北京", "上海"};
    ask.trainCode = code;
    EXPECT_EQ(TrainCodes(RowPieces(TicketPage(ask))), std::set<std::string>{code});
  }
  Ask unknown{"北京", "上海"};
  unknown.trainCode = "T1";  // runs to 长沙, not to 上海
  EXPECT_TRUE(RowPieces(TicketPage(unknown)).empty());
}

// The stop kinds against the routes that the train list gives for the same pair.
TEST_F(SampleServiceTest, StopKindKeepsTrainsByWhereTheyStartAndEnd) {
  // Whether a train starting (ending) at the pair's station is kept; nullopt: either way.
  struct Case {
    const char* stopKind;
    std::optional<bool> start, end;
  };
  const Case cases[] = {{"1", std::nullopt, std::nullopt},
                        {"2", false, false},
                        {"3", true, std::nullopt},
                        {"4", std::nullopt, true},
                        {"5", true, true}};
  // Pairs with trains that start or end at their stations and with trains that start
  // before the departure station or end beyond the arrival station (天津 and 南京 lie on
  // the line between 北京 and 上海), so that every kind but "1" keeps some train of some
  // pair and drops another.
  const std::pair<const char*, const char*> pairs[] = {{"北京", "上海"}, {"上海", "北京"},
                                                       {"上海", "广州"}, {"广州", "上海"},
                                                       {"天津", "南京"}, {"南京", "天津"}};
  std::map<std::string, bool> keptSome, droppedSome;
  for (const auto& [from, to] : pairs) {
    std::map<std::string, std::string> routes;
    for (const Option& option : TrainList(from, to)) routes[option.value] = option.text;
    const std::string starts = std::string("（") + from + "－",
                      ends = "－" + std::string(to) + "）";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(from) + " -> " + to + " rFlag=" + c.stopKind);
      std::set<std::string> expected;
      for (const auto& [code, text] : routes) {
        bool start = text.find(starts) != std::string::npos;
        bool end = text.find(ends) != std::string::npos;
        if (c.start.value_or(start) == start && c.end.value_or(end) == end) expected.insert(code);
      }
      Ask ask{from, to};
      ask.stopKind = c.stopKind;
      std::set<std::string> got = TrainCodes(RowPieces(TicketPage(ask)));
      EXPECT_EQ(got, expected);
      keptSome[c.stopKind] = keptSome[c.stopKind] || !got.empty();
      droppedSome[c.stopKind] = droppedSome[c.stopKind] || got.size() < routes.size();
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("rFlag=") + c.stopKind);
    EXPECT_TRUE(keptSome[c.stopKind]);
    if (c.start || c.end) {
      EXPECT_TRUE(droppedSome[c.stopKind]);
    }
  }
}

TEST_F(SampleServiceTest, ClassFlagsKeepOnlyTheirClasses) {
  // Class of a train number by its first character.
  auto kindOf = [](const std::string& code) -> std::string {
    return std::isdigit(static_cast<unsigned char>(code[0])) ? "PK" : code.substr(0, 1);
  };
  struct Case {
    const char* flags;
    std::set<std::string> kinds;
  } cases[] = {
      {"&tFlagT=T", {"T"}},
      {"&tFlagZ=Z", {"Z"}},
      {"&tFlagDC=DC", {"D"}},
      {"&tFlagK=K", {"K"}},
      {"&tFlagPK=PK", {"PK"}},
      {"&tFlagQT=QT", {"L"}},
      {"&name_ckball=value_ckball&tFlagT=T&tFlagQT=QT", {"T", "L"}},
      {"&name_ckball=value_ckball", {}},
      {"", {}},
      {kAllClasses.c_str(), {"T", "Z", "D", "K", "PK", "L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Ask ask{"北京", "上海"};
    ask.classes = c.flags;
    std::set<std::string> kinds;
    for (const std::string& code : TrainCodes(RowPieces(TicketPage(ask))))
      kinds.insert(kindOf(code));
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(SampleServiceTest, UnknownOrBlankStationsGiveThePageWithoutRows) {
  const Ask asks[] = {
      {"火星", "上海"}, {" ", "上海"}, {"北京 ", "上海"}, {"", ""}, {"上海", "上海"}};
  for (const Ask& ask : asks) {
    SCOPED_TRACE("[" + ask.from + "] -> [" + ask.to + "]");
    std::string page = TicketPage(ask);
    EXPECT_FALSE(Between(page, "本次信息更新时间为", "\"").empty());
    EXPECT_EQ(page.find("parent.mygrid.addRow"), std::string::npos);
    EXPECT_NE(page.find("</script>"), std::string::npos);
  }
}

TEST_F(SampleServiceTest, SessionCookieOnlyForClientsWithoutOne) {
  const std::string stations =
      "/TrainQuery/autocomplete.do?method=getStationName&inputValue=BJ&date=20100201&a_dhx_rSeed=1";
  struct Case {
    const char* name;
    std::function<Reply(const std::string& headers)> ask;
  } cases[] = {
      {"ticket query",
       [](const std::string& h) {
         return Post("/TrainQuery/iframeLeftTicketByStation.jsp", TicketBody({"北京", "上海"}), h);
       }},
      {"station names", [&](const std::string& h) { return Get(stations, h); }},
      {"train list",
       [](const std::string& h) {
         return Post("/TrainQuery/autocomplete.do",
                     "method=queryststrainall&fromstation=&tostation=&date=20100201", h);
       }},
  };
  static const std::regex cookie("\r\nSet-Cookie: JSESSIONID=([0-9A-Za-z]{16,}); Path=/(\r\n|$)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply first = c.ask("");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(first.head, match, cookie)) << first.head;
    std::string session = match[1];
    EXPECT_EQ(first.body.find(session), std::string::npos);
    Reply later = c.ask("Cookie: JSESSIONID=" + session + "\r\n");
    EXPECT_EQ(later.status, 200);
    EXPECT_EQ(later.head.find("Set-Cookie"), std::string::npos);
    // A new client gets a session of its own.
    Reply another = c.ask("");
    EXPECT_TRUE(std::regex_search(another.head, cookie));
    EXPECT_EQ(another.head.find("JSESSIONID=" + session), std::string::npos);
  }
}

TEST_F(SampleServiceTest, StationNamesByInitials) {
  struct Case {
    const char* input;
    const char* first;     // "" when nothing matches
    const char* includes;  // another station that must be offered
  } cases[] = {
      {"BJ", "北京", "北京西"},
      {"bj", "北京", "北京南"},
      {"SH", "上海", "上海虹桥"},
      {"SHHQ", "上海虹桥", ""},
      {"CS", "长沙", ""},
      {"GZ", "广州", "广州东"},
      {"HEB", "哈尔滨", ""},
      {"WLMQ", "乌鲁木齐", ""},
      {"SJZ", "石家庄", ""},
      {"XYZQ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Reply reply =
        Get("/TrainQuery/autocomplete.do?method=getStationName&inputValue=" + std::string(c.input) +
            "&date=20100201&a_dhx_rSeed=1292880000000");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(reply.body.find("\n</complete>"), std::string::npos);
    EXPECT_EQ(reply.body.find("</option><"), std::string::npos);  // a line break between
    std::vector<Option> options = Options(reply.body);
    if (*c.first == '\0') {
      EXPECT_TRUE(options.empty());
      continue;
    }
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.front().text, c.first);
    bool included = *c.includes == '\0';
    for (const Option& option : options) {
      EXPECT_EQ(option.value, option.text);
      included = included || option.text == c.includes;
    }
    EXPECT_TRUE(included);
  }
  // Stations whose initials are exactly the input come before longer ones: 湛江 (ZJ)
  // before 张家口 (ZJK).
  std::vector<std::string> zj;
  for (const Option& option :
       Options(Get("/TrainQuery/autocomplete.do?method=getStationName&inputValue=ZJ&date=20100201")
                   .body)) {
    zj.push_back(option.text);
  }
  auto zhanjiang = std::find(zj.begin(), zj.end(), "湛江");
  auto zhangjiakou = std::find(zj.begin(), zj.end(), "张家口");
  ASSERT_NE(zhangjiakou, zj.end());
  EXPECT_LT(zhanjiang, zhangjiakou);
  // Many stations share a first initial; the list stays short.
  Reply many = Get("/TrainQuery/autocomplete.do?method=getStationName&inputValue=Z&date=20100201");
  EXPECT_GT(Options(many.body).size(), 5u);
  EXPECT_LE(Options(many.body).size(), 20u);
}

TEST_F(SampleServiceTest, TrainListMatchesTheTicketRowsOfThePair) {
  const std::pair<const char*, const char*> pairs[] = {
      {"北京", "上海"}, {"北京", "长沙"}, {"北京西", "广州"}, {"上海", "广州"}, {"广州", "北京西"}};
  static const std::regex entry("([0-9A-Z]+)（(.+?)－(.+?)）");
  for (const auto& [from, to] : pairs) {
    SCOPED_TRACE(std::string(from) + " -> " + to);
    std::vector<Option> options = TrainList(from, to);
    std::set<std::string> codes, kinds;
    for (const Option& option : options) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(option.text, match, entry)) << option.text;
      EXPECT_EQ(match[1], option.value);
      codes.insert(option.value);
      kinds.insert(option.value.substr(0, 1));
    }
    EXPECT_EQ(codes.size(), options.size());
    EXPECT_GE(kinds.size(), 3u);  // several classes on every pair a traveller would try
    EXPECT_EQ(codes, TrainCodes(RowPieces(TicketPage({from, to}))));
  }
  EXPECT_TRUE(TrainList("火星", "上海").empty());
}

TEST_F(SampleServiceTest, CityWeatherNamesTheGbkCityEscaped) {
  struct Case {
    const char* query;     // after city=
    const char* contains;  // UTF-8
    const char* absent;
  } cases[] = {
      {"%C9%CF%BA%A3", "上海", ""},
      {"%B1%B1%BE%A9%CE%F7", "北京西", ""},
      {"\xB3\xA4\xC9\xB3", "长沙", ""},  // raw GBK bytes, as the program writes the address
      {"%3Cb%3E%26%22", "&lt;b&gt;&amp;&quot;", "<b>"},
      {"", "请输入", "天气预报</h1>"},
      {"%FF%FE", "无法识别", "天气预报</h1>"},
      {"%B1", "无法识别", "天气预报</h1>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Reply reply = Get(std::string("/weather/get.asp?city=") + c.query);
    ASSERT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(reply.body.find(c.contains), std::string::npos) << reply.body;
    if (*c.absent != '\0') {
      EXPECT_EQ(reply.body.find(c.absent), std::string::npos);
    }
  }
  // The forecast itself depends on the city.
  auto forecast = [](const std::string& city) {
    return Between(Get("/weather/get.asp?city=" + city).body, "<table>", "</table>");
  };
  EXPECT_NE(forecast("%C9%CF%BA%A3"), forecast("%B1%B1%BE%A9"));
}

// Every day of the timetable's year 2010 (not a leap year: no 29 February) is answered
// with rows dated that day; the first day past the end of each month is refused.
TEST_F(SampleServiceTest, EveryDayOfTheYearIsAnsweredAndOnlyThose) {
  auto twoDigits = [](unsigned n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  int answered = 0;
  for (unsigned m = 1; m <= 12; ++m) {
    for (unsigned d = 1; d <= 32; ++d) {
      const std::string mm = twoDigits(m), dd = twoDigits(d);
      SCOPED_TRACE("2010-" + mm + "-" + dd);
      Ask ask{"北京", "上海"};
      ask.month = mm;
      ask.day = dd;
      Reply reply = Post("/TrainQuery/iframeLeftTicketByStation.jsp", TicketBody(ask));
      const std::chrono::year_month_day date{std::chrono::year(2010), std::chrono::month(m),
                                             std::chrono::day(d)};
      if (!date.ok()) {
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body.rfind("nday3: ", 0), 0u) << reply.body;
        break;  // the later days of the month are no more real
      }
      ++answered;
      ASSERT_EQ(reply.status, 200);
      auto rows = RowPieces(reply.body);
      ASSERT_FALSE(rows.empty());
      for (const auto& row : rows) EXPECT_EQ(row.at(17).substr(0, 8), "2010" + mm + dd);
    }
  }
  EXPECT_EQ(answered, 365);
}

// What the program sends, in each form it can take, is answered as before.
TEST_F(SampleServiceTest, TheProgramsRequestsAreAnswered) {
  const std::string rows = TicketPage({"北京", "上海"});
  ASSERT_FALSE(RowPieces(rows).empty());
  // The three passenger types and a one-digit month and day get the same page.
  for (const char* lx : {"0X", "0M"}) {
    SCOPED_TRACE(lx);
    Reply reply = Post("/TrainQuery/iframeLeftTicketByStation.jsp",
                       WithField(TicketBody({"北京", "上海"}), "lx", lx));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, rows);
  }
  Ask shortDigits{"北京", "上海"};
  shortDigits.month = "2";
  shortDigits.day = "1";
  EXPECT_EQ(TicketPage(shortDigits), rows);
  // The lookups on the first and the last day of the year and on the last of February.
  for (const char* date : {"20100101", "20100228", "20101231"}) {
    SCOPED_TRACE(date);
    Reply stations = Get("/TrainQuery/autocomplete.do?method=getStationName&inputValue=BJ&date=" +
                         std::string(date) + "&a_dhx_rSeed=1292880000000");
    EXPECT_EQ(stations.status, 200);
    EXPECT_FALSE(Options(stations.body).empty());
    Reply trains = Post("/TrainQuery/autocomplete.do",
                        "method=queryststrainall&fromstation=" + Encode("北京") +
                            "&tostation=" + Encode("上海") + "&date=" + date);
    EXPECT_EQ(trains.status, 200);
    EXPECT_FALSE(Options(trains.body).empty());
  }
}

// A form that lacks a field the program always sends, or holds a value that asks for
// nothing, gets a 400 and one line naming the field, never rows or options.
TEST_F(SampleServiceTest, BadFormsGetA400NamingTheField) {
  const std::optional<std::string> leftOut;
  // Each endpoint with a good form that the cases change, and how it is sent.
  struct Endpoint {
    std::string form;
    std::function<Reply(const std::string& form)> send;
  };
  const Endpoint ticket{TicketBody({"北京", "上海"}),  // 1 February
                        [](const std::string& form) {
                          return Post("/TrainQuery/iframeLeftTicketByStation.jsp", form);
                        }};
  const Endpoint stations{
      "method=getStationName&inputValue=BJ&date=20100201&a_dhx_rSeed=1292880000000",
      [](const std::string& form) { return Get("/TrainQuery/autocomplete.do?" + form); }};
  const Endpoint trains{
      "method=queryststrainall&fromstation=" + Encode("北京") + "&tostation=" + Encode("上海") +
          "&date=20100201",
      [](const std::string& form) { return Post("/TrainQuery/autocomplete.do", form); }};
  struct Case {
    const Endpoint& endpoint;
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;
    const char* field;
    const char* reason;  // a part of the reason given
  } cases[] = {
      {ticket, {{"nmonth3", "abc"}}, "nmonth3", "not a number"},
      {ticket, {{"nday3", "-5"}}, "nday3", "not a number"},
      {ticket, {{"nmonth3", ""}}, "nmonth3", "not a number"},
      {ticket, {{"nday3", "1x"}}, "nday3", "not a number"},
      {ticket, {{"nday3", "001"}}, "nday3", "not a number"},
      {ticket, {{"nday3", "+1"}}, "nday3", "not a number"},
      {ticket, {{"nmonth3", "13"}}, "nmonth3", "no month 13"},
      {ticket, {{"nmonth3", "0"}}, "nmonth3", "no month 0"},
      {ticket, {{"nday3", "0"}}, "nday3", "February 2010 has no day 0"},
      {ticket, {{"nday3", "30"}}, "nday3", "February 2010 has no day 30"},
      {ticket, {{"nday3", "29"}}, "nday3", "February 2010 has no day 29"},
      {ticket, {{"nmonth3", "04"}, {"nday3", "31"}}, "nday3", "April 2010 has no day 31"},
      {ticket, {{"nmonth3", "13"}, {"nday3", "40"}}, "nmonth3", "no month 13"},
      {ticket, {{"rFlag", "6"}}, "rFlag", "not one of 1, 2, 3, 4, 5"},
      {ticket, {{"rFlag", ""}}, "rFlag", "not one of"},
      {ticket, {{"lx", "01"}}, "lx", "not one of 00, 0X, 0M"},
      {ticket, {{"lx", leftOut}}, "lx", "missing"},
      {ticket, {{"nmonth3", leftOut}}, "nmonth3", "missing"},
      {ticket, {{"nday3", leftOut}}, "nday3", "missing"},
      {ticket, {{"startStation_ticketLeft", leftOut}}, "startStation_ticketLeft", "missing"},
      {ticket, {{"arriveStation_ticketLeft", leftOut}}, "arriveStation_ticketLeft", "missing"},
      {ticket, {{"trainCode", leftOut}}, "trainCode", "missing"},
      {ticket, {{"rFlag", leftOut}}, "rFlag", "missing"},
      {stations, {{"method", "getStationNames"}}, "method", "not one of"},
      {stations, {{"method", leftOut}}, "method", "missing"},
      {stations, {{"inputValue", leftOut}}, "inputValue", "missing"},
      {stations, {{"date", leftOut}}, "date", "missing"},
      {stations, {{"date", "20100230"}}, "date", "February 2010 has no day 30"},
      {stations, {{"date", "20101301"}}, "date", "no month 13"},
      {stations, {{"date", "20100100"}}, "date", "January 2010 has no day 0"},
      {stations, {{"date", "20110201"}}, "date", "not 2010 followed by"},
      {stations, {{"date", "2010021"}}, "date", "not 2010 followed by"},
      {stations, {{"date", "2010-2-1"}}, "date", "not 2010 followed by"},
      {trains, {{"method", "queryTrains"}}, "method", "not one of"},
      {trains, {{"fromstation", leftOut}}, "fromstation", "missing"},
      {trains, {{"tostation", leftOut}}, "tostation", "missing"},
      {trains, {{"date", leftOut}}, "date", "missing"},
      {trains, {{"date", "20100229"}}, "date", "February 2010 has no day 29"},
  };
  for (const Case& c : cases) {
    std::string form = c.endpoint.form;
    for (const auto& [key, value] : c.changes) form = WithField(form, key, value);
    SCOPED_TRACE(form);
    Reply reply = c.endpoint.send(form);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body.rfind(std::string(c.field) + ": ", 0), 0u) << reply.body;
    EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << reply.body;  // one line
    EXPECT_EQ(reply.body.find("addRow"), std::string::npos);
    EXPECT_EQ(reply.body.find("<option"), std::string::npos);
  }
}

// Clients trickling their heads and idle connections, in crowds of every size: other
// requests are answered while the service still waits for every one of them (a service
// that gave each of them a worker would answer only once some were cut off).
TEST_F(SampleServiceTest, SlowAndIdleClientsHoldUpNoOneElse) {
#ifndef _WIN32
  // A thousand connections want as many descriptors, here and in the service.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
#endif
  struct Case {
    const char* name;
    int trickling;
    std::chrono::milliseconds interval;
    int idle;
  };
  const Case cases[] = {
      {"twenty trickling, a hundred idle", 20, 1s, 100},
      {"300 sending a header line a second", 300, 1s, 0},
      {"1,000 sending a header line a second", 1000, 1s, 0},
      {"300 idle", 0, 1s, 300},
  };
  const int port = service_->port();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TricklingClients slow(port, c.trickling, c.interval, 10);
    ASSERT_EQ(slow.sockets().size(), static_cast<std::size_t>(c.trickling));
    std::vector<int> idle;
    for (int i = 0; i < c.idle; ++i) {
      int fd = Connect(port);
      if (fd >= 0) idle.push_back(fd);
    }
    ASSERT_EQ(idle.size(), static_cast<std::size_t>(c.idle));
    if (c.trickling > 0) slow.WaitForLines(1);  // well within the 10 s a request may take

    std::string page = TicketPage({"北京", "上海"});
    EXPECT_FALSE(RowPieces(page).empty());
    EXPECT_FALSE(TrainList("北京", "上海").empty());
    EXPECT_EQ(Get("/m/pn12/weather.htm").status, 200);

    // All of them looked at in one call: one at a time, a thousand looks take long enough
    // under a loaded Wine for the first clients' 10 s to run out meanwhile.
    std::vector<int> all = slow.sockets();
    all.insert(all.end(), idle.begin(), idle.end());
    EXPECT_EQ(CountReadable(all), 0) << "of " << all.size() << " clients";
    for (int fd : idle) CloseSocket(fd);
  }
}

// A head that trickles on, a body that stops short and a connection that sends nothing
// are all ended, the first two with a 408; a client that is slow but completes its
// request in time gets its answer. The service gives each request 4 s (and 2 s of
// silence) instead of its usual 10, so that the test does not wait those out.
TEST_F(SampleServiceTest, RequestsThatNeverCompleteAreCutOff) {
  const SampleService quick("00:00", 4);
  const int port = quick.port();
  const auto start = std::chrono::steady_clock::now();
  TricklingClients trickling(port, 1, 1s, 60);  // would go on for a minute
  ASSERT_EQ(trickling.sockets().size(), 1u);
  int idle = Connect(port);
  int shortBody = Connect(port);
  ASSERT_GE(idle, 0);
  ASSERT_GE(shortBody, 0);
  const std::string cut =
      "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\n"
      "method=queryststrainall";
  Send(shortBody, cut);

  // The whole ticket query, sent in three parts half a second apart.
  int patient = Connect(port);
  ASSERT_GE(patient, 0);
  const std::string request =
      "POST /TrainQuery/iframeLeftTicketByStation.jsp HTTP/1.1\r\n"
      "Host: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded"
      "\r\nContent-Length: " +
      std::to_string(TicketBody({"北京", "上海"}).size()) + "\r\n\r\n" +
      TicketBody({"北京", "上海"});
  const std::size_t third = request.size() / 3;
  for (std::size_t at = 0; at < request.size(); at += third) {
    if (at > 0) std::this_thread::sleep_for(500ms);
    std::string part = request.substr(at, third);
    Send(patient, part);
  }
  std::optional<std::string> answer = UntilClosed(patient, start + 30s);
  CloseSocket(patient);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(answer->find("parent.mygrid.addRow("), std::string::npos);

  std::optional<std::string> head = UntilClosed(trickling.sockets().front(), start + 30s);
  ASSERT_TRUE(head.has_value()) << "still open after 30 s";
  EXPECT_EQ(head->rfind("HTTP/1.1 408 ", 0), 0u) << *head;
  std::optional<std::string> body = UntilClosed(shortBody, start + 30s);
  ASSERT_TRUE(body.has_value()) << "still open after 30 s";
  EXPECT_EQ(body->rfind("HTTP/1.1 408 ", 0), 0u) << *body;
  std::optional<std::string> nothing = UntilClosed(idle, start + 30s);
  ASSERT_TRUE(nothing.has_value()) << "still open after 30 s";
  EXPECT_EQ(*nothing, "");
  CloseSocket(idle);
  CloseSocket(shortBody);
}

// Requests whose head the service cannot take as it stands are answered with a 400 at
// once, not left waiting for more until they time out.
TEST_F(SampleServiceTest, HeadsThatCannotBeServedAreRefusedAtOnce) {
  const std::string post = "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  struct Case {
    const char* name;
    std::string request;
  };
  const Case cases[] = {
      {"a head that passes 64 KiB without its end",
       "GET /m/pn12/weather.htm HTTP/1.1\r\nX-Long: " + std::string(70000, 'a') + "\r\n"},
      {"a length that is no number", post + "Content-Length: abc\r\n\r\n"},
      {"a chunked body", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nmetho\r\n0\r\n\r\n"},
      {"two lengths that differ", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nmetho"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    int fd = Connect(service_->port());
    ASSERT_GE(fd, 0);
    Send(fd, c.request);
    std::optional<std::string> answer = UntilClosed(fd, start + 30s);
    CloseSocket(fd);
    ASSERT_TRUE(answer.has_value()) << "still open after 30 s";
    EXPECT_EQ(answer->rfind("HTTP/1.1 400 ", 0), 0u) << answer->substr(0, 80);
  }
}

// Crowds of clients that each send a whole head announcing a body, then one byte a
// second: a chunked body, a length far past the limit, a wait for "100 Continue", a body
// of a declared length. None of them holds a worker: the program's requests are answered
// meanwhile, and each client has had only what its kind is owed (a service that gave them
// its 256 workers would answer the others only once some were cut off, with a 408).
TEST_F(SampleServiceTest, SlowClientsOfEveryKindHoldNoWorker) {
  RaiseFileLimit();
  const std::string post =
      "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n";
  struct Case {
    const char* name;
    std::string head;
    std::string trickle;
    std::string owed;  // what each client has had meanwhile, or how that begins
    bool owedWhole;
  };
  const Case cases[] = {
      {"a chunked body", post + "Transfer-Encoding: chunked\r\n\r\n", "5\r\nmetho\r\n", "", true},
      {"a length of 999,999,999", post + "Content-Length: 999999999\r\n\r\n",
       "method=", "HTTP/1.1 413 ", false},
      {"a wait for 100 Continue", post + "Content-Length: 100\r\nExpect: 100-continue\r\n\r\n",
       "method=", "HTTP/1.1 100 Continue\r\n\r\n", true},
      {"a body of 100 bytes", post + "Content-Length: 100\r\n\r\n", "method=", "", true},
  };
  const int port = service_->port();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TricklingClients slow(port, 300, 1s, 10, c.head, c.trickle);
    ASSERT_EQ(slow.sockets().size(), 300u);
    slow.WaitForLines(1);  // well within the 10 s a request may take

    std::string page = TicketPage({"北京", "上海"});
    EXPECT_FALSE(RowPieces(page).empty());
    EXPECT_FALSE(TrainList("北京", "上海").empty());
    EXPECT_EQ(Get("/m/pn12/weather.htm").status, 200);

    if (c.owed.empty()) {
      // All of them looked at in one call, as above.
      EXPECT_EQ(CountReadable(slow.sockets()), 0) << "of " << slow.sockets().size() << " clients";
      continue;
    }
    int unowed = 0;
    for (int fd : slow.sockets()) {
      const std::string got = Available(fd);
      if (c.owedWhole ? got != c.owed : got.rfind(c.owed, 0) != 0) {
        if (++unowed == 1) ADD_FAILURE() << "a client had \"" << got.substr(0, 40) << "\"";
      }
    }
    EXPECT_EQ(unowed, 0) << "of " << slow.sockets().size() << " clients";
    if (c.owedWhole) {
      EXPECT_EQ(CountReadable(slow.sockets()), 0) << "more than was owed came";
    }
  }
}

// The limits as the README states them, at their edges, on both fronts alike; a chunked
// body is read as the same form sent whole.
TEST_F(SampleServiceTest, RequestsAtTheEdgesOfTheLimits) {
  const std::string form = "method=getStationName&inputValue=bj&date=20100201";
  // The form made `size` bytes long by a field that the service does not read.
  auto padded = [&form](std::size_t size) {
    return form + "&pad=" + std::string(size - form.size() - 5, 'a');
  };
  const std::string formType = "Content-Type: application/x-www-form-urlencoded\r\n";
  auto post = [](const std::string& headers, const std::string& body) {
    return "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  auto chunked = [&formType](const std::string& chunks, const std::string& headers = "") {
    return "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n" + formType + headers +
           "Transfer-Encoding: chunked\r\n\r\n" + chunks;
  };
  // `body` in chunks of at most 4 KiB, the last chunk and no trailer.
  auto inChunks = [](const std::string& body) {
    std::string chunks;
    for (std::size_t at = 0; at < body.size(); at += 4096) {
      const std::string piece = body.substr(at, 4096);
      char size[16];
      std::snprintf(size, sizeof size, "%zx", piece.size());
      chunks += std::string(size) + "\r\n" + piece + "\r\n";
    }
    return chunks + "0\r\n\r\n";
  };
  // A GET of the weather page whose request line, or one header line, is `size` bytes
  // long without its line end.
  auto requestLine = [](std::size_t size) {
    const std::string target = "/m/pn12/weather.htm?";
    return "GET " + target + std::string(size - target.size() - 13, 'a') +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  };
  auto headerLine = [](std::size_t size) {
    return "GET /m/pn12/weather.htm HTTP/1.1\r\nX: " + std::string(size - 3, 'a') + "\r\n\r\n";
  };
  // A head of `lines` header lines of 1 KiB each, with its end or without.
  auto longHead = [](int lines, bool ended) {
    std::string head = "GET /m/pn12/weather.htm HTTP/1.1\r\n";
    for (int i = 0; i < lines; ++i)
      head += "X-" + std::to_string(1000 + i) + ": " + std::string(1014, 'a') + "\r\n";
    return ended ? head + "\r\n" : head;
  };
  struct Case {
    const char* name;
    std::string request;
    int status;
    bool options;  // the reply lists stations
  };
  const Case cases[] = {
      {"a header line of 8,190 bytes", headerLine(8190), 200, false},
      {"a header line of 8,191 bytes", headerLine(8191), 400, false},
      {"a request line of 8,190 bytes", requestLine(8190), 200, false},
      {"a request line of 8,191 bytes", requestLine(8191), 414, false},
      {"a head of 60 KiB", longHead(60, true), 200, false},
      {"a head past 64 KiB without its end", longHead(66, false), 400, false},
      {"a form body of 8,192 bytes", post(formType, padded(8192)), 200, true},
      {"a form body of 8,193 bytes", post(formType, padded(8193)), 413, false},
      {"another body of 1 MiB", post("Content-Type: text/plain\r\n", padded(1 << 20)), 200, true},
      {"another body of 1 MiB and a byte, announced only",
       "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", 413, false},
      {"a chunked body with an extension and a trailer",
       chunked("5;x=1\r\n" + form.substr(0, 5) + "\r\n" +
               [&form] {
                 char size[16];
                 std::snprintf(size, sizeof size, "%zX", form.size() - 5);
                 return std::string(size);
               }() +
               "\r\n" + form.substr(5) + "\r\n0\r\nX-After: 1\r\n\r\n"),
       200, true},
      {"a chunked form body of 8,192 bytes", chunked(inChunks(padded(8192))), 200, true},
      {"a chunked form body of 8,193 bytes", chunked(inChunks(padded(8193))), 413, false},
      {"a chunk size that is no number", chunked("zz\r\nmetho\r\n0\r\n\r\n"), 400, false},
      {"a chunk without its line end", chunked("5\r\nmethodd\r\n0\r\n\r\n"), 400, false},
      {"a chunked body and a length", chunked("5\r\nmetho\r\n0\r\n\r\n", "Content-Length: 5\r\n"),
       400, false},
      {"a coding other than chunked", post("Transfer-Encoding: gzip\r\n", form), 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = RawExchange(service_->port(), c.request);
    EXPECT_EQ(reply.status, c.status) << reply.head << "\n" << reply.body.substr(0, 80);
    if (c.options) {
      EXPECT_FALSE(Options(reply.body).empty()) << reply.body.substr(0, 80);
    }
  }
}

TEST_F(SampleServiceTest, FixedPagesAndUnknownPaths) {
  struct Case {
    const char* method;
    const char* target;
    int status;
  } cases[] = {
      {"GET", "/m/pn12/weather.htm", 200},
      {"GET", "/TrainQuery/iframeLeftTicketByStation.jsp", 404},
      {"GET", "/TrainQuery/nothing.jsp", 404},
      {"GET", "/weather/get.asp.bak", 404},
      {"POST", "/m/pn12/weather.htm", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    EXPECT_EQ(Exchange(service_->port(), c.method, c.target).status, c.status);
  }
  std::string weather = Get("/m/pn12/weather.htm").body;
  EXPECT_NE(weather.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(weather.find("北京"), std::string::npos);
}

// A class sold out on a train has 2 tickets again in minutes 10 to 14 of every quarter hour
// of the service's local clock, and every other count stays as it is.
TEST(SampleServiceProcess, SoldOutClassesGetTwoTicketsBackLateInEveryQuarterHour) {
  auto counts = [](const SampleService& service) {
    const Reply reply =
        Exchange(service.port(), "POST", "/TrainQuery/iframeLeftTicketByStation.jsp",
                 TicketBody({"北京", "上海"}));
    EXPECT_EQ(reply.status, 200);
    std::vector<std::string> all;
    for (const auto& row : RowPieces(reply.body))
      all.insert(all.end(), row.begin() + 8, row.begin() + 16);
    return all;
  };
  const std::vector<std::string> plain = counts(SampleService("00:00"));
  ASSERT_NE(std::find(plain.begin(), plain.end(), "0"), plain.end()) << "no sold-out class";
  std::vector<std::string> returned = plain;
  std::replace(returned.begin(), returned.end(), std::string("0"), std::string("2"));
  const struct {
    const char* clock;
    bool back;
  } cases[] = {{"07:09", false}, {"07:10", true}, {"07:14", true},
               {"07:15", false}, {"12:40", true}, {"23:59", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(counts(SampleService(c.clock)), c.back ? returned : plain) << c.clock;
  }
  // A clock that is no time of day is refused.
  for (const char* bad : {"24:00", "12:60", "7:30", "0730", "ab:cd"})
    EXPECT_EQ(ExitCode(SampleService::path(), std::string("--port 0 --clock ") + bad), 2) << bad;
  // So is a request time that is no whole number of seconds from 1 to 3600.
  for (const char* bad : {"0", "-1", "3601", "1.5", "x"}) {
    EXPECT_EQ(ExitCode(SampleService::path(), std::string("--port 0 --request-seconds ") + bad), 2)
        << bad;
  }
}

TEST(SampleServiceProcess, OwnPortsStopOnDestructionAndRefuseATakenPort) {
  int stoppedPort = 0;
  {
    SampleService one, two;
    EXPECT_NE(one.port(), two.port());
    EXPECT_EQ(one.hostPort(), "127.0.0.1:" + std::to_string(one.port()));
    one.PointProgramHere();
    EXPECT_STREQ(std::getenv("QUENLOR_TICKET_HOST"), one.hostPort().c_str());
    EXPECT_STREQ(std::getenv("QUENLOR_WEATHER_HOST"), one.hostPort().c_str());
    EXPECT_STREQ(std::getenv("QUENLOR_WEATHER_MOBILE_HOST"), one.hostPort().c_str());
    EXPECT_EQ(std::string(std::getenv("QUENLOR_HOME_PAGE")), "http://" + one.hostPort() + "/");
    EXPECT_EQ(Exchange(one.port(), "GET", "/").status, 200);
    // A second service on a port that is taken fails instead of sharing it.
    const int code = ExitCode(SampleService::path(), "--port " + std::to_string(one.port()));
    EXPECT_GT(code, 0);
    stoppedPort = two.port();
  }
  EXPECT_EQ(Exchange(stoppedPort, "GET", "/").status, 0);
}

// Under a sanitizer the service's resident memory also holds the shadow of every byte it
// touches and, under AddressSanitizer, the freed blocks kept back from reuse, so there it
// says little about what the service itself holds; the counts of requests taken in and
// refused still do.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentMemoryTells = false;
#else
constexpr bool kResidentMemoryTells = true;
#endif

// A thousand clients that each announce a body of 1 MiB and send all of it but its last
// byte: the service takes in as many as fit into the 64 MiB that all waiting requests may
// hold, answers every later one (and any other that does not fit) with a 503 at once,
// and grows by about that much only. Once they have gone it has all of it again: the second
// case takes in as many, and a plain request is answered.
TEST(SampleServiceProcess, WaitingRequestsHoldAtMost64MiBTogether) {
  RaiseFileLimit();
  SampleService service;
  const int port = service.port();
  constexpr std::size_t kBound = 64 << 20;
  constexpr std::size_t kBody = 1 << 20;
  struct Case {
    const char* name;
    bool expectContinue;  // each client waits for its "100 Continue" before its body
  };
  const Case cases[] = {{"the body right after the head", false},
                        {"the body after 100 Continue", true}};
  const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = service.residentBytes();
    const std::string head =
        "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Length: " +
        std::to_string(kBody) + "\r\n" + (c.expectContinue ? "Expect: 100-continue\r\n" : "") +
        "\r\n";
    std::vector<int> clients;
    for (int i = 0; i < 1000; ++i) {
      const int fd = Connect(port);
      ASSERT_GE(fd, 0);
      Send(fd, head);
      clients.push_back(fd);
    }
    // One more, answered once every head before it has been read: it does not fit either.
    const std::string waiting =
        head.find("Expect:") == std::string::npos
            ? head.substr(0, head.size() - 2) + "Expect: 100-continue\r\n\r\n"
            : head;
    EXPECT_EQ(RawExchange(port, waiting).status, 503);

    std::vector<int> taken;
    int refused = 0;
    int other = 0;
    for (int fd : clients) {
      if (c.expectContinue) WaitReadable(fd, 5000);
      const std::string got = Available(fd);
      if (got == (c.expectContinue ? goOn : "")) {
        taken.push_back(fd);
      } else if (got.rfind("HTTP/1.1 503 ", 0) == 0) {
        ++refused;
      } else if (++other == 1) {
        ADD_FAILURE() << "a client had \"" << got.substr(0, 40) << "\"";
      }
    }
    EXPECT_EQ(other, 0) << "of " << clients.size() << " clients";
    EXPECT_GE(taken.size(), kBound / kBody - 2);
    EXPECT_LE(taken.size(), kBound / kBody);
    EXPECT_EQ(refused + taken.size(), clients.size());

    // The bodies but for their last bytes, and the service's memory while it reads them.
    const std::string body(kBody - 1, 'a');
    for (int fd : taken) Send(fd, body);
    std::size_t most = before;
    for (int look = 0; look < 40; ++look) {
      most = std::max(most, service.residentBytes());
      std::this_thread::sleep_for(50ms);
    }
    if (kResidentMemoryTells) {
      EXPECT_LE(most, before + kBound + (32 << 20)) << "from " << before;
    }
    EXPECT_EQ(CountReadable(taken), 0) << "a taken client was answered before its body was whole";
    for (int fd : clients) CloseSocket(fd);
  }
  EXPECT_EQ(Exchange(port, "GET", "/m/pn12/weather.htm").status, 200);
}

#ifdef _WIN32
// The Windows launcher, which has no process id to stop, stops the service by its port:
// the service ends and so do its connections, at once rather than after their silence.
TEST(SampleServiceProcess, StopByPortEndsTheServiceAndItsConnections) {
  SampleService service;
  const std::string port = std::to_string(service.port());
  const int waiting = Connect(service.port());
  ASSERT_GE(waiting, 0);
  Send(waiting, "GET / HTTP/1.1\r\n");  // a head that never ends
  EXPECT_EQ(Exchange(service.port(), "GET", "/").status, 200);

  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(ExitCode(SampleService::path(), "--stop " + port), 0);
  // Well within the 5 s of silence after which the connection would end anyway.
  std::optional<std::string> left = UntilClosed(waiting, asked + 3s);
  CloseSocket(waiting);
  ASSERT_TRUE(left.has_value()) << "the connection outlived the stop";
  EXPECT_EQ(*left, "") << "a stop is no time-out";
  EXPECT_EQ(Exchange(service.port(), "GET", "/").status, 0);
  EXPECT_GT(ExitCode(SampleService::path(), "--stop " + port), 0) << "nothing left to stop";
}

// Started by a command interpreter that is then ended, as a launcher's would end, the
// service ends too.
TEST(SampleServiceProcess, EndsWithTheProcessThatStartedIt) {
  // A free port: the system's choice for a socket that is closed again.
  int port = 0;
  {
    const int probe = NewSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
    CloseSocket(probe);
  }
  std::string commandLine = "cmd.exe /d /c \"\"" + SampleService::path() + "\" --port " +
                            std::to_string(port) + " >nul\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &started));
  CloseHandle(started.hThread);
  auto answers = [port] { return Exchange(port, "GET", "/").status == 200; };
  const auto start = std::chrono::steady_clock::now();
  while (!answers() && std::chrono::steady_clock::now() < start + 10s) {
    std::this_thread::sleep_for(50ms);
  }
  const bool cameUp = answers();
  TerminateProcess(started.hProcess, 1);
  WaitForSingleObject(started.hProcess, INFINITE);
  CloseHandle(started.hProcess);
  ASSERT_TRUE(cameUp) << "the service did not come up on port " << port;
  const auto ended = std::chrono::steady_clock::now();
  while (answers() && std::chrono::steady_clock::now() < ended + 5s) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(answers()) << "the service outlived the process that started it";
  if (answers()) ExitCode(SampleService::path(), "--stop " + std::to_string(port));
}
#endif

}  // namespace
