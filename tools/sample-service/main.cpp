// A loopback stand-in for the ticketing service and the two weather sites that the
// program talks to: `quenlor-sample-service [--port N] [--clock HH:MM] [--request-seconds S]`
// (port 8306 by default, 0 for any free port; the clock fixes the local time of day that
// returned tickets follow, and S the time a client has for its request, 10 s by default,
// both for tests). It listens on 127.0.0.1 only, prints one line saying where, keeps no
// files, and stops on SIGTERM or SIGINT (on Windows: Ctrl+C, Ctrl+Break, the console
// closing, the end of the process that started it, or `quenlor-sample-service --stop N`
// for the service on port N).
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "form.h"
#include "http_server.h"
#include "pages.h"
#include "timetable.h"

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kXml = "text/xml; charset=UTF-8";

std::string NewSessionId() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static const char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[random() % 16];
  return id;
}

// The ticketing service hands every new client a session; a client is new when it
// brings no session cookie.
void StartSessionIfNew(const HttpRequest& request, HttpResponse& response) {
  if (request.Header("cookie").find("JSESSIONID=") != std::string::npos) return;
  response.headers.emplace_back("Set-Cookie", "JSESSIONID=" + NewSessionId() + "; Path=/");
}

// The request's values: the query string, then for a POST the form body, which wins
// (read whatever its declared type, since raw spaces make it no strict form anyway).
Form RequestForm(const HttpRequest& request) {
  Form form = ParseForm(request.query);
  if (request.method == "POST") {
    for (auto& [key, value] : ParseForm(request.body)) form.insert_or_assign(key, value);
  }
  return form;
}

std::string Value(const Form& form, const char* key) {
  auto found = form.find(key);
  return found == form.end() ? std::string() : found->second;
}

HttpResponse Page(std::string body, const char* contentType = kHtml) {
  HttpResponse response;
  response.contentType = contentType;
  response.body = std::move(body);
  return response;
}

HttpResponse Status(int status, const std::string& text) {
  HttpResponse response;
  response.status = status;
  response.body = text + "\n";
  return response;
}

HttpResponse TicketQueryPage(const HttpRequest& request) {
  if (request.method != "POST") return Status(404, "not found");
  std::string problem;
  std::optional<TicketQuery> query = ReadTicketQuery(RequestForm(request), problem);
  HttpResponse response =
      query ? Page(TicketFramePage(*query, ServiceMinuteOfHour())) : Status(400, problem);
  StartSessionIfNew(request, response);
  return response;
}

HttpResponse Autocomplete(const HttpRequest& request) {
  if (request.method != "GET" && request.method != "POST") return Status(404, "not found");
  Form form = RequestForm(request);
  std::string problem;
  std::string method = FieldOneOf(form, "method", {"getStationName", "queryststrainall"}, problem);
  std::string body;
  if (method == "getStationName") {
    std::string input = RequiredField(form, "inputValue", problem);
    CheckLookupDate(form, "date", problem);
    if (problem.empty()) body = StationNamesXml(input);
  } else if (method == "queryststrainall") {
    std::string from = RequiredField(form, "fromstation", problem);
    std::string to = RequiredField(form, "tostation", problem);
    CheckLookupDate(form, "date", problem);
    if (problem.empty()) body = TrainListXml(from, to);
  }
  HttpResponse response = problem.empty() ? Page(body, kXml) : Status(400, problem);
  StartSessionIfNew(request, response);
  return response;
}

HttpResponse Route(const HttpRequest& request) {
  const std::string& path = request.path;
  if (path == "/TrainQuery/iframeLeftTicketByStation.jsp") return TicketQueryPage(request);
  if (path == "/TrainQuery/autocomplete.do") return Autocomplete(request);
  if (request.method != "GET") return Status(404, "not found");
  if (path == "/m/pn12/weather.htm") return Page(NationalWeatherPage());
  if (path == "/weather/get.asp") {
    return Page(CityWeatherPage(Value(ParseForm(request.query), "city")));
  }
  if (path == "/") return Page(HomePage());
  return Status(404, "not found");
}

#ifdef _WIN32
constexpr const char* kUsage =
    "usage: %s [--port N] [--clock HH:MM] [--request-seconds S] | --stop N\n";
#else
constexpr const char* kUsage = "usage: %s [--port N] [--clock HH:MM] [--request-seconds S]\n";
#endif

// Reads "HH:MM" (00:00 to 23:59) and fixes the service's clock at it.
bool FixClockAt(const std::string& text) {
  const bool shaped = text.size() == 5 && text[2] == ':' &&
                      std::isdigit(static_cast<unsigned char>(text[0])) &&
                      std::isdigit(static_cast<unsigned char>(text[1])) &&
                      std::isdigit(static_cast<unsigned char>(text[3])) &&
                      std::isdigit(static_cast<unsigned char>(text[4]));
  if (!shaped) return false;
  const int hour = std::stoi(text.substr(0, 2));
  const int minute = std::stoi(text.substr(3, 2));
  if (hour > 23 || minute > 59) return false;
  FixServiceClock(hour, minute);
  return true;
}

// Reads "S", from 1 to 3600, into the time every client has for its request.
bool SetRequestSeconds(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > 3600) return false;
  service_limits::SetRequestTime(std::chrono::seconds(value));
  return true;
}

// Reads `--port N` (or --port=N) into `port`, `--clock HH:MM` into the service's clock and
// `--request-seconds S` into its requests' time; on Windows also `--stop N`, which sets
// `stop`.
bool ParseArguments(int argc, char** argv, int& port, [[maybe_unused]] bool& stop) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::string text;
    if (argument == "--clock" && i + 1 < argc) {
      if (!FixClockAt(argv[++i])) return false;
      continue;
    }
    if (argument == "--request-seconds" && i + 1 < argc) {
      if (!SetRequestSeconds(argv[++i])) return false;
      continue;
    }
    if (argument == "--port" && i + 1 < argc) {
      text = argv[++i];
    } else if (argument.starts_with("--port=")) {
      text = argument.substr(7);
#ifdef _WIN32
    } else if (argument == "--stop" && i + 1 < argc) {
      text = argv[++i];
      stop = true;
#endif
    } else {
      return false;
    }
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8306;
  bool stop = false;
  if (!ParseArguments(argc, argv, port, stop)) {
    std::fprintf(stderr, kUsage, argv[0]);
    return 2;
  }
#ifdef _WIN32
  if (stop) {
    if (AskServiceToStop(port)) return 0;
    std::fprintf(stderr, "no service on 127.0.0.1:%d to stop\n", port);
    return 1;
  }
#endif
  for (const std::string& missing : StationsMissingFromTable()) {
    std::fprintf(stderr, "timetable station not in the station table: %s\n", missing.c_str());
    return 1;
  }

  // What stops the service is set up before any thread starts.
  PrepareServiceStop();
  const bool served = ServeOnLoopback(port, Route, [](int boundPort) {
    std::printf("listening on 127.0.0.1:%d\n", boundPort);
    std::fflush(stdout);
  });
  if (!served) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  // The connections were ended by the stop and their workers are done; nothing is left
  // to tear down but standard output.
  std::fflush(stdout);
  std::_Exit(0);
}
