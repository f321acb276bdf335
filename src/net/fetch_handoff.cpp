#include "net/fetch_handoff.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Writes `bytes` at `position`, over what is there and past the end as needed. The part
// past the end is appended rather than first zero-filled by a resize and then copied.
void Put(ByteSet& stream, std::size_t& position, const std::uint8_t* bytes, std::size_t n) {
  const std::size_t over = position < stream.size() ? std::min(n, stream.size() - position) : 0;
  if (over) std::memcpy(stream.data() + position, bytes, over);
  stream.insert(stream.end(), bytes + over, bytes + n);
  position += n;
}

// A text ends at its first zero byte, so only the bytes before it go in: a zero inside it
// (a reply's header line may carry one) would otherwise end it early on reading and shift
// every later item, the body included.
void PutText(ByteSet& stream, std::size_t& position, std::string_view text) {
  const std::size_t length = std::min(text.find('\0'), text.size());
  Put(stream, position, reinterpret_cast<const std::uint8_t*>(text.data()), length);
  const std::uint8_t zero = 0;
  Put(stream, position, &zero, 1);
}

void PutBytes(ByteSet& stream, std::size_t& position, const ByteSet& bytes) {
  const std::uint32_t count = static_cast<std::uint32_t>(bytes.size());
  const std::uint8_t prefix[4] = {
      static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
      static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
  Put(stream, position, prefix, 4);
  Put(stream, position, bytes.data(), bytes.size());
}

// Reading back, bounds-checked: a cut item makes the reader fail.
struct Reader {
  const ByteSet& stream;
  std::size_t position = 0;
  bool ok = true;

  Text TakeText() {
    if (!ok) return Text();
    const std::uint8_t* start = stream.data() + position;
    const void* zero =
        position < stream.size() ? std::memchr(start, 0, stream.size() - position) : nullptr;
    if (!zero) {
      ok = false;
      return Text();
    }
    const std::size_t n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - start);
    position += n + 1;  // the text and its zero byte
    return Text(reinterpret_cast<const char*>(start), n);
  }

  // Passes over a byte-set; where its bytes begin and how many there are.
  bool SkipBytes(std::size_t& begin, std::size_t& count) {
    if (!ok || stream.size() - position < 4) {
      ok = false;
      return false;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(stream[position]) |
                            static_cast<std::uint32_t>(stream[position + 1]) << 8 |
                            static_cast<std::uint32_t>(stream[position + 2]) << 16 |
                            static_cast<std::uint32_t>(stream[position + 3]) << 24;
    position += 4;
    if (stream.size() - position < n) {
      ok = false;
      return false;
    }
    begin = position;
    count = n;
    position += n;
    return true;
  }

  ByteSet TakeBytes() {
    std::size_t begin = 0, count = 0;
    if (!SkipBytes(begin, count)) return ByteSet();
    return ByteSet(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                   stream.begin() + static_cast<std::ptrdiff_t>(begin + count));
  }
};

}  // namespace

void WriteFetchRequest(FetchHandoff& record, const FetchRequest& request) {
  std::size_t position = 0;
  PutText(record.stream, position, kRequestMarker);
  for (const Text* text : {&request.url, &request.method, &request.proxy, &request.userName,
                           &request.password, &request.headers, &request.body})
    PutText(record.stream, position, *text);
}

std::optional<FetchRequest> ReadFetchRequest(const FetchHandoff& record) {
  Reader reader{record.stream};
  if (reader.TakeText() != kRequestMarker || !reader.ok) return std::nullopt;
  FetchRequest request;
  for (Text* text : {&request.url, &request.method, &request.proxy, &request.userName,
                     &request.password, &request.headers, &request.body})
    *text = reader.TakeText();
  if (!reader.ok) return std::nullopt;
  return request;
}

void WriteFetchReply(FetchHandoff& record, const Text& headerText, const ByteSet& body) {
  // Room for the whole reply at once: the body usually makes the record outgrow the request.
  record.stream.reserve(kReplyMarker.size() + 1 + headerText.size() + 1 + 4 + body.size());
  std::size_t position = 0;
  PutText(record.stream, position, kReplyMarker);
  PutText(record.stream, position, headerText);
  PutBytes(record.stream, position, body);
}

FetchReply ReadFetchReply(const FetchHandoff& record) {
  Reader reader{record.stream};
  FetchReply reply;
  reply.marker = reader.TakeText();
  reply.headerText = reader.TakeText();
  reply.body = reader.TakeBytes();
  if (!reader.ok) reply.body.clear();
  return reply;
}

FetchReply TakeFetchReply(FetchHandoff& record) {
  Reader reader{record.stream};
  FetchReply reply;
  reply.marker = reader.TakeText();
  reply.headerText = reader.TakeText();
  std::size_t begin = 0, count = 0;
  if (reader.SkipBytes(begin, count)) {
    // The body is the last item: the stream without what comes before and after it.
    ByteSet& stream = record.stream;
    stream.resize(begin + count);
    stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(begin));
    reply.body = std::move(stream);
  }
  record.stream = ByteSet();
  return reply;
}
