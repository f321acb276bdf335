#include "platform/common/browser_failure.h"

#include <string>

namespace {

// The host as HTML text: it comes from an address, which may hold the markup's own signs.
Text HtmlEscaped(const Text& text) {
  Text escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
        break;
    }
  }
  return escaped;
}

}  // namespace

Text BrowserFailureWords(BrowserFailure failure, int status) {
  switch (failure) {
    case BrowserFailure::kUnreached:
      return "无法连接天气服务"_gbk;
    case BrowserFailure::kTimedOut:
      return "天气服务没有回答"_gbk;
    case BrowserFailure::kErrorStatus:
      return "天气服务回答了错误"_gbk + std::to_string(status);
    case BrowserFailure::kUnreadable:
      break;
  }
  return "天气服务的回答无法识别"_gbk;
}

Text BrowserFailurePage(BrowserFailure failure, int status, const Text& host) {
  Text line = "天气页面无法打开："_gbk + BrowserFailureWords(failure, status);
  if (!host.empty()) line += "（"_gbk + HtmlEscaped(host) + "）"_gbk;
  // A plain page in the pane's white, in the window's small size.
  return "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>" + line +
         "</title></head><body style=\"margin:8px;font-size:12px;color:#333;"
         "background:#fff\"><p>" +
         line + "</p></body></html>";
}
