#!/usr/bin/env python3
"""Every shell block of README.md, run as a reader runs it: from the
repository root, with HOME in a fresh temporary folder (so ~/.os2 is the
default running system a new user gets), and checked for what the README
says it shows. A block that fails, hangs or no longer shows what the
README says fails the test, so the README cannot drift from the programs.

Lines that run the test suite itself (scripts/test.sh, ctest) are what CI
runs; running them here would run this test inside itself. For those the
test checks that CI still runs that command (.ci/run) and that the presets
they name exist.

usage: readme_blocks.py <repository root>
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

import trace_samples

BLOCK_TIMEOUT = 600  # seconds: generous, a configure and a no-op build included

failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what, file=sys.stderr)


def blocks(readme):
    return re.findall(r"^```sh\n(.*?)^```", readme, re.S | re.M)


def runs_the_suite(line):
    return re.search(r"(^|[\s;&|(])(scripts/test\.sh|ctest)\b", line) is not None


def check_suite_line(src, line):
    """A line that runs the test suite: CI must run it, its presets must exist."""
    if "scripts/test.sh" in line:
        ci = open(os.path.join(src, ".ci/run")).read()
        if "scripts/test.sh" not in ci:
            fail(".ci/run no longer runs scripts/test.sh, which the README names as what CI runs")
        if not os.access(os.path.join(src, "scripts/test.sh"), os.X_OK):
            fail("scripts/test.sh is not an executable script")
    for tool, preset in re.findall(r"(cmake --build|cmake|ctest) --preset (\S+)", line):
        cmd = tool.split() + ["--list-presets"]
        listed = subprocess.run(cmd, cwd=src, capture_output=True, text=True).stdout
        if '"%s"' % preset not in listed:
            fail("%s has no preset %s (README line: %s)" % (tool, preset, line))


def run_block(src, home, number, text):
    lines = []
    for line in text.splitlines():
        if runs_the_suite(line):
            check_suite_line(src, line)
            lines.append(": the test suite, run by CI  # " + line)
        else:
            lines.append(line)
    script = "\n".join(lines) + "\n"
    env = {k: v for k, v in os.environ.items()
           if k not in ("OS2_ROOT", "OS2_TRACE", "OS2_INPUT", "OS2_INPUT_TIMEOUT", "OS2_SNAPSHOT_DIR",
                        "DISPLAY", "CMAKE_BUILD_PARALLEL_LEVEL")}
    env["HOME"] = home
    # install-gui.sh keeps its running system in TMPDIR: inside the test's folder.
    env["TMPDIR"] = os.path.join(home, "tmp")
    os.makedirs(env["TMPDIR"], exist_ok=True)
    out_path = os.path.join(home, "block%d.out" % number)
    with open(out_path, "w") as out:
        # Its own process group: whatever the block leaves running (a viewer
        # started by the installer, a server whose kill was never reached)
        # ends with it.
        proc = subprocess.Popen(["bash", "-e", "-o", "pipefail", "-c", script], cwd=src, env=env,
                                stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            rc = proc.wait(timeout=BLOCK_TIMEOUT)
        except subprocess.TimeoutExpired:
            rc = None
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
    output = open(out_path, errors="replace").read()
    head = text.splitlines()[0]
    if rc is None:
        fail("block %d (%s) did not end within %d s:\n%s" % (number, head, BLOCK_TIMEOUT, output))
    elif rc != 0:
        fail("block %d (%s) ended with status %d:\n%s" % (number, head, rc, output))
    return output


def read(path):
    try:
        return open(path, errors="replace").read()
    except OSError:
        return ""


# What the README's words say each block shows, by a line that identifies it.
def check_shown(src, home, text, output):
    trace = read(os.path.join(home, ".os2", "trace.log"))
    if "scripts/demo.sh" in text:
        if "Help request 1:" in output and not os.path.getsize(os.path.join(src, "build", "demo-trace.log")):
            fail("the demo kept no trace in build/demo-trace.log")
        for part in ("Install: D:\\INSTALL\\Fitter.exe", "Help request 1:", "Help request 2:"):
            if part not in output:
                fail("the demo no longer prints %r:\n%s" % (part, output))
        # The programs' own words go to the demo's log, not into its summary.
        if re.search(r"^\S+\.exe: ", output, re.M):
            fail("a program's line lands in the demo's summary:\n" + output)
    if "Trampo.exe guide installing" in text:
        if not re.search(r'^Viewer pid=\d+ .*ready window=0x8[0-9a-f]+ files="C:\\\\HELP\\\\guide\.inf"', trace, re.M):
            fail("the trace shows no viewer ready with C:\\HELP\\guide.inf:\n" + trace)
        if not re.search(r'^Viewer pid=\d+ .*msg=0x1133 .*text="installing"', trace, re.M):
            fail("the trace shows no search \"installing\" received by the viewer:\n" + trace)
        if "OS2_ROOT is not set: created the default running system" not in output:
            fail("the first program did not say it laid out ~/.os2:\n" + output)
    if "Fitter.exe" in text and "OS2_INPUT" in text:
        for pattern in (r'^Notebook .*page=4 caption="Installing"', r"^ProgressBar .*position=60\b",
                        r"^DosStartSession "):
            if not re.search(pattern, trace, re.M):
                fail("the installer's trace shows no %s:\n%s" % (pattern, trace))
        if "message dialog" in output or "MessageDialog" in trace:
            fail("the installer showed a message:\n" + output)
    if "Xvfb" in text:
        for name in ("welcome.png", "type.png"):
            if not os.path.isfile(os.path.join(home, "snaps", name)):
                fail("no snapshot %s from the installer on Xvfb:\n%s" % (name, output))


def check_trace_samples(src, home):
    """The trace lines every README quotes, against what these runs wrote:
    the values too for README.md's own, whose scenarios these are."""
    lines = read(os.path.join(src, "build", "demo-trace.log")).splitlines()
    for folder, _, files in os.walk(home):
        for name in files:
            if name == "trace.log":
                lines += read(os.path.join(folder, name)).splitlines()
    failed, unchecked = trace_samples.check(src, lines, {"README.md"})
    for what in failed:
        fail("a README's trace sample is not what the trace writes: " + what)
    print("%d trace samples of the READMEs are of lines these runs do not write:" % len(unchecked))
    for what in unchecked:
        print("  " + what)


def main():
    src = os.path.abspath(sys.argv[1])
    found = blocks(read(os.path.join(src, "README.md")))
    if len(found) < 4:
        fail("README.md has %d shell blocks; the test expects the demo, by hand, installer and "
             "display blocks at least" % len(found))
    home = tempfile.mkdtemp(prefix="readme-home-")
    try:
        for number, text in enumerate(found, 1):
            output = run_block(src, home, number, text)
            check_shown(src, home, text, output)
        check_trace_samples(src, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if failures:
        print("%d of the README's promises broken" % len(failures), file=sys.stderr)
        return 1
    print("%d shell blocks of README.md ran as written" % len(found))
    return 0


if __name__ == "__main__":
    sys.exit(main())
