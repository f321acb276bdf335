// Program text (GBK) to and from Qt strings, for the GUI runtime only.
#pragma once

#include <QString>

#include "platform/text.h"

QString QStringFromGbk(const Text& text);
Text GbkFromQString(const QString& text);
// Whether every character of `text` has a GBK form, so that GbkFromQString gives it back
// whole: no character turns into "?".
bool HasGbkForm(const QString& text);
// A caption as the screen shows it: CR LF (and a lone CR) become line breaks.
QString DisplayFromGbk(const Text& text);
