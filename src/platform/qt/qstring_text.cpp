#include "platform/qt/qstring_text.h"

#include "platform/codepage.h"

QString QStringFromGbk(const Text& text) {
  if (text.empty()) return QString();
  const int count = static_cast<int>(text.size());
  const int needed = CodePageToWide(kCodePageAnsi, text.data(), count, nullptr, 0);
  QString wide(needed, QChar(u'\0'));
  const int written = CodePageToWide(kCodePageAnsi, text.data(), count,
                                     reinterpret_cast<char16_t*>(wide.data()), needed);
  wide.truncate(written);
  return wide;
}

Text GbkFromQString(const QString& text) {
  if (text.isEmpty()) return Text();
  const auto* wide = reinterpret_cast<const char16_t*>(text.utf16());
  const int count = static_cast<int>(text.size());
  const int needed = WideToCodePage(kCodePageAnsi, wide, count, nullptr, 0);
  Text bytes(static_cast<std::size_t>(needed), '\0');
  const int written = WideToCodePage(kCodePageAnsi, wide, count, bytes.data(), needed);
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
}

bool HasGbkForm(const QString& text) {
  // A character without a form becomes "?", which converts back to itself only where the
  // text had a "?".
  return QStringFromGbk(GbkFromQString(text)) == text;
}

QString DisplayFromGbk(const Text& text) {
  QString shown = QStringFromGbk(text);
  // CR LF must go first: with lone CRs replaced first, "a\r\nb" would become "a\n\nb" and show an
  // empty line.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar(u'\r'), QChar(u'\n'));
  return shown;
}
