// Program text (GBK) to and from Qt strings, for the GUI runtime only.
#pragma once

#include <QString>

#include "platform/text.h"

QString QStringFromGbk(const Text& text);
Text GbkFromQString(const QString& text);
// A caption as the screen shows it: CR LF (and a lone CR) become line breaks.
QString DisplayFromGbk(const Text& text);
