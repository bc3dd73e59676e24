#!/usr/bin/env python3
"""install-gui.sh with a display nobody can reach ends at once, before it
builds anything: one line naming the display and the reason, status 1.
Without DISPLAY it says where to run it, status 2.

usage: unreachable_display.py <repository root>
"""
import os
import subprocess
import sys
import tempfile


def unused_display():
    """A display number whose socket is missing: a connection is refused
    (the tests' servers take the lowest free numbers)."""
    n = 7000 + os.getpid() % 1000
    while os.path.exists("/tmp/.X11-unix/X%d" % n):
        n += 1
    return n


def main():
    src = sys.argv[1]
    n = unused_display()
    cases = [
        (":%d" % n, 1, 'install-gui: cannot open display ":%d" (connection refused)\n' % n),
        ("unix:%d.0" % n, 1, 'install-gui: cannot open display "unix:%d.0" (no such file or directory)\n' % n),
        ("no-display-name", 1,
         'install-gui: cannot open display "no-display-name" (no X server answers to that name)\n'),
        (None, 2, "install-gui: DISPLAY is not set: run it from a desktop session, or under Xvfb (see README.md)\n"),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as home:
        for display, status, said in cases:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "OS2_ROOT", "OS2_INPUT")}
            env.update(HOME=home, TMPDIR=home)
            if display is not None:
                env["DISPLAY"] = display
            p = subprocess.run([os.path.join(src, "scripts/install-gui.sh")], env=env, capture_output=True,
                               text=True, timeout=120)
            if (p.returncode, p.stderr, p.stdout) != (status, said, ""):
                failures += 1
                print("FAIL: DISPLAY=%s: status %d (wanted %d)\nstderr: %r (wanted %r)\nstdout: %r (wanted nothing)"
                      % (display, p.returncode, status, p.stderr, said, p.stdout), file=sys.stderr)
            if os.listdir(home):
                failures += 1
                print("FAIL: DISPLAY=%s: it made %s" % (display, os.listdir(home)), file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
