#!/usr/bin/env python3
"""install-gui.sh with a display nobody can reach ends at once, before it
builds anything: one line naming the display and the reason, status 1.
Without DISPLAY it says where to run it, status 2. The reason is the
machine's own (a refused connect, a missing socket, a host name it cannot
resolve: a machine without "localhost" gives another), so its form is
checked, not its words.

usage: unreachable_display.py <repository root>
"""
import os
import re
import subprocess
import sys
import tempfile


def unused_display():
    """A display number whose socket is missing (the tests' servers take
    the lowest free numbers)."""
    n = 7000 + os.getpid() % 1000
    while os.path.exists("/tmp/.X11-unix/X%d" % n):
        n += 1
    return n


def one_line_with_a_reason(display):
    """The line for a display: its name, and a reason in the line's words
    (lower case first, one line, no parentheses)."""
    return re.compile(r'install-gui: cannot open display "%s" \([^A-Z\n()][^\n()]*\)\n\Z' % re.escape(display))


def main():
    src = sys.argv[1]
    n = unused_display()
    cases = [(d, 1, one_line_with_a_reason(d)) for d in (":%d" % n, "unix:%d.0" % n, "no-display-name")]
    cases.append((None, 2, re.compile(re.escape("install-gui: DISPLAY is not set: run it from a desktop session, "
                                                "or under Xvfb (see README.md)\n") + r"\Z")))
    failures = 0
    with tempfile.TemporaryDirectory() as home:
        for display, status, said in cases:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "OS2_ROOT", "OS2_INPUT")}
            env.update(HOME=home, TMPDIR=home)
            if display is not None:
                env["DISPLAY"] = display
            p = subprocess.run([os.path.join(src, "scripts/install-gui.sh")], env=env, capture_output=True,
                               text=True, timeout=120)
            if (p.returncode, bool(said.match(p.stderr)), p.stdout) != (status, True, ""):
                failures += 1
                print("FAIL: DISPLAY=%s: status %d (wanted %d)\nstderr: %r (wanted %r)\nstdout: %r (wanted nothing)"
                      % (display, p.returncode, status, p.stderr, said.pattern, p.stdout), file=sys.stderr)
            if os.listdir(home):
                failures += 1
                print("FAIL: DISPLAY=%s: it made %s" % (display, os.listdir(home)), file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
