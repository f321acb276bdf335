// The program in the background under the Win32 runtime, with real input: the close
// question's three answers, the program's icon in the notification area seen through the
// seam that stands for the shell (its tip, its right-click menu, a click on it or on a
// balloon), and a second start of quenlor.exe itself bringing the running one forward.
#include "support/win32_program_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/background.h"
#include "platform/background.h"
#include "platform/gui_runtime.h"
#include "platform/notification.h"
#include "platform/text.h"
#include "platform/win32/gui/gbk_wide.h"
#include "platform/win32/gui/notify_icon.h"
#include "platform/win32/gui/runtime_handles.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

// Drives the program's window with real input while seams stand in for the outside: a local server
// for the ticket host, a fixed clock, and a sink that takes the calls meant for the shell. The
// sink keeps added_, shown_ and tip_, from which the icon helpers answer.
class BackgroundTest : public ProgramWindowTest {
 protected:
  BackgroundTest()
      : service_([](const RecordedRequest&) {
          return RecordingServer::Response(200, ExampleTicketReply().reply);
        }) {}

  // The seams are set before the base SetUp, so whatever that starts already meets them.
  void SetUp() override {
    _putenv_s("QUENLOR_TICKET_HOST", service_.hostPort().c_str());
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting([] {
      return WatchClockReading{0, LocalDate{2012, 2, 29}, "10:00:00"};
    });
    SetWatchNewsRecorder([](const Text&, const Text&) {});
    // The sink captures this, so TearDown must clear it before the fixture dies. A delete lowers
    // shown_ but leaves the last tip in tip_; TRUE tells the caller that the shell call succeeded.
    SetNotifyIconSinkForTesting([this](DWORD message, const NOTIFYICONDATAW& data) {
      if (message == NIM_ADD) {
        ++added_;
        shown_ = true;
      }
      if (message == NIM_DELETE) shown_ = false;
      if (message == NIM_ADD || message == NIM_MODIFY) tip_ = data.szTip;
      return TRUE;
    });
    ProgramWindowTest::SetUp();
  }
  void TearDown() override {
    RemoveStatusIcon();
    ProgramWindowTest::TearDown();
    // Runs while the sink is still set, so that a removal goes to the sink rather than to the real
    // shell.
    RemoveNotifyIcon();
    SetNotifyIconSinkForTesting(nullptr);
    SetNotifyIconAreaForTesting(std::nullopt);
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting(nullptr);
    SetWatchNewsRecorder(nullptr);
    SetQuestionAnswerer(nullptr);
    SetChoiceAnswerer(nullptr);
    // With the Microsoft runtime an empty value removes the variable from the environment.
    _putenv_s("QUENLOR_TICKET_HOST", "");
  }

  POINT rowPoint(UnitId list, int row) {
    RECT item{};
    // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the whole
    // rectangle. A row from 20 to 38 gives y = 29, in the list's client coordinates.
    item.left = LVIR_BOUNDS;
    SendMessageW(handle(list), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    return {item.left + 30, (item.top + item.bottom) / 2};
  }
  bool query() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    RECT box;
    GetClientRect(handle(查询按钮), &box);
    Click(handle(查询按钮), box.right / 2, box.bottom / 2);
    return PumpUntil([] {
      return ListViewRowCount(kMainWindow, 列表框) ==
             static_cast<int>(ExampleTicketReply().rows.size());
    });
  }
  void pickFromMenuOnRow(int row, int item) {
    const POINT at = rowPoint(列表框, row);
    // The left click selects the row first; the right click is passed as a callback, so that it is
    // made while PickFromNextMenu is ready for the menu.
    Click(handle(列表框), at.x, at.y);
    PickFromNextMenu([&] { Click(handle(列表框), at.x, at.y, /*right=*/true); }, item);
  }
  void watchFirstRow() { pickFromMenuOnRow(0, 0); }
  void closeAsTheUserDoes() {
    // Alt+F4 goes to the foreground window, so the program's window has to be in front before the
    // keys are pressed.
    SetForegroundWindow(RuntimeWindowHandle(kMainWindow));
    PressKey(VK_F4, {VK_MENU});
    PumpUntilDrained();
  }
  // False for a hidden window and for a destroyed one; windowGone() tells the two apart.
  bool windowShown() {
    HWND hwnd = RuntimeWindowHandle(kMainWindow);
    return hwnd != nullptr && IsWindowVisible(hwnd);
  }
  bool windowGone() { return RuntimeWindowHandle(kMainWindow) == nullptr; }

  // The notification area's icon stands for the background while it has the background's
  // tip: the icon itself stays, with the program's name, while a notification needs it.
  bool iconOnTheDesktop() {
    PumpUntilDrained();
    // Both halves are needed: after a delete tip_ still holds its old text, and an icon that is
    // shown may be there for a notification alone.
    return shown_ && tip_ != L"Quenlor";
  }
  Text iconTip() { return GbkFromWide(tip_); }
  // The shell tells the icon's window of a right click and of a click as it does a balloon's.
  static void rightClickIcon() {
    // The shell's classic callback layout: wParam carries the icon's id, lParam the mouse message.
    SendMessageW(NotifyIconWindow(), kNotifyIconMessage, 1, WM_RBUTTONUP);
  }
  std::vector<Text> iconMenu() {
    std::vector<Text> captions;
    // Index 99 lies past the menu's entries, so the menu is read for its captions without one
    // being chosen.
    for (const std::string& caption : PickFromNextMenu(rightClickIcon, 99))
      captions.push_back(GbkFromUtf8(caption));
    return captions;
  }
  void pickFromIconMenu(int index) {
    PickFromNextMenu(rightClickIcon, index);
    PumpUntilDrained();
  }
  void activateIcon() {
    SendMessageW(NotifyIconWindow(), kNotifyIconMessage, 1, WM_LBUTTONUP);
    PumpUntilDrained();
  }
  void activateNotification() {
    NotifyUser(kMainWindow, "有票：T1 北京→上海 2月28日"_gbk, "硬卧 3"_gbk, "quenlor");
    SendMessageW(NotifyIconWindow(), kNotifyIconMessage, 1, NIN_BALLOONUSERCLICK);
    PumpUntilDrained();
  }
  // Forces the answer that there is no notification area; the std::nullopt in TearDown lifts it
  // again.
  void takeTheIconsAway() { SetNotifyIconAreaForTesting(false); }
  // Counts additions over the whole test; a removal does not lower it.
  int iconsRegistered() { return added_; }

  // quenlor.exe beside the tests' folder, started as the user starts it.
  int startAgain() {
    // Gives the exit code of the second process, or -1 when it cannot be started or has not ended
    // within 20 seconds. The folder keeps its trailing separator, so C:\b\tests\t.exe and ../q.exe
    // make C:\b\tests\..\q.exe.
    char own[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
    std::string program(own, length);
    program.erase(program.find_last_of("\\/") + 1);
    std::string relative = QUENLOR_PROGRAM_PATH;
    std::replace(relative.begin(), relative.end(), '/', '\\');
    program += relative;
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
      return -1;
    CloseHandle(started.hThread);
    // The running one hears the later start on its message loop, which runs meanwhile.
    PumpUntil([&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
    DWORD code = STILL_ACTIVE;
    // The pump may have stopped on its time limit, so the process is asked once more and ended if
    // it still runs, lest it outlive the test.
    if (WaitForSingleObject(started.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(started.hProcess, 1);
      WaitForSingleObject(started.hProcess, 5000);
      CloseHandle(started.hProcess);
      return -1;
    }
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    PumpUntilDrained();
    return static_cast<int>(code);
  }
  bool waitUntil(const std::function<bool()>& done) { return PumpUntil(done, 5000); }

  RecordingServer service_;
  int added_ = 0;
  bool shown_ = false;
  std::wstring tip_;
};

using BackgroundCases = BackgroundTest;

// ---- The three-answer box itself.

std::wstring TextOf(HWND hwnd) {
  // One place more for the terminator, which GetWindowTextW writes but does not count: 退出 takes a
  // buffer of three and is cut back to two.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// What the box showed, and how the test answers it.
struct ChoiceBoxSeen {
  // The test sets owner, answer and timer; WatchTheChoiceBox fills in the rest.
  HWND owner = nullptr;
  enum class Answer { kEnter, kEscape, kClickFirst, kClickSecond } answer{};
  UINT_PTR timer = 0;
  bool answered = false;
  std::wstring title;
  std::vector<std::wstring> captions;  // of the buttons first, second, cancel
  bool cancelIsDefault = false;
  bool cancelHasFocus = false;
  bool captionsFit = false;    // every caption within its button, on one line
  bool buttonsInARow = false;  // left to right, apart, inside the box
};
// Global because a timer procedure receives no pointer of the caller's.
ChoiceBoxSeen choice;

// Looks for a visible window of the dialog class #32770 owned by the program's window. FALSE ends
// the enumeration at the first match.
BOOL CALLBACK FindChoiceBox(HWND hwnd, LPARAM found) {
  if (GetWindow(hwnd, GW_OWNER) != choice.owner || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t name[16] = L"";
  GetClassNameW(hwnd, name, 16);
  if (std::wstring(name) != L"#32770") return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

bool CaptionFits(HWND button) {
  const std::wstring text = TextOf(button);
  HDC dc = GetDC(button);
  // A fresh DC holds the system font, so the button's own is selected for measuring, and put back
  // out before the DC is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  RECT needed{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(button, dc);
  RECT place{};
  GetClientRect(button, &place);
  // Leaves four pixels to spare: a caption 60 wide needs a button at least 64 wide inside.
  return needed.right + 4 <= place.right;
}

POINT MiddleOfButton(HWND box, int id) {
  RECT place{};
  GetWindowRect(GetDlgItem(box, id), &place);
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// Runs on every timer tick from the box's own message loop. The first tick that finds the box
// records it, and only then queues the answer, since that closes the box; answered makes later
// ticks do nothing.
void CALLBACK WatchTheChoiceBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindChoiceBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr || choice.answered) return;
  choice.answered = true;
  choice.title = TextOf(box);
  const int ids[] = {IDYES, IDNO, IDCANCEL};
  RECT inside{};
  GetWindowRect(box, &inside);
  choice.captionsFit = true;
  choice.buttonsInARow = true;
  LONG right = inside.left;
  for (const int id : ids) {
    HWND button = GetDlgItem(box, id);
    choice.captions.push_back(TextOf(button));
    choice.captionsFit = choice.captionsFit && CaptionFits(button);
    RECT place{};
    GetWindowRect(button, &place);
    // Each button must begin beyond the end of the one before: after one ending at 200, a start at
    // 200 fails and 201 passes.
    if (place.left <= right || place.right > inside.right) choice.buttonsInARow = false;
    right = place.right;
  }
  const LRESULT defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
  // The high word says whether there is a default button at all, the low word which one.
  choice.cancelIsDefault = HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == IDCANCEL;
  choice.cancelHasFocus = GetFocus() == GetDlgItem(box, IDCANCEL);
  switch (choice.answer) {
    case ChoiceBoxSeen::Answer::kEnter:
      QueueKey(VK_RETURN);
      break;
    case ChoiceBoxSeen::Answer::kEscape:
      QueueKey(VK_ESCAPE);
      break;
    case ChoiceBoxSeen::Answer::kClickFirst:
      QueueClick(MiddleOfButton(box, IDYES));
      break;
    case ChoiceBoxSeen::Answer::kClickSecond:
      QueueClick(MiddleOfButton(box, IDNO));
      break;
  }
}

// The box over the program's window, with its title, its three captions in a row, each
// whole, and 取消 focused and default, answered as the user does.
TEST_F(BackgroundTest, TheChoiceBoxTakesTheUsersAnswer) {
  using Answer = ChoiceBoxSeen::Answer;
  const struct {
    const char* name;
    Answer answer;
    int expected;
  } cases[] = {
      {"Enter takes the focused 取消", Answer::kEnter, 0},
      {"Escape cancels", Answer::kEscape, 0},
      {"a click on the first", Answer::kClickFirst, 1},
      {"a click on the second", Answer::kClickSecond, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case, since captions are appended and would otherwise pile up to six
    // in the second.
    choice = ChoiceBoxSeen();
    choice.owner = RuntimeWindowHandle(kMainWindow);
    choice.answer = c.answer;
    // Set before the question, because AskUserChoice returns only once the box is answered.
    // Without a window, SetTimer picks the id itself, and KillTimer needs that one.
    choice.timer = SetTimer(nullptr, 0, 50, WatchTheChoiceBox);
    const int answer = AskUserChoice(kMainWindow, BackgroundQuestion(2), "后台继续提醒"_gbk,
                                     "退出"_gbk, "取消"_gbk);
    KillTimer(nullptr, choice.timer);
    ASSERT_TRUE(choice.answered) << "no box was shown";
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(choice.title, TextOf(RuntimeWindowHandle(kMainWindow)));
    EXPECT_EQ(choice.captions, (std::vector<std::wstring>{L"后台继续提醒", L"退出", L"取消"}));
    EXPECT_TRUE(choice.captionsFit);
    EXPECT_TRUE(choice.buttonsInARow);
    EXPECT_TRUE(choice.cancelIsDefault);
    EXPECT_TRUE(choice.cancelHasFocus);
  }
}

}  // namespace

#include "support/background_cases.h"
