// Real input for the Win32 window under test: mouse and keyboard events go through
// SendInput into the system's input queue, exactly as a user's would, and reach the
// controls while the test dispatches messages.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Dispatches messages for `milliseconds`.
void PumpFor(int milliseconds);
// Dispatches messages until `done` holds or `milliseconds` have passed; returns `done`.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000);
// Dispatches until the thread's queue holds no input, no posted or sent message and no
// window to paint (what an event caused has been handled), at most `milliseconds`;
// false when the queue did not drain in that time.
bool PumpUntilDrained(int milliseconds = 5000);

// The screen point of (x, y) in `hwnd`'s client coordinates.
POINT ScreenPoint(HWND hwnd, int x, int y);
// Moves the pointer to (x, y) of `hwnd`'s client area, in steps, as a hand would.
void MoveMouse(HWND hwnd, int x, int y);
// Moves the pointer to (x, y) of `hwnd`'s client area in one move, as a flick of the hand
// does: no point between is passed over.
void JumpMouse(HWND hwnd, int x, int y);
// Clicks at (x, y) of `hwnd`'s client area with the left (or right) button, holding
// the given virtual keys (VK_CONTROL, VK_SHIFT ...) meanwhile.
void Click(HWND hwnd, int x, int y, bool right = false, std::initializer_list<WORD> held = {});
// Types the keys of `keys` (digits and upper-case letters stand for their keys).
void TypeKeys(const std::string& keys);
// Presses and releases the virtual key `key` while holding the keys of `held`.
void PressKey(WORD key, std::initializer_list<WORD> held = {});
// Presses the virtual key `key` and holds it: its press comes `repeats` times more, as the
// system repeats a key held down, then its release.
void HoldKey(WORD key, int repeats);
// Types `text` as characters of their own (KEYEVENTF_UNICODE), as an input method
// delivers the characters that have no key, such as Chinese.
void TypeText(const std::wstring& text);
// Puts the key presses of PressKey into the input queue and returns at once, without
// dispatching: for code that runs inside a message loop of the program, which then takes
// them itself.
void QueueKey(WORD key, std::initializer_list<WORD> held = {});
// Puts one press of `key` (without its release; a key already down repeats), or its release,
// into the input queue and returns at once, as QueueKey does.
void QueueKeyDown(WORD key);
void QueueKeyUp(WORD key);
// Puts a left click at the screen point `at` into the input queue and returns at once, as
// QueueKey does.
void QueueClick(POINT at);
// Brings the window to the front so that it gets the keyboard.
void BringToFront(HWND window);

// Arranges for item `item` of the next context menu to be picked with the keyboard as soon
// as it opens (Down to it, then Enter), then runs `open` (which opens it by a real input);
// gives the menu's captions (UTF-8), empty when no menu opened. `inspect`, when given, sees
// the open menu before the pick. An item past the last closes the menu unpicked.
std::vector<std::string> PickFromNextMenu(const std::function<void()>& open, int item,
                                          std::function<void(HMENU)> inspect = nullptr);

// UTF-8 of wide text, for comparing what a control shows with the tests' literals.
std::string Utf8Of(const std::wstring& wide);
