// The record through which HttpFetch and its worker pass one request and its reply: an
// in-memory byte stream. A text is written as its bytes and one zero byte, a byte-set as
// a 32-bit little-endian count and its bytes.
//
// Request layout (from the start): "Korvane", url, method, proxy, userName, password,
// headers, body. Reply layout, written by the worker over the request from the start:
// "Korvane_OK", the raw response header text, the body as a byte-set. The first text
// tells which of the two the record holds.
//
// The record's bytes are those of `stream` followed by those of `tail`. A reply's body is
// moved into `tail` as it is, so that a long body is never copied on its way through; the
// stream then ends with the body's count.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "net/http_fetch.h"
#include "platform/text.h"

// Constants that are never destroyed: a worker abandoned at the program's end may still
// read them while the program's static objects go.
inline constexpr std::string_view kRequestMarker = "Korvane";
inline constexpr std::string_view kReplyMarker = "Korvane_OK";

struct FetchHandoff {
  ByteSet stream;
  ByteSet tail;
  // Set by HttpFetch when it stops waiting; the worker's transfer ends as soon as it sees
  // it, and whatever the worker writes afterwards is never read.
  std::atomic<bool> abandoned{false};
  // The end of the whole call; the worker's transfer ends there at the latest.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // Set by the worker before it ends: how the exchange ended, and the status code of the
  // final answer (0 when none came).
  std::atomic<FetchOutcome> outcome{FetchOutcome::kUnreached};
  std::atomic<int> status{0};
};

struct FetchRequest {
  Text url, method, proxy, userName, password, headers, body;
};

struct FetchReply {
  Text marker;
  Text headerText;
  ByteSet body;
};

// Writes the request layout into the record from its start.
void WriteFetchRequest(FetchHandoff& record, const FetchRequest& request);
// Reads the request back; empty when the record does not start with "Korvane" or is cut.
std::optional<FetchRequest> ReadFetchRequest(const FetchHandoff& record);
// Writes the reply layout as the whole record; the body is taken over, not copied.
void WriteFetchReply(FetchHandoff& record, const Text& headerText, ByteSet&& body);
// Reads the three reply items back; missing or cut items read as empty.
FetchReply ReadFetchReply(const FetchHandoff& record);
// The same, for the last reader of the record: the body is taken out of the record instead
// of copied, and the record is left empty.
FetchReply TakeFetchReply(FetchHandoff& record);

// The worker's start routine: performs the request held by `record` and writes the reply
// into it. 1 after a complete exchange, 0 when it gave up early (no reply written).
int HttpWorker(FetchHandoff* record);
