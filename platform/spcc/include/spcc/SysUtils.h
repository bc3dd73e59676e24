// Runtime services that the class library's users call: the current folder
// of a drive, conversions, national-language texts.
#ifndef SPCC_SYSUTILS_H
#define SPCC_SYSUTILS_H

#include <cstdint>

#include "rtl.h"

namespace spcc {

using rtl::StrToInt;
using rtl::StrToIntDef;

// The current folder of a drive (0 the current drive, 1 A: ... 26 Z:), as
// "C:\" or "C:\FOLDER\SUB". A drive that cannot be asked raises
// rtl::EInOutError with the platform's return code in ErrorCode.
rtl::ShortString GetDir(uint32_t Drive);

// Texts of the class library that follow the national language.
enum TNLSText { SAllFiles };
// The text for the current language; no language is loaded, so each text
// is its default ("All Files").
rtl::ShortString LoadNLSStr(TNLSText Id);

}  // namespace spcc

#endif
