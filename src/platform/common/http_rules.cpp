/*
 * Builds and redirects the hops of an exchange, settles its outcome, and serves the request handle
 * for every backend. HttpOpenRequest fills the record that FirstHop reads, and RedirectHop then
 * rewrites the hop in place. ExchangeOutcome judges the HttpReply that the reading functions reach
 * through ReplyOf.
 */
#include "platform/common/http_rules.h"

#include <utility>

Hop FirstHop(const HttpRequestBase& request, bool withBody) {
  Hop hop;
  hop.host = request.connection->host;
  hop.port = request.connection->port;
  hop.target = request.path;
  hop.verb = request.verb;
  hop.withBody = withBody;
  hop.withCredentials = true;
  return hop;
}

void RedirectHop(std::string host, std::uint16_t port, std::string target, long status, Hop& hop) {
  // Compared before the hop's host is overwritten. Nothing here sets the flag again, so a redirect
  // back to the first server still goes without credentials.
  if (host != hop.host || port != hop.port) hop.withCredentials = false;
  hop.host = std::move(host);
  hop.port = port;
  hop.target = std::move(target);
  // A 301 or 302 without a body keeps its verb; a 303 always becomes a GET.
  if (status == 303 || ((status == 301 || status == 302) && hop.withBody)) {
    hop.verb = "";
    hop.withBody = false;
    hop.keepBodyHeaders = false;
  }
}

HttpSendOutcome ExchangeOutcome(ExchangeEnd end, HttpReply& reply) {
  if (end == ExchangeEnd::kTooLarge) {
    reply.body.clear();
    // clear() alone would keep the capacity of the oversized body.
    reply.body.shrink_to_fit();
    return HttpSendOutcome::kTooLarge;
  }
  if (end == ExchangeEnd::kCut) {
    reply.body.clear();
    return HttpSendOutcome::kCut;
  }
  // An answered reply counts even when its body was cut short by the connection.
  if (reply.answered) return HttpSendOutcome::kAnswered;
  return reply.unreached ? HttpSendOutcome::kUnreached : HttpSendOutcome::kFailed;
}

HttpRequest* HttpOpenRequest(HttpConnection* connection, const std::string& verb,
                             const std::string& path) {
  // A line break would end the request line early, and a space would end the verb.
  if (!connection || HasLineBreakOrZero(verb) || HasLineBreakOrZero(path) ||
      verb.find(' ') != std::string::npos)
    return nullptr;
  HttpRequest* request = NewHttpRequest();
  // The downcast holds because every backend's HttpRequest is an HttpRequestBase.
  auto* opened = static_cast<HttpRequestBase*>(ReplyOf(request));
  opened->connection = connection;
  opened->verb = verb;
  opened->path = path.empty() ? "/" : path;
  return request;
}

void HttpClose(HttpConnection* connection) {
  delete connection;
}

std::vector<std::uint8_t> HttpTakeBody(HttpRequest* request) {
  if (!request) return {};
  // The body is moved out, so a second call returns an empty one.
  return std::move(ReplyOf(request)->body);
}

std::optional<std::string> HttpRawHeaders(HttpRequest* request) {
  if (!request) return std::nullopt;
  const HttpReply& reply = *ReplyOf(request);
  if (!reply.answered || reply.headerBlockTooLarge || reply.headerBlock.empty())
    return std::nullopt;
  return reply.headerBlock;
}

int HttpStatus(HttpRequest* request) {
  return request && ReplyOf(request)->answered ? static_cast<int>(ReplyOf(request)->status) : 0;
}

std::string HttpReplyHost(HttpRequest* request) {
  return request && ReplyOf(request)->answered ? ReplyOf(request)->replyHost : std::string();
}
