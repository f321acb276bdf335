#include "net/fetch_handoff.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes `bytes` at `position`, over what is there and past the end as needed.
void Put(ByteSet& stream, std::size_t& position, const std::uint8_t* bytes, std::size_t n) {
  if (stream.size() < position + n) stream.resize(position + n);
  if (n) std::memcpy(stream.data() + position, bytes, n);
  position += n;
}

void PutText(ByteSet& stream, std::size_t& position, const Text& text) {
  Put(stream, position, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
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
    Text text;
    if (!ok) return text;
    while (position < stream.size() && stream[position] != 0)
      text.push_back(static_cast<char>(stream[position++]));
    if (position >= stream.size()) {
      ok = false;
      return Text();
    }
    ++position;  // the zero byte
    return text;
  }

  ByteSet TakeBytes() {
    if (!ok || stream.size() - position < 4) {
      ok = false;
      return ByteSet();
    }
    std::uint32_t count = static_cast<std::uint32_t>(stream[position]) |
                          static_cast<std::uint32_t>(stream[position + 1]) << 8 |
                          static_cast<std::uint32_t>(stream[position + 2]) << 16 |
                          static_cast<std::uint32_t>(stream[position + 3]) << 24;
    position += 4;
    if (stream.size() - position < count) {
      ok = false;
      return ByteSet();
    }
    ByteSet bytes(stream.begin() + static_cast<std::ptrdiff_t>(position),
                  stream.begin() + static_cast<std::ptrdiff_t>(position + count));
    position += count;
    return bytes;
  }
};

}  // namespace

void WriteFetchRequest(FetchHandoff& record, const FetchRequest& request) {
  std::size_t position = 0;
  for (const Text* text : {&kRequestMarker, &request.url, &request.method, &request.proxy,
                           &request.userName, &request.password, &request.headers, &request.body})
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
