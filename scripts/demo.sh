#!/usr/bin/env bash
# The installer, then the road of a help request: builds what is needed, lays
# out a fresh running system in a temporary folder whose boot drive holds the
# platform's own viewer and help manager, runs the installer Fitter.exe from a
# copy of build/dist as a person would click through it (a complete install,
# with a snapshot of each wizard page in build/demo-snapshots/), then asks for
# help with the F1 key in HelpApp, then in a second HelpApp with the same
# files, on the installed system (a person's key press, given by an input
# script), and prints the road each request took.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/packages.sh
install_packages demo "${build_packages[@]}"
scripts/build.sh demo fitter helpmgr trampo labelfix pellora helpapp platformfiles
build=$PWD/build
snapshots=$build/demo-snapshots

# What the sample applications and the viewers they start write on standard
# error (without a display, that their windows are drawn in memory only):
# kept out of the summary, shown when the demo fails.
programs_log=$build/demo-programs.log
: > "$programs_log"
# The whole trace of the run (the install, then the help requests), kept for
# reading afterwards.
trace_kept=$build/demo-trace.log
: > "$trace_kept"

root=$(mktemp -d "${TMPDIR:-/tmp}/helproad-XXXXXX")
first=""
cleanup() {
  local status=$?
  [ -n "$first" ] && kill "$first" 2>/dev/null || true
  [ -n "${trace:-}" ] && cat "$trace" >> "$trace_kept" 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -s "$programs_log" ]; then
    echo "demo: what the programs said ($programs_log):" >&2
    cat "$programs_log" >&2
  fi
  # Viewers of this running system end by themselves once its root is gone.
  rm -rf "$root"
}
trap cleanup EXIT

c=$root/drives/c
mkdir -p "$c/LOGS" "$c/DEMO" "$root/drives/d/INSTALL"

trace=$root/trace.log
log=$c/LOGS/helpmgr.log
export OS2_ROOT=$root OS2_TRACE=$trace HELPMGR_LOG_DIR='C:\LOGS'
# The system's own PATH, HELP and BOOKSHELF, in the platform's form, for
# every program.
sys=(env 'PATH=C:\OS2' 'HELP=C:\OS2\HELP' 'BOOKSHELF=C:\OS2\BOOK')
app=$build/tools/HelpApp.exe

# Waits (at most 20 s) until the trace holds a line matching the pattern.
wait_trace() {
  for _ in $(seq 400); do
    grep -qE "$1" "$trace" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "demo: timed out waiting for: $1" >&2
  exit 1
}
# Field name=value of a trace line (value without quotes, escapes undone).
field() { sed -nE "s/.* $1=(\"([^\"\\\\]|\\\\.)*\"|[^ ]*).*/\1/p" | sed -E 's/^"(.*)"$/\1/; s/\\(.)/\1/g'; }

echo "Running system in $root"
# Drive C: as an installed platform, its own view.exe and viewdoc.exe (both
# importing HELPMGR) and HELPMGR.DLL as LX files; the installer with
# everything it installs.
"$build/tools/PlatformFiles.exe" >/dev/null
cp "$build"/dist/* "$root/drives/d/INSTALL/"
mkdir -p "$root/before"
cp "$c/OS2/VIEW.EXE" "$c/OS2/VIEWDOC.EXE" "$c/OS2/DLL/HELPMGR.DLL" "$root/before/"

# A person's clicks. The Install Folder page belongs to the standalone road:
# the script looks at it and goes back to the complete install. The
# Installing page is taken while the install lets pending messages through
# once at its start; the Done page once its run box is there.
rm -rf "$snapshots"
mkdir -p "$snapshots"
cat > "$root/install.script" <<'SCRIPT'
wait "Pellora Installation"
snapshot 1-welcome
click "~Next >"
check "~Standalone Viewer"
snapshot 2-install-type
click "~Next >"
snapshot 3-install-folder
click "< ~Back"
check "~Complete Install"
click "~Next >"
snapshot 4-ready
click "~Install >"
snapshot 5-installing
hover "~Run Pellora now"
snapshot 6-done
uncheck "~Run Pellora now"
click "~Close"
SCRIPT
if ! OS2_INPUT=$root/install.script OS2_INPUT_TIMEOUT=30000 OS2_SNAPSHOT_DIR=$snapshots \
  "${sys[@]}" "$root/drives/d/INSTALL/Fitter.exe" > "$root/fitter.out" 2> "$root/fitter.err"; then
  echo "demo: the installer failed:" >&2
  cat "$root/fitter.err" >&2
  exit 1
fi
if grep -q '^MessageDialog ' "$trace"; then
  echo "demo: the installer showed a message:" >&2
  grep '^MessageDialog ' "$trace" >&2
  exit 1
fi

# What the install did, checked against the files before it and the dist folder.
on_disk() { find "$c" -ipath "$c/$1" | head -1; }
same() { cmp -s "$(on_disk "$1")" "$2" || { echo "demo: $1 is not what the install makes" >&2; exit 1; }; }
names() { grep -q -a "$2" "$(on_disk "$1")" || { echo "demo: $1 does not name $2" >&2; exit 1; }; }
same OS2/VIEW.EXE "$build/dist/Trampo.exe"
same OS2/view.bak "$root/before/VIEW.EXE"
same OS2/viewdoc.bak "$root/before/VIEWDOC.EXE"
same OS2/DLL/HelpMgr.dll "$build/dist/HelpMgr.dll"
same OS2/DLL/HelpMgr.bak "$root/before/HELPMGR.DLL"
same OS2/Pellora.exe "$build/dist/Pellora.exe"
names OS2/ibmview.exe IBMHMGR
names OS2/VIEWDOC.EXE IBMHMGR
names OS2/DLL/ibmhmgr.dll IBMHMGR

# The pages a person saw: the one on screen when the wizard appeared has no
# line of its own (it came with its window); it is the page hidden when the
# next one is shown. Then each page change.
first_page=$(awk '/^Notebook /{exit} /^WinShowWindow .*class="SPCC.Window".* visible=0/{l=$0} END{print l}' "$trace" |
  field text)
if [ -z "$first_page" ]; then
  echo "demo: the trace does not tell the page the wizard showed first" >&2
  exit 1
fi
echo
echo "Install: D:\INSTALL\Fitter.exe, a complete install clicked through as a person would"
echo "  pages:    $({ echo "$first_page"; grep '^Notebook ' "$trace" | field caption; } | paste -sd, | sed 's/,/, /g')"
echo "  progress: $(grep '^ProgressBar ' "$trace" | field position | paste -sd' ')"
echo "  C:\OS2\VIEW.EXE is now the launcher; the platform's viewer is kept as view.bak and as"
echo "            ibmview.exe (importing IBMHMGR); viewdoc.exe imports IBMHMGR (viewdoc.bak as it was)"
echo "  C:\OS2\DLL\HelpMgr.dll is the help bridge; the platform's help manager is kept as HelpMgr.bak"
echo "            and as ibmhmgr.dll (module IBMHMGR)"
echo "  Pellora.exe, pellora.dll and the help, text and language files are in the system's folders;"
echo "  the desktop: $(grep -c '^object .*class="WPProgram" title="Help Viewer"' "$c/OS2/WPOBJECTS.DAT") program object" \
     "\"Help Viewer\" in <WP_TOOLS>, $(grep -c '^object .*class="WPShadow"' "$c/OS2/WPOBJECTS.DAT") shadow of it on the desktop"
echo "  snapshots: $(ls "$snapshots" | paste -sd' ') in $snapshots"
cat "$trace" >> "$trace_kept"
: > "$trace"

# The application's own help files.
echo "Sample help: the application" > "$c/OS2/HELP/app.hlp"
echo "Sample help: more of it" > "$c/OS2/HELP/more.hlp"
# A person presses F1 once the application's window is there: the input
# script's key goes in through the layer's key input, as a keyboard's does.
printf 'wait "Help App"\nkey F1\n' > "$root/press-f1.script"
press=(env "OS2_INPUT=$root/press-f1.script" OS2_INPUT_TIMEOUT=30000)
"${press[@]}" "${sys[@]}" "$app" "names=app.hlp more.hlp" "title=Sample Help" create associate focus=5 show \
  waitviewer 'waitfile=C:\DEMO\RELEASE' > "$root/app1.out" 2>> "$programs_log" &
first=$!
wait_trace 'Viewer .*msg=0x112f'
"${press[@]}" "${sys[@]}" "$app" "names=app.hlp more.hlp" create associate focus=6 show waitviewer \
  > "$root/app2.out" 2>> "$programs_log"
touch "$c/DEMO/RELEASE"
wait "$first"
first=""
wait_trace 'Viewer .*msg=0x29 '

# The road, read back from the bridge's log and the trace.
mapfile -t panels < <(grep '^Displaying panel: ' "$log" | sed 's/.*: //')
mapfile -t starts < <(grep '^WinStartApp ' "$trace")
viewer_pid=$(grep -m1 '^Viewer .* start ' "$trace" | field pid)
viewer_window=$(grep -m1 '^Viewer .* ready ' "$trace" | field window)
viewer_files=$(grep -m1 '^Viewer .* ready ' "$trace" | field files)
mapfile -t shown < <(grep '^Viewer .*msg=0x112f' "$trace")
mapfile -t keys < <(grep '^InputScript .*step="key F1"' "$trace")
mapfile -t hooks < <(grep '^HelpHook ' "$trace")
# The key and the help hook it raised, for request $1.
pressed() {
  echo "  key:      F1 pressed in HelpApp (pid $(echo "${keys[$1]}" | field pid), the input script's \"key F1\");"
  echo "            the layer sent WM_HELP to the focus window, which passed it up to the frame"
  echo "            $(echo "${hooks[$1]}" | field hwnd); the help hook ran there (mode $(echo "${hooks[$1]}" | field mode)," \
       "topic $(echo "${hooks[$1]}" | field topic))"
}
viewers=$(grep -c '^Viewer .* start ' "$trace")
launch() { echo "${starts[$1]}" | field args; }

echo
if [ -z "${DISPLAY:-}" ]; then
  echo "Help requests, with no display: HelpApp and the viewer draw their windows in memory only" \
       "(what they said is in $programs_log)"
fi
echo "Help request 1: the F1 key on control 5 of HelpApp"
pressed 0
echo "  bridge:   panel ${panels[0]} from the help table; no viewer yet, so it started view.exe with"
echo "            $(launch 0)"
echo "            and queued the request"
echo "  launcher: $(echo "${starts[0]}" | field exe) found no viewer showing the files and started"
echo "            $(echo "${starts[1]}" | field exe) with the same command line"
echo "  viewer:   pid $viewer_pid showing $viewer_files announced window $viewer_window;"
echo "            then received the queued request: VM_DISPLAY_PANEL $(($(echo "${shown[0]}" | field mp1)))," \
     "posted after its announcement"
echo "Help request 2: the F1 key on control 6 of a second HelpApp with the same files"
pressed 1
echo "  bridge:   panel ${panels[1]}; started view.exe with $(launch 2)"
told=$(grep '^WinPostMsg .*msg=0x112c' "$trace" | grep -v " pid=$viewer_pid " | head -1 || true)
if [ -n "$told" ]; then
  echo "  launcher: pid $(echo "$told" | field pid) found viewer window $(echo "$told" | field mp1) showing the files and"
  echo "            posted VM_VIEWER_READY with it to the new help window $(echo "$told" | field hwnd)"
else
  echo "  launcher: found no viewer showing the files and started another one"
fi
echo "  viewer:   the same pid $(echo "${shown[1]}" | field pid) received VM_DISPLAY_PANEL $(($(echo "${shown[1]}" | field mp1)))"
echo "            viewers started in all: $viewers"
echo "End: the applications' help instances closed the viewer (WM_CLOSE received: $(grep -c '^Viewer .*msg=0x29 ' "$trace"))"
echo "($(wc -l < "$log") lines in helpmgr.log, $(wc -l < "$trace") in the trace)"
