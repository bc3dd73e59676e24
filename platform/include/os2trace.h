/* What programs above the layer use of the layer's own services: the trace
 * (OS2_TRACE), and the copy of a message box or dialog that a person at a
 * terminal reads. The layer's other inner headers (os2layer.h,
 * pmwinlayer.h, ...) are for the layer's modules, its tests and test
 * support alone; scripts/tests/layer_headers.py keeps it so. Implemented
 * in doscalls (the trace) and pmwin (the terminal). */
#ifndef OS2TRACE_H
#define OS2TRACE_H

#include <string>
#include <vector>

#include "os2def.h"

namespace os2layer {

/* The trace (OS2_TRACE): one line per event, appended with one write:
 * call name, "pid=N", then the fields. Build fields with the helpers. */
OS2_API bool TraceOn();
OS2_API void Trace(const char* call, const std::string& fields);
OS2_API std::string TraceStr(const std::string& name, const char* value); /* name="..." */
OS2_API std::string TraceNum(const std::string& name, long long value);   /* name=123 */
OS2_API std::string TraceHex(const std::string& name, unsigned long long value); /* name=0x1f */

}  // namespace os2layer

namespace pmwinlayer {

/* Whether this process shows its windows on a display (DISPLAY set and
 * its server reached); without one they are drawn in memory only. */
OS2_API bool OnDisplay();

/* For a program whose only input is a person (the installer's wizard):
 * whether anybody can answer its windows, a person at a display (DISPLAY
 * set) or an input script (OS2_INPUT). Without either it writes the one
 * line that says how to see them and answers false, and the program ends
 * with status 1 rather than wait for nobody. Programs that other processes
 * drive by messages do not ask: they run without a display as with one. */
OS2_API bool SomebodyToAnswer();

/* A box or dialog that a person at a terminal reads on standard error, in
 * one write so that boxes of processes sharing the terminal do not mix:
 *   <program>: <kind> "<title>"
 *   <program>:   <each line of the text>
 *   <program>:   - <each item of the list>
 *   <program>:   buttons: OK Cancel[; answer: <answer> (<how>)]
 * The answer part only when `answer` is given; AnswerOnTerminal writes it
 * on a line of its own for a dialog that was shown before it was answered. */
OS2_API void BoxOnTerminal(const char* kind, const std::string& title, const std::string& text,
                           const std::vector<std::string>& list, const std::vector<std::string>& buttons,
                           const std::string& answer = "", const std::string& how = "");
OS2_API void AnswerOnTerminal(const char* kind, const std::string& title, const std::string& answer,
                              const std::string& how);

}  // namespace pmwinlayer

#endif
