// The information label 信息标签: the summary line of the last query, a prompt, or what
// failed. It shows one line: a longer one ends in "…" and shows whole in the label's tool tip.
#pragma once

#include "net/http_fetch.h"
#include "platform/text.h"

// Shows `line` (GBK) in green, as a query's summary or a prompt.
void ShowInformationLine(const Text& line);
// Shows in red what failed: `what` ("查询失败：" and the like), the words of `result` and
// the ticketing host as configured, as in 查询失败：无法连接余票查询服务（127.0.0.1:8306）。
void ShowRequestFailure(const Text& what, const HttpFetchResult& result);