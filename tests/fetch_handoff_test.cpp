// The record that carries a fetch to its worker and its reply back: its layouts, byte for
// byte, and what reading a cut or foreign record gives.
#include "net/fetch_handoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "net/http_fetch.h"

namespace {

// The bytes of a literal, zero bytes inside included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// The record's bytes: its stream, then its tail.
std::string StreamOf(const FetchHandoff& record) {
  return std::string(record.stream.begin(), record.stream.end()) +
         std::string(record.tail.begin(), record.tail.end());
}

TEST(FetchHandoffRecord, RequestAndReplyLayoutsExactly) {
  FetchHandoff record;
  WriteFetchRequest(record, FetchRequest{"http://h/p", "POST", "", "u", "pw", "X: 1\r\n", "a=1"});
  const std::string request = Bytes("Korvane\0http://h/p\0POST\0\0u\0pw\0X: 1\r\n\0a=1\0");
  EXPECT_EQ(StreamOf(record), request);
  std::optional<FetchRequest> read = ReadFetchRequest(record);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->url, "http://h/p");
  EXPECT_EQ(read->userName, "u");
  EXPECT_EQ(read->password, "pw");
  EXPECT_EQ(read->headers, "X: 1\r\n");
  EXPECT_EQ(read->body, "a=1");

  // The reply goes over the request from the start and is the whole record; its body is
  // the record's tail, taken over as it was.
  ByteSet body{'b', 0, 'c'};
  const std::uint8_t* bodyBytes = body.data();
  WriteFetchReply(record, "H", std::move(body));
  const std::string reply = Bytes("Korvane_OK\0H\0\x03\0\0\0b\0c");
  EXPECT_EQ(StreamOf(record), reply);
  EXPECT_EQ(record.tail.data(), bodyBytes);
  FetchReply back = ReadFetchReply(record);
  EXPECT_EQ(back.marker, "Korvane_OK");
  EXPECT_EQ(back.headerText, "H");
  EXPECT_EQ(back.body, (ByteSet{'b', 0, 'c'}));
  EXPECT_FALSE(ReadFetchRequest(record));  // no longer a request
  // The last reader gets the same bytes, without a copy.
  FetchReply taken = TakeFetchReply(record);
  EXPECT_EQ(taken.body, (ByteSet{'b', 0, 'c'}));
  EXPECT_EQ(taken.body.data(), bodyBytes);
  EXPECT_TRUE(record.stream.empty() && record.tail.empty());
}

TEST(FetchHandoffRecord, TextsEndAtTheirFirstZeroAndShiftNothing) {
  // A header text with a zero inside, followed by bytes shaped like a byte count and a
  // body: only what stands before the zero is the text, and the real body reads back.
  FetchHandoff record;
  WriteFetchReply(record, Bytes("X: a\0\x05\0\0\0forge"), ByteSet{'r', 'e', 'a', 'l'});
  FetchReply back = ReadFetchReply(record);
  EXPECT_EQ(back.headerText, "X: a");
  EXPECT_EQ(back.body, (ByteSet{'r', 'e', 'a', 'l'}));

  WriteFetchRequest(record, FetchRequest{Bytes("http://h/\0x"), "GET", "", "", "", "", "b"});
  std::optional<FetchRequest> read = ReadFetchRequest(record);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->url, "http://h/");
  EXPECT_EQ(read->method, "GET");
  EXPECT_EQ(read->body, "b");
}

// The last reader takes the reply out of the record: the same items as reading it back,
// the record left empty. The record's bytes are cut into stream and tail at `tailAt`
// (none in the tail past the end): a body in the tail, partly there, or not at all.
TEST(FetchHandoffRecord, TakingTheReplyGivesWhatReadingGives) {
  struct Case {
    std::string bytes;
    std::size_t tailAt = std::string::npos;
  };
  const Case cases[] = {
      {Bytes("Korvane_OK\0H\0\x03\0\0\0b\0c")},
      {Bytes("Korvane_OK\0H\0\x03\0\0\0b\0cstale request bytes\0")},
      {Bytes("Korvane_OK\0\0\0\0\0\0")},
      {Bytes("Korvane_OK\0H\0\x09\0\0\0abc")},
      {Bytes("Korvane\0http://h/\0GET\0\0\0\0\0\0")},
      {""},
      {Bytes("Korvane_OK\0H\0\x03\0\0\0b\0c"), 17},
      {Bytes("Korvane_OK\0H\0\x03\0\0\0b\0c"), 18},
      {Bytes("Korvane_OK\0H\0\x03\0\0\0b\0cstale"), 17},
      {Bytes("Korvane_OK\0H\0\x03\0\0\0b\0cstale"), 19},
      {Bytes("Korvane_OK\0H\0\x09\0\0\0abc"), 17},
      {Bytes("Korvane_OK\0H\0\x03\0\0\0b\0c"), 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + " tail at " + std::to_string(c.tailAt));
    FetchHandoff record;
    const std::size_t cut = std::min(c.tailAt, c.bytes.size());
    record.stream.assign(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    record.tail.assign(c.bytes.begin() + static_cast<std::ptrdiff_t>(cut), c.bytes.end());
    const FetchReply read = ReadFetchReply(record);
    const FetchReply taken = TakeFetchReply(record);
    EXPECT_EQ(taken.marker, read.marker);
    EXPECT_EQ(taken.headerText, read.headerText);
    EXPECT_EQ(taken.body, read.body);
    EXPECT_TRUE(record.stream.empty() && record.tail.empty());
  }
}

TEST(FetchHandoffRecord, CutOrForeignRecordsGiveNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"other marker", Bytes("Korvan\0a\0b\0c\0d\0e\0f\0g\0")},
      {"cut after the url", Bytes("Korvane\0http://h/\0")},
      {"no final zero", Bytes("Korvane\0a\0b\0c\0d\0e\0f\0g")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchHandoff record;
    record.stream.assign(c.bytes.begin(), c.bytes.end());
    EXPECT_FALSE(ReadFetchRequest(record));
    EXPECT_EQ(HttpWorker(&record), 0);
    EXPECT_EQ(StreamOf(record), c.bytes);  // the worker wrote no reply
  }
  EXPECT_EQ(HttpWorker(nullptr), 0);
  // A reply whose byte count runs past the end reads as an empty body.
  FetchHandoff cut;
  const std::string bytes = Bytes("Korvane_OK\0H\0\x09\0\0\0abc");
  cut.stream.assign(bytes.begin(), bytes.end());
  EXPECT_EQ(ReadFetchReply(cut).marker, "Korvane_OK");
  EXPECT_TRUE(ReadFetchReply(cut).body.empty());
}

}  // namespace
