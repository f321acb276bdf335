// The one place where program text (GBK) meets the wide-character API of the controls.
#pragma once

#include <string>

#include "platform/text.h"

std::wstring WideFromGbk(const Text& text);
Text GbkFromWide(const wchar_t* wide, int length);
Text GbkFromWide(const std::wstring& wide);
// Whether every character of `wide` has a GBK form, so that GbkFromWide gives it back
// whole: no character turns into "?".
bool HasGbkForm(const std::wstring& wide);
