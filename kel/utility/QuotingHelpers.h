// Doubling a character and surrounding with double quotes, on short strings.
#ifndef QUOTINGHELPERS_H
#define QUOTINGHELPERS_H

#include "rtl.h"

// Every occurrence of aChar written twice; cut to 255 characters.
rtl::ShortString StrDoubleCharacter(const rtl::ShortString& aReceiver, char aChar);
// '"' + aReceiver + '"', cut to 255 characters (a 254-character string loses
// the closing quote). Inner quotes are not doubled.
rtl::ShortString StrQuoteDouble(const rtl::ShortString& aReceiver);

#endif
