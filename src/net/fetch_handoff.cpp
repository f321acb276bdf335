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

void PutCount(ByteSet& stream, std::size_t& position, std::size_t n) {
  const std::uint32_t count = static_cast<std::uint32_t>(n);
  const std::uint8_t prefix[4] = {
      static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
      static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
  Put(stream, position, prefix, 4);
}

// Reading back, bounds-checked: a cut item makes the reader fail. Texts are read from the
// stream; a byte-set's bytes are those left in the stream followed by the tail.
struct Reader {
  const ByteSet& stream;
  const ByteSet& tail;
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

  // Passes over a byte-set: where its bytes begin in the stream, how many of them stand in
  // the stream and how many in the tail.
  bool SkipBytes(std::size_t& begin, std::size_t& inStream, std::size_t& inTail) {
    if (!ok || stream.size() - position < 4) {
      ok = false;
      return false;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(stream[position]) |
                            static_cast<std::uint32_t>(stream[position + 1]) << 8 |
                            static_cast<std::uint32_t>(stream[position + 2]) << 16 |
                            static_cast<std::uint32_t>(stream[position + 3]) << 24;
    position += 4;
    const std::size_t left = stream.size() - position;
    if (left + tail.size() < n) {
      ok = false;
      return false;
    }
    begin = position;
    inStream = std::min<std::size_t>(left, n);
    inTail = n - inStream;
    position += inStream;
    return true;
  }

  ByteSet TakeBytes() {
    std::size_t begin = 0, inStream = 0, inTail = 0;
    if (!SkipBytes(begin, inStream, inTail)) return ByteSet();
    ByteSet bytes;
    bytes.reserve(inStream + inTail);
    const auto from = stream.begin() + static_cast<std::ptrdiff_t>(begin);
    bytes.insert(bytes.end(), from, from + static_cast<std::ptrdiff_t>(inStream));
    bytes.insert(bytes.end(), tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(inTail));
    return bytes;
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
  Reader reader{record.stream, record.tail};
  if (reader.TakeText() != kRequestMarker || !reader.ok) return std::nullopt;
  FetchRequest request;
  for (Text* text : {&request.url, &request.method, &request.proxy, &request.userName,
                     &request.password, &request.headers, &request.body})
    *text = reader.TakeText();
  if (!reader.ok) return std::nullopt;
  return request;
}

void WriteFetchReply(FetchHandoff& record, const Text& headerText, ByteSet&& body) {
  std::size_t position = 0;
  PutText(record.stream, position, kReplyMarker);
  PutText(record.stream, position, headerText);
  PutCount(record.stream, position, body.size());
  // Nothing of the request stays after the count: the body's bytes follow it in the tail.
  record.stream.resize(position);
  record.tail = std::move(body);
}

FetchReply ReadFetchReply(const FetchHandoff& record) {
  Reader reader{record.stream, record.tail};
  FetchReply reply;
  reply.marker = reader.TakeText();
  reply.headerText = reader.TakeText();
  reply.body = reader.TakeBytes();
  if (!reader.ok) reply.body.clear();
  return reply;
}

FetchReply TakeFetchReply(FetchHandoff& record) {
  Reader reader{record.stream, record.tail};
  FetchReply reply;
  reply.marker = reader.TakeText();
  reply.headerText = reader.TakeText();
  std::size_t begin = 0, inStream = 0, inTail = 0;
  if (reader.SkipBytes(begin, inStream, inTail)) {
    if (inStream == 0) {
      // The body as the worker wrote it: the tail, or the front of it.
      record.tail.resize(inTail);
      reply.body = std::move(record.tail);
    } else {
      // The body is the last item: the stream without what comes before and after it,
      // then the part of the tail it takes.
      ByteSet& stream = record.stream;
      stream.resize(begin + inStream);
      stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(begin));
      stream.insert(stream.end(), record.tail.begin(),
                    record.tail.begin() + static_cast<std::ptrdiff_t>(inTail));
      reply.body = std::move(stream);
    }
  }
  record.stream = ByteSet();
  record.tail = ByteSet();
  return reply;
}
