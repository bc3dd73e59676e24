/*
 * Quoting helpers: doubling a character, as a"b to a""b, then surrounding the result with double
 * quotes.
 */
#include "QuotingHelpers.h"

rtl::ShortString StrDoubleCharacter(const rtl::ShortString& aReceiver, char aChar) {
  rtl::ShortString result;
  for (char c : aReceiver.view()) {
    result += c;
    if (c == aChar) result += c;
  }
  return result;
}

rtl::ShortString StrQuoteDouble(const rtl::ShortString& aReceiver) {
  return rtl::ShortString("\"") + aReceiver + "\"";
}
