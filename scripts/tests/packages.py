#!/usr/bin/env python3
"""The packages the demo and install-gui.sh install are enough for the
configure they run, without a fresh machine to try it on: the tree of
scripts/build.sh's preset is configured afresh in a temporary folder with
CMake's trace, and every package lookup the project's own files make on
that road (find_package, pkg_check_modules, pkg_search_module, find_program,
find_library, find_path, find_file) is followed to the file it found (the
.pc file, the CMake package file, the program or library); the Debian
package owning that file (dpkg -S) must be one that installing
build_packages (scripts/packages.sh) brings, itself or as a dependency. So
a dependency added without its package fails here, before a new user's
machine finds it.

Also: the scripts install from that one list, no script keeps a list of its
own, and every script that builds through build.sh installs build_packages
(or test_packages, which holds it).

usage: packages.py <repository root>
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what, file=sys.stderr)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def listed(src, name):
    out = run(["bash", "-c", '. scripts/packages.sh && printf "%s\\n" "${' + name + '[@]}"'], cwd=src)
    if out.returncode != 0:
        fail("scripts/packages.sh cannot be sourced: " + out.stderr.strip())
    return [p for p in out.stdout.split() if p]


def installed_graph():
    """Each installed package's dependencies (Depends, Pre-Depends; every
    alternative) and what provides each virtual package."""
    out = run(["dpkg-query", "-W", "-f=${Package}\t${Status}\t${Depends}, ${Pre-Depends}\t${Provides}\n"]).stdout
    deps, provides = {}, {}
    for line in out.splitlines():
        name, status, depends, provided = (line.split("\t") + ["", "", ""])[:4]
        if "install ok installed" not in status:
            continue
        deps[name] = [re.split(r"[\s:(]", alt.strip())[0] for group in depends.split(",")
                      for alt in group.split("|") if alt.strip()]
        for p in provided.split(","):
            p = re.split(r"[\s(]", p.strip())[0]
            if p:
                provides.setdefault(p, []).append(name)
    return deps, provides


def closure(packages):
    deps, provides = installed_graph()
    seen, todo = set(), list(packages)
    while todo:
        p = todo.pop()
        for q in [p] + provides.get(p, []):
            if q in seen:
                continue
            seen.add(q)
            todo.extend(deps.get(q, []))
    return seen


def owners(path):
    """Debian packages owning a file (the path as found, then resolved; a
    merged /usr counted both ways)."""
    tries = [path, os.path.realpath(path)]
    tries += [p[4:] if p.startswith("/usr/") else "/usr" + p for p in list(tries)]
    for p in tries:
        out = run(["dpkg", "-S", p])
        if out.returncode == 0:
            found = set()
            for line in out.stdout.splitlines():
                if line.startswith("diversion ") or ": " not in line:
                    continue
                for pkg in line.split(": ", 1)[0].split(","):
                    found.add(pkg.strip().split(":")[0])
            if found:
                return found
    return set()


def lookups(src, trace):
    """(command, arguments) of each package lookup made by the project's own files."""
    wanted = {"find_package", "pkg_check_modules", "pkg_search_module", "find_program", "find_library",
              "find_path", "find_file"}
    calls = []
    with open(trace) as f:
        for line in f:
            try:
                d = json.loads(line)
            except ValueError:
                continue
            cmd = d.get("cmd", "").lower()
            if cmd in wanted and os.path.realpath(d.get("file", "")).startswith(src + os.sep):
                calls.append((cmd, d.get("args", [])))
    return calls


def cache_of(build):
    entries = {}
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            m = re.match(r"([^#/:][^:]*):([A-Z]+)=(.*)", line.strip())
            if m:
                entries[m.group(1)] = (m.group(2), m.group(3))
    return entries


def files_of(call, cache):
    """The files a lookup found; (files, what) with `what` naming it."""
    cmd, args = call
    if cmd in ("pkg_check_modules", "pkg_search_module"):
        keywords = {"REQUIRED", "QUIET", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH", "IMPORTED_TARGET", "GLOBAL"}
        out = []
        for requirement in [a for a in args[1:] if a not in keywords]:
            module = re.split(r"[<>=\s]", requirement)[0]
            folder = run(["pkg-config", "--variable=pcfiledir", module]).stdout.strip()
            out.append(("%s/%s.pc" % (folder, module) if folder else "", "pkg-config module " + module))
        return out
    name = args[0] if args else ""
    if cmd == "find_package":
        folder = cache.get(name + "_DIR", ("", ""))[1]
        if folder and not folder.endswith("NOTFOUND"):
            found = [p for p in glob.glob(os.path.join(folder, "*.cmake"))
                     if os.path.basename(p).lower() in (name.lower() + "config.cmake", name.lower() + "-config.cmake")]
            return [(found[0] if found else "", "CMake package " + name)]
        # A find module: what it put in the cache under the package's name.
        prefixes = (name + "_", name.upper() + "_", re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper() + "_")
        found = [v for k, (t, v) in cache.items()
                 if k.startswith(prefixes) and t in ("FILEPATH", "PATH") and os.path.exists(v)]
        return [(p, "package %s (its find module)" % name) for p in found] or [("", "package " + name)]
    value = cache.get(name, ("", ""))[1]
    return [("" if value.endswith("NOTFOUND") else value, "%s %s" % (cmd, name))]


def check_configure(src, preset, provided):
    build = tempfile.mkdtemp(prefix="packages-")
    try:
        trace = os.path.join(build, "trace.json")
        out = run(["cmake", "--preset", preset, "-B", build, "--trace-expand", "--trace-format=json-v1",
                   "--trace-redirect=" + trace], cwd=src)
        if out.returncode != 0:
            fail("cmake --preset %s does not configure:\n%s" % (preset, out.stdout[-3000:] + out.stderr[-3000:]))
            return
        calls = lookups(src, trace)
        if not any(c[0] in ("find_package", "pkg_check_modules") for c in calls):
            fail("the trace shows no find_package or pkg_check_modules: the trace is not read as written")
        cache = cache_of(build)
        for call in calls:
            for path, what in files_of(call, cache):
                if not path:
                    fail("%s (%s): no file found to tell its Debian package" % (what, " ".join(call[1])))
                    continue
                packages = owners(path)
                if not packages:
                    fail("%s: %s belongs to no Debian package" % (what, path))
                elif not packages & provided:
                    fail("%s: %s comes from %s, which build_packages in scripts/packages.sh does not bring"
                         % (what, path, " or ".join(sorted(packages))))
    finally:
        shutil.rmtree(build, ignore_errors=True)


def check_scripts(src):
    scripts = sorted(glob.glob(os.path.join(src, "scripts", "*.sh")))
    for path in scripts:
        name = os.path.relpath(path, src)
        text = open(path).read()
        if name != "scripts/packages.sh" and re.search(r"apt-get\s+install|apt\s+install", text):
            fail("%s installs packages itself: the lists live in scripts/packages.sh" % name)
        builds = "scripts/build.sh" in text or re.search(r"cmake\s+--preset", text)
        if builds and name not in ("scripts/build.sh", "scripts/packages.sh"):
            if not re.search(r'install_packages\s+\S+\s+"\$\{(build|test)_packages\[@\]\}"', text):
                fail("%s builds but does not install build_packages (scripts/packages.sh)" % name)


def main():
    src = os.path.realpath(sys.argv[1])
    if not shutil.which("dpkg"):
        print("FAIL: no dpkg: the packages are Debian's", file=sys.stderr)
        return 1
    build_sh = open(os.path.join(src, "scripts/build.sh")).read()
    m = re.search(r"^\s*cmake --preset (\S+)", build_sh, re.M)
    if not m:
        fail("scripts/build.sh names no preset")
        return 1
    packages = listed(src, "build_packages")
    missing = [p for p in packages if not installed(p)]
    if missing:
        fail("packages of build_packages not installed here, so the check cannot follow them: " + " ".join(missing))
    check_scripts(src)
    check_configure(src, m.group(1), closure(packages))
    if failures:
        print("%d failure(s)" % len(failures), file=sys.stderr)
        return 1
    print("every package lookup of the %s preset's configure is provided by build_packages" % m.group(1))
    return 0


def installed(package):
    out = run(["dpkg-query", "-W", "-f=${Status}", package])
    return "install ok installed" in out.stdout


if __name__ == "__main__":
    sys.exit(main())
