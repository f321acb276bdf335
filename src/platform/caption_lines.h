// How a label lays its caption out, the same on every system: in character cells, a
// double-byte character taking a full cell and a single-byte one half a cell, one cell
// high per line, and wrapped by the line-breaking rules of Chinese text.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text.h"

// One line of a caption: its bytes [begin, end), without the line break.
struct CaptionLine {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The lines of `caption` (GBK) drawn in cells of `cellWidth` pixels (the full cell). CR
// LF, a lone CR and a lone LF each end a line. With `wrapWidth` above 0 a line that would
// grow past that many pixels wraps, at the last place before it where a break is allowed:
//  - never before closing punctuation (。，、；：？！ and closing brackets and quotes, in
//    full and half width), so that no line begins with one;
//  - never after opening brackets and quotes, so that no line ends with one;
//  - never inside a run of half-width letters, digits and signs (a word or a number);
//  - anywhere else, which for Chinese text is between any two characters.
// A line without such a place breaks where it is full. A single character wider than the
// line stands on a line of its own.
std::vector<CaptionLine> CaptionLines(const Text& caption, int cellWidth, int wrapWidth);

// The lines of CaptionLines that a label of `width` by `height` pixels shows, laid out
// only as far as they show whatever the caption's length: the lines that begin above
// `height` (lines are one full cell high), each ending after its last character that
// begins left of `width`. `wraps` wraps the lines at `width`.
std::vector<CaptionLine> ShownCaptionLines(const Text& caption, int cellWidth, bool wraps,
                                           int width, int height);

// `caption` (one line, GBK) as it fits `width` pixels in cells of `cellWidth` pixels: the
// caption itself when it fits, otherwise its longest head that leaves room for a "…" (one
// full cell), with the "…" after it. A double-byte character is never cut in two. Only
// the characters up to the first that does not fit are looked at.
Text ElideCaption(const Text& caption, int cellWidth, int width);

// The most bytes of a text that a cell of a list or a tool tip shows: more than a column
// or a tool tip on any screen holds.
constexpr std::size_t kMostShownBytes = 1024;

// `text` as a cell or a tool tip shows it: the text itself when it has at most
// kMostShownBytes bytes, otherwise its longest head of at most that many bytes that ends
// at the end of a character, with "…" after it.
Text ShownHead(const Text& text);
