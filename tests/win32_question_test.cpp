// The user's closing of a window and the two-button question on the Win32 runtime, with real
// input: the close guard asked on the close button, Alt+F4 and the system menu's Close, and
// never on the program's own closing; the question's box over the window, with the window's
// title, the question and the two captions, answered with Enter, Escape, its close button or
// a click, while the window's timer goes on; and the answerer that stands in for the box.
#include <gtest/gtest.h>

#include "support/button_timer_window.h"
#include "support/win32_input.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "platform/win32/gui/runtime_handles.h"
#include "platform/win32/gui/theme.h"

namespace {

constexpr WindowId kAskWindow = 0x52010079u;
constexpr UnitId kAskButton = 0x16020001u;
constexpr UnitId kAskTimer = 0x16020002u;
constexpr int kTickMilliseconds = 20;

const wchar_t kTitle[] = L"有票提醒测试";
const wchar_t kQuestion[] = L"正在提醒1个车次，关闭窗口将停止提醒。仍要关闭吗？";

struct Seen {
  int ticks = 0;
  int guardCalls = 0;
  bool guardAnswer = false;
};
Seen seen;

void OnTick(int, int, int) {
  ++seen.ticks;
}

bool AnsweringGuard() {
  ++seen.guardCalls;
  return seen.guardAnswer;
}

bool AskingGuard() {
  ++seen.guardCalls;
  return AskUser(kAskWindow, "正在提醒1个车次，关闭窗口将停止提醒。仍要关闭吗？"_gbk, "关闭"_gbk,
                 "取消"_gbk);
}

WindowLayout AskWindow() {
  return LayoutOf({.window = kAskWindow,
                   .button = kAskButton,
                   .timer = kAskTimer,
                   .timerInterval = kTickMilliseconds,
                   .left = 100,
                   .top = 100,
                   .width = 360,
                   .height = 200,
                   .title = "有票提醒测试"_gbk});
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The close button of a title bar sends its window the system's Close command. Under the
// virtual X server the title bars are the window manager's, which there is none of, so the
// tests send the button's command themselves.
void PressCloseButtonOf(HWND top) {
  PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The middle of the child `id` of `dialog`, on the screen.
POINT MiddleOf(HWND dialog, int id) {
  RECT place{};
  GetWindowRect(GetDlgItem(dialog, id), &place);
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

class QuestionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open()); }
  void TearDown() override {
    SetQuestionAnswerer(nullptr);
    RuntimeDestroyWindow(kAskWindow);
    PumpUntilDrained();
  }
  // A fresh window, in front, with nothing seen yet.
  void open() {
    RuntimeDestroyWindow(kAskWindow);
    seen = Seen();
    ASSERT_TRUE(RuntimeLoadWindow(AskWindow(), {{kAskTimer, kEventTick, OnTick}}));
    window = RuntimeWindowHandle(kAskWindow);
    BringToFront(window);
  }
  bool isOpen() { return RuntimeWindowHandle(kAskWindow) != nullptr && IsWindowVisible(window); }

  HWND window = nullptr;
};

// ---- Closing.

enum class Closing { kCloseButton, kAltF4, kSystemMenu };

// Closes the window in front as the user does, and dispatches until the closing has been
// handled: the guard was asked, or without one the window is gone.
void CloseAsTheUserDoes(HWND window, Closing how) {
  const int guardCalls = seen.guardCalls;
  switch (how) {
    case Closing::kCloseButton:
      PressCloseButtonOf(window);
      break;
    case Closing::kAltF4:
      QueueKey(VK_F4, {VK_MENU});
      break;
    case Closing::kSystemMenu:
      // Alt+Space opens the system menu, and its Close item goes by C.
      QueueKey(VK_SPACE, {VK_MENU});
      QueueKey('C');
      break;
  }
  EXPECT_TRUE(PumpUntil(
      [&] { return seen.guardCalls > guardCalls || RuntimeWindowHandle(kAskWindow) == nullptr; },
      5000))
      << "the closing was not handled";
  PumpUntilDrained();
}

TEST_F(QuestionTest, TheGuardDecidesWhetherTheUsersClosingClosesTheWindow) {
  struct Case {
    const char* name;
    Closing how;
    bool guarded;
    bool allowed;  // the guard's answer
  };
  const Case cases[] = {
      {"close button, refused", Closing::kCloseButton, true, false},
      {"close button, allowed", Closing::kCloseButton, true, true},
      {"Alt+F4, refused", Closing::kAltF4, true, false},
      {"Alt+F4, allowed", Closing::kAltF4, true, true},
      {"system menu, refused", Closing::kSystemMenu, true, false},
      {"system menu, allowed", Closing::kSystemMenu, true, true},
      {"no guard", Closing::kAltF4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(open());
    if (c.guarded) SetWindowCloseGuard(kAskWindow, AnsweringGuard);
    seen.guardAnswer = c.allowed;
    ASSERT_NO_FATAL_FAILURE(CloseAsTheUserDoes(window, c.how));
    EXPECT_EQ(seen.guardCalls, c.guarded ? 1 : 0);
    const bool closes = !c.guarded || c.allowed;
    EXPECT_EQ(RuntimeWindowHandle(kAskWindow) == nullptr, closes);
    if (!closes) {
      EXPECT_TRUE(isOpen());
      // Still the user's window: its timer runs and a second try asks again.
      const int ticks = seen.ticks;
      EXPECT_TRUE(PumpUntil([&] { return seen.ticks > ticks; }, 1000));
      ASSERT_NO_FATAL_FAILURE(CloseAsTheUserDoes(window, c.how));
      EXPECT_EQ(seen.guardCalls, 2);
    }
  }
}

TEST_F(QuestionTest, TheProgramsOwnClosingAsksNothing) {
  SetWindowCloseGuard(kAskWindow, AnsweringGuard);
  RuntimeDestroyWindow(kAskWindow);
  EXPECT_EQ(RuntimeWindowHandle(kAskWindow), nullptr);

  ASSERT_NO_FATAL_FAILURE(open());
  SetWindowCloseGuard(kAskWindow, AnsweringGuard);
  RuntimeShutdown();
  EXPECT_EQ(RuntimeWindowHandle(kAskWindow), nullptr);
  EXPECT_EQ(seen.guardCalls, 0);
  int argc = 0;
  RuntimeInit(argc, nullptr);  // for the tests after this one
}

// ---- The question's box.

enum class Answer { kEnter, kEscape, kCloseButton, kClickAccept, kClickDecline };

// What the watcher saw of the box, and how it answers it.
struct BoxSeen {
  HWND owner = nullptr;
  Answer answer = Answer::kEnter;
  UINT_PTR timer = 0;
  ULONGLONG since = 0;  // when the box was first seen
  HWND box = nullptr;
  std::wstring title, accept, decline;
  std::vector<std::wstring> texts;  // of its static controls
  bool declineIsDefault = false, declineHasFocus = false, ownerEnabled = true;
  // The faces its texts are drawn in; whether the question fits its control in one line, and
  // the buttons lie below it inside the box.
  std::vector<std::wstring> faces;
  bool questionFits = false, buttonsBelowTheQuestion = true;
  int ticksAtOpen = 0, ticksWhileOpen = 0;
  bool answered = false;
} box;

struct BoxSearch {
  HWND owner = nullptr;
  HWND found = nullptr;
};

BOOL CALLBACK FindOwnedBox(HWND hwnd, LPARAM parameter) {
  auto& search = *reinterpret_cast<BoxSearch*>(parameter);
  if (ClassOf(hwnd) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
  if (GetWindow(hwnd, GW_OWNER) != search.owner) return TRUE;
  search.found = hwnd;
  return FALSE;
}

// The visible dialog box of the thread that `owner` owns, or null.
HWND OpenBoxOf(HWND owner) {
  BoxSearch search{owner};
  EnumThreadWindows(GetCurrentThreadId(), FindOwnedBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The face of the font that the control draws its text in.
std::wstring FaceOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfFaceName;
}

// Whether the control's text, in its font, fits its width on one line.
bool FitsOnOneLine(HWND control) {
  const std::wstring text = TextOf(control);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT needed{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT place{};
  GetClientRect(control, &place);
  return needed.right <= place.right && needed.bottom <= place.bottom;
}

// Whether OK and Cancel lie below the question and inside the box.
bool ButtonsBelowTheQuestion(HWND shown) {
  RECT inside{}, question{};
  GetWindowRect(shown, &inside);
  for (HWND child = GetWindow(shown, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (TextOf(child) == kQuestion) GetWindowRect(child, &question);
  }
  for (int id : {IDOK, IDCANCEL}) {
    RECT button{};
    GetWindowRect(GetDlgItem(shown, id), &button);
    if (button.top < question.bottom || button.left < inside.left || button.right > inside.right ||
        button.bottom > inside.bottom) {
      return false;
    }
  }
  return true;
}

// Runs from the box's own message loop: reads the box once it is open, waits for a few of
// the window's ticks, then answers as a user does.
void CALLBACK WatchTheBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND shown = OpenBoxOf(box.owner);
  if (shown == nullptr) return;
  if (box.answered) {
    // The answer was not taken: the box goes, so that the test goes on.
    if (GetTickCount64() - box.since < 6000) return;
    ADD_FAILURE() << "the box stayed open after the answer";
    KillTimer(nullptr, box.timer);
    PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (box.box == nullptr) {
    box.box = shown;
    box.since = GetTickCount64();
    box.title = TextOf(shown);
    box.accept = TextOf(GetDlgItem(shown, IDOK));
    box.decline = TextOf(GetDlgItem(shown, IDCANCEL));
    for (HWND child = GetWindow(shown, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (ClassOf(child) == L"Static") box.texts.push_back(TextOf(child));
      if (TextOf(child).empty() || !IsWindowVisible(child)) continue;
      box.faces.push_back(FaceOf(child));
      if (TextOf(child) == kQuestion) box.questionFits = FitsOnOneLine(child);
    }
    box.buttonsBelowTheQuestion = ButtonsBelowTheQuestion(shown);
    const LRESULT defaultId = SendMessageW(shown, DM_GETDEFID, 0, 0);
    box.declineIsDefault = HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == IDCANCEL;
    box.declineHasFocus = GetFocus() == GetDlgItem(shown, IDCANCEL);
    box.ownerEnabled = IsWindowEnabled(box.owner) != 0;
    box.ticksAtOpen = seen.ticks;
  }
  // A window whose timer stopped under the box is answered all the same, a little later.
  if (seen.ticks - box.ticksAtOpen < 3 && GetTickCount64() - box.since < 2000) return;
  box.ticksWhileOpen = seen.ticks - box.ticksAtOpen;
  box.answered = true;
  switch (box.answer) {
    case Answer::kEnter:
      QueueKey(VK_RETURN);
      break;
    case Answer::kEscape:
      QueueKey(VK_ESCAPE);
      break;
    case Answer::kCloseButton:
      PressCloseButtonOf(shown);
      break;
    case Answer::kClickAccept:
      QueueClick(MiddleOf(shown, IDOK));
      break;
    case Answer::kClickDecline:
      QueueClick(MiddleOf(shown, IDCANCEL));
      break;
  }
}

// Starts watching for the box of the window `owner`, which `answer` will answer.
void WatchForTheBox(HWND owner, Answer answer) {
  box = BoxSeen();
  box.owner = owner;
  box.answer = answer;
  box.timer = SetTimer(nullptr, 0, 20, WatchTheBox);
}

void StopWatching() {
  KillTimer(nullptr, box.timer);
}

TEST_F(QuestionTest, TheBoxAsksOverTheWindowWhileItsTimerRunsAndTakesTheUsersAnswer) {
  struct Case {
    const char* name;
    Answer answer;
    bool accepted;
  };
  const Case cases[] = {
      {"Enter takes the focused decline button", Answer::kEnter, false},
      {"Escape declines", Answer::kEscape, false},
      {"the box's close button declines", Answer::kCloseButton, false},
      {"a click on accept", Answer::kClickAccept, true},
      {"a click on decline", Answer::kClickDecline, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchForTheBox(window, c.answer);
    const bool accepted =
        AskUser(kAskWindow, "正在提醒1个车次，关闭窗口将停止提醒。仍要关闭吗？"_gbk, "关闭"_gbk,
                "取消"_gbk);
    StopWatching();
    ASSERT_NE(box.box, nullptr) << "no box was shown";
    EXPECT_TRUE(box.answered);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(box.title, kTitle);
    EXPECT_NE(std::find(box.texts.begin(), box.texts.end(), kQuestion), box.texts.end());
    EXPECT_EQ(box.accept, L"关闭");
    EXPECT_EQ(box.decline, L"取消");
    // The question and the captions in the program's font, whichever the system's message
    // font is, laid out for it.
    EXPECT_EQ(box.faces, std::vector<std::wstring>(3, DefaultFontFace()));
    EXPECT_TRUE(box.questionFits);
    EXPECT_TRUE(box.buttonsBelowTheQuestion);
    EXPECT_TRUE(box.declineIsDefault);
    EXPECT_TRUE(box.declineHasFocus);
    EXPECT_FALSE(box.ownerEnabled) << "the box is not modal to its window";
    EXPECT_GE(box.ticksWhileOpen, 3) << "the window's timer stopped while the box was open";
    EXPECT_FALSE(IsWindow(box.box));
    EXPECT_TRUE(IsWindowEnabled(window));
  }
}

TEST_F(QuestionTest, AGuardThatAsksClosesTheWindowOnTheUsersAnswer) {
  struct Case {
    const char* name;
    Answer answer;
    bool closes;
  };
  const Case cases[] = {
      {"Escape keeps the window", Answer::kEscape, false},
      {"Enter keeps it too", Answer::kEnter, false},
      {"a click on accept closes it", Answer::kClickAccept, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(open());
    SetWindowCloseGuard(kAskWindow, AskingGuard);
    WatchForTheBox(window, c.answer);
    ASSERT_NO_FATAL_FAILURE(CloseAsTheUserDoes(window, Closing::kAltF4));
    EXPECT_TRUE(PumpUntil([] { return box.answered; }, 4000));
    PumpUntilDrained();
    StopWatching();
    EXPECT_EQ(seen.guardCalls, 1);
    EXPECT_EQ(box.title, kTitle);
    EXPECT_EQ(RuntimeWindowHandle(kAskWindow) == nullptr, c.closes);
  }
}

TEST_F(QuestionTest, TheAnswererStandsInForTheBox) {
  for (const bool answer : {true, false}) {
    std::vector<Text> asked;
    SetQuestionAnswerer([&](const Text& question) {
      asked.push_back(question);
      // No box is open meanwhile.
      EXPECT_EQ(OpenBoxOf(window), nullptr);
      return answer;
    });
    EXPECT_EQ(AskUser(kAskWindow, "仍要关闭吗？"_gbk, "关闭"_gbk, "取消"_gbk), answer);
    EXPECT_EQ(asked, std::vector<Text>{"仍要关闭吗？"_gbk});
  }
  SetQuestionAnswerer(nullptr);
}

}  // namespace
