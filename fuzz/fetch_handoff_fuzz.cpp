// Fuzzes the record through which the HTTP engine and its worker pass a request and its
// reply. The first byte picks what the input is: a whole record as found (reading must
// never fail unsafely, and what reads back writes back the same), or the items of a
// request and a reply, which must read back as written. Taking the reply out of a record
// gives what reading it gives.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "check.h"
#include "net/fetch_handoff.h"

namespace {

// The input's bytes after the first, cut at each 0x01 byte into up to `count` items.
std::vector<Text> Items(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<Text> items(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0x01 && items.size() < count) {
      items.emplace_back();
    } else {
      items.back().push_back(static_cast<char>(data[i]));
    }
  }
  items.resize(count);
  return items;
}

// Taking the reply out of (a copy of) `record` gives `read` and leaves the record empty.
void CheckTaken(const FetchHandoff& record, const FetchReply& read) {
  FetchHandoff copy;
  copy.stream = record.stream;
  copy.tail = record.tail;
  const FetchReply taken = TakeFetchReply(copy);
  FUZZ_CHECK(taken.marker == read.marker && taken.headerText == read.headerText &&
             taken.body == read.body);
  FUZZ_CHECK(copy.stream.empty() && copy.tail.empty());
}

// What a text is: its bytes up to its first zero byte.
Text AsText(const Text& bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (data[0] % 2 == 0) {
    // A record as found; an odd second byte cuts it into stream and tail at a place the
    // third byte picks.
    FetchHandoff record;
    std::size_t tailAt = size;
    if (size >= 3 && data[1] % 2 == 1) tailAt = std::min(size, std::size_t{3} + data[2]);
    record.stream.assign(data + 1, data + tailAt);
    record.tail.assign(data + tailAt, data + size);
    if (const std::optional<FetchRequest> request = ReadFetchRequest(record)) {
      FetchHandoff again;
      WriteFetchRequest(again, *request);
      const std::optional<FetchRequest> back = ReadFetchRequest(again);
      FUZZ_CHECK(back && back->url == request->url && back->method == request->method &&
                 back->proxy == request->proxy && back->userName == request->userName &&
                 back->password == request->password && back->headers == request->headers &&
                 back->body == request->body);
    }
    const FetchReply reply = ReadFetchReply(record);
    FUZZ_CHECK(reply.marker.size() + reply.headerText.size() + reply.body.size() <=
               record.stream.size() + record.tail.size());
    CheckTaken(record, reply);
    return 0;
  }

  // A request, then a reply written over it, as the worker does.
  const std::vector<Text> items = Items(data, size, 9);
  const FetchRequest request{items[0], items[1], items[2], items[3], items[4], items[5], items[6]};
  FetchHandoff record;
  WriteFetchRequest(record, request);
  // A text ends at its first zero byte; what follows it never shifts the later items.
  const std::optional<FetchRequest> read = ReadFetchRequest(record);
  FUZZ_CHECK(read.has_value());
  FUZZ_CHECK(read->url == AsText(request.url) && read->method == AsText(request.method) &&
             read->proxy == AsText(request.proxy) && read->userName == AsText(request.userName) &&
             read->password == AsText(request.password) &&
             read->headers == AsText(request.headers) && read->body == AsText(request.body));

  const Text& headerText = items[7];
  const ByteSet body(items[8].begin(), items[8].end());
  WriteFetchReply(record, headerText, ByteSet(body));
  const FetchReply reply = ReadFetchReply(record);
  FUZZ_CHECK(reply.marker == kReplyMarker);
  FUZZ_CHECK(!ReadFetchRequest(record).has_value());
  // The header text reads back up to its first zero byte; the body is counted, so all its
  // bytes come back, whatever the header text and the stale request bytes after it hold.
  FUZZ_CHECK(reply.headerText == AsText(headerText));
  FUZZ_CHECK(reply.body == body);
  CheckTaken(record, reply);
  return 0;
}
