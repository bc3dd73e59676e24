#!/usr/bin/env python3
"""The trace lines the READMEs quote, held against the lines of a real run.

A sample is a line of an indented block, or a `code span`, that starts with
a call name and " pid=" or " ... " (`Viewer pid=.. ready window=0x...
files="..."`, `ProgressBar ... position=60`). It agrees with a line the
trace wrote for the same call when, field by field:
- the names come in the same order (after a "..." in the sample, fields may
  be left out; without one the sample names them all, or stops early);
- each value has the form the trace writes: a string in double quotes with
  only the escapes the trace writes (\\\\, \\", \\n, \\r, \\t), a
  hexadecimal number, a decimal number, or a word;
- for a README whose scenario the run played, the values are equal (or one
  of the sample's "a|b"), but where the sample gives a stand-in (.., N,
  0x..., "...", <pid>) and for the fields that differ from run to run by
  nature (process ids, window and queue handles, addresses in message
  parameters, positions, paths of a host folder).
Samples of lines the run did not write (no line of the same call that starts
and ends with the same fields) are listed as not checked, but for the form of
their strings, and a last field whose name the run writes otherwise.

    python3 scripts/tests/trace_samples.py <root> <README played> <trace file>...
"""
import os
import re
import sys

# Values that differ from run to run by nature.
VARYING = {"pid", "hwnd", "window", "happ", "hmq", "hab", "notify", "owner", "previous", "mp1", "mp2",
           "result", "x", "y", "cx", "cy", "file", "errno"}
STAND_INS = {"..", "N", "0x...", "0x..", '"..."', '".."', '"A+B"'}
SAMPLE_START = re.compile(r"^([A-Z][A-Za-z0-9]*) (?:pid=|\.\.\. )")
TOKEN = re.compile(r'\s*([A-Za-z0-9_]+=(?:"(?:[^"\\]|\\.)*"|\S*)|\S+)')
STRING = re.compile(r'^"(?:[^"\\]|\\[\\"nrt])*"$')


def readmes(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != ".git" and
                         not os.path.isfile(os.path.join(folder, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name == "README.md":
                yield os.path.join(folder, name)


def samples(path):
    """(where, text) of each sample of a README."""
    text = open(path, encoding="utf-8", errors="replace").read()
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("    ") and SAMPLE_START.match(line.strip()):
            found.append((number, line.strip()))
    # Code spans run over line ends in the prose; fenced blocks are no prose
    # (their lines kept, for the line numbers).
    prose = re.sub(r"^```.*?^```", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S | re.M)
    for m in re.finditer(r"`([^`]+)`", prose):
        span = " ".join(m.group(1).split())
        if SAMPLE_START.match(span):
            found.append((prose.count("\n", 0, m.start()) + 1, span))
    return [("%s:%d" % (path, n), s) for n, s in sorted(found)]


def fields(line):
    """The call and its (name, value) pairs; a bare word has value None."""
    tokens = TOKEN.findall(line)
    out = []
    for t in tokens[1:]:
        name, eq, value = t.partition("=")
        out.append((name, value) if eq else (t, None))
    return tokens[0], out


def form(value):
    if value is None:
        return "bare"
    if value.startswith('"'):
        return "string" if STRING.match(value) else "bad string"
    if re.fullmatch(r"0x[0-9a-f]+", value):
        return "hex"
    if re.fullmatch(r"-?[0-9]+", value):
        return "number"
    return "word"


def disagreement(sample, real, values):
    """Why a real line does not bear the sample out ("" when it does)."""
    _, want = fields(sample)
    _, have = fields(real)
    names = [n for n, _ in have]
    at = 0
    gap = False
    for name, value in want:
        if name == "...":
            gap = True
            continue
        if gap:
            if name not in names[at:]:
                return "no field %s after %s" % (name, names[at - 1] if at else "the call")
            at = names.index(name, at)
        elif at >= len(names) or names[at] != name:
            return "field %s where the trace has %s" % (name, names[at] if at < len(names) else "none")
        got = have[at][1]
        at += 1
        gap = False
        if value in STAND_INS or re.fullmatch(r"<[^>]*>", value or ""):
            continue
        if value and "|" in value and not value.startswith('"'):
            if got not in value.split("|"):
                return "%s=%s, the trace writes %s" % (name, value, got)
            continue
        if form(value) == "bad string":
            return "%s=%s is no string as the trace writes one (escapes \\\\ \\\" \\n \\r \\t)" % (name, value)
        if form(value) != form(got) and not (form(value) in ("hex", "number") and form(got) in ("hex", "number")
                                             and name in VARYING):
            return "%s=%s is a %s, the trace writes a %s (%s)" % (name, value, form(value), form(got), got)
        if values and name not in VARYING and value != got:
            return "%s=%s, the trace writes %s" % (name, value, got)
    return ""


def variant(line):
    """Which of a call's lines this is: the call, its first word or field
    after pid and its last (`Viewer pid=.. ready ... files=`)."""
    call, pairs = fields(line)
    names = [n for n, _ in pairs if n != "pid"]
    first = names[0] if names and names[0] != "..." else ""  # "": left out
    return (call, first, names[-1] if names else "")


def variant_lines(by_variant, key):
    if key[1]:
        return by_variant.get(key)
    return [line for k, got in by_variant.items() if (k[0], k[2]) == (key[0], key[2]) for line in got]


def check(root, lines, scenario_readmes):
    """Failures, and the samples whose calls the lines do not hold. The values
    are compared for the samples of the READMEs named (relative to root),
    whose scenarios the lines come from; elsewhere the names and forms."""
    by_variant = {}
    for line in lines:
        if SAMPLE_START.match(line):
            by_variant.setdefault(variant(line), []).append(line)
    failed, unchecked = [], []
    for path in readmes(root):
        for where, sample in samples(path):
            real = variant_lines(by_variant, variant(sample))
            # Whatever the run: the trace writes no string in another form.
            bad = [(n, v) for n, v in fields(sample)[1] if v and form(v) == "bad string"]
            if bad:
                failed.append("%s: %s\n  %s=%s is no string as the trace writes one (escapes \\\\ \\\" \\n \\r \\t)" %
                              ((os.path.relpath(where, root), sample) + bad[0]))
                continue
            if not real:
                renamed = [line for line in lines if SAMPLE_START.match(line) and
                           variant(line)[:2] == variant(sample)[:2] and
                           [n for n, _ in fields(line)[1]][:-1] == [n for n, _ in fields(sample)[1]][:-1]]
                if renamed:
                    failed.append("%s: %s\n  its last field is %s, the trace's %s\n  a line of the run: %s" %
                                  (os.path.relpath(where, root), sample, variant(sample)[2],
                                   variant(renamed[0])[2], renamed[0]))
                    continue
                unchecked.append("%s: %s" % (os.path.relpath(where, root), sample))
                continue
            values = os.path.relpath(path, root) in scenario_readmes
            why = [disagreement(sample, line, values) for line in real]
            if all(why):
                # The line that shares the most field names with the sample.
                names = {n for n, _ in fields(sample)[1]}
                closest = max(zip(why, real), key=lambda p: len(names & {n for n, _ in fields(p[1])[1]}))
                failed.append("%s: %s\n  %s\n  closest line of the run: %s" %
                              (os.path.relpath(where, root), sample, closest[0], closest[1]))
    return failed, unchecked


def main():
    root, played = sys.argv[1], sys.argv[2]
    lines = []
    for path in sys.argv[3:]:
        lines += open(path, encoding="utf-8", errors="replace").read().splitlines()
    failed, unchecked = check(root, lines, {played})
    for line in failed:
        print("FAIL: " + line)
    for line in unchecked:
        print("not written by this run: " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
