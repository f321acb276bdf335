// The information label 信息标签: the summary line of the last query, a prompt, or what
// failed. It shows one line: a longer one ends in "…" and shows whole in the label's tool tip.
#pragma once

#include "net/ticket_service.h"
#include "platform/text.h"
#include "window/controls.h"

// Shows `line` (GBK) in green, as a query's summary or a prompt.
void ShowInformationLine(const Text& line);
// Shows in red what failed: `what` ("查询失败：" and the like), the words of `result` and
// the ticketing host as configured, as in 查询失败：无法连接余票查询服务（127.0.0.1:8306）。
void ShowRequestFailure(const Text& what, const HttpFetchResult& result);
// Whether the text of the station box `box` can be sent as it stands: false, with the
// prompt 提示：站名中有无法查询的字符。, when it holds a character that GBK cannot carry (it
// would go out as "?").
bool StationTextCanBeSent(UnitId box);
// The same for both station boxes, 发站组合框 first.
bool StationTextsCanBeSent();