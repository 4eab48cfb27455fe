#!/usr/bin/env bash
# Builds the benchmarks when needed and runs them together, then prints the
# figures, each beside its reference or goal: the program's start against a
# bare Qt MDI frame built here (frame and welcome window, the memory at the
# welcome window), the chooser's Start to the first question page, the
# Diagram window, Next to the next page, the whole process tree's memory
# during a 60-question run; bank load, page build and the history mail of a
# long report; and where the start-up time and memory go. The benchmarks run
# with a temporary home, so they never touch the user's settings or files, on
# a virtual X server (Xvfb) when there is one, as a user's desktop runs them
# (OpenGL included), else offscreen.
#   tools/bench.sh                     build/ (the program's build folder)
#   BUILD_DIR=build-x tools/bench.sh   another build folder
#   SKIP_DEPS=1 tools/bench.sh         without the package check
#   BENCH_PLATFORM=offscreen tools/bench.sh   offscreen even with Xvfb
#   START_ROUNDS=9 tools/bench.sh      fresh starts of each (default 5)
# Each benchmark's whole output is kept in <build folder>/bench-results/.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_DEPS:-0}" = 1 ] || bash tools/install-deps.sh
build="${BUILD_DIR:-build}"
targets=(tamsel_bench tamsel_startup_bench tamsel_quest_bench tamsel_quiz_run_bench tamsel_start_bench)

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"

out="$PWD/$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
home="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
# No accessibility bus: it slows the pages down, and a user's desktop may
# have none either.
unset DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON
platform="offscreen"
if [ "${BENCH_PLATFORM:-xcb}" != offscreen ] && command -v Xvfb >/dev/null; then
  for n in $(seq 91 99); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  if [ -n "${display:-}" ]; then
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X${display#:}" ]; then
      export DISPLAY="$display"
      platform="xcb (Xvfb $display, 1280x1024)"
    fi
  fi
fi
if [ "$platform" = offscreen ]; then export QT_QPA_PLATFORM=offscreen; else export QT_QPA_PLATFORM=xcb; fi
# The browser engine's sandbox cannot run as root (a build container).
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

bench="$PWD/$build/bench"
run() {  # run <name> <program> [arguments]: the figures in $out/<name>.json
  local name="$1"
  shift
  echo "running $name ..." >&2
  (cd "$home" && "$@" --benchmark_out="$out/$name.json" --benchmark_out_format=json) >"$out/$name.log" 2>&1 ||
    { echo "$name failed; see $out/$name.log" >&2; exit 1; }
}
# plain <name> <program> [arguments]: "name value unit" lines in $out/<name>.log
plain() {
  local name="$1"
  shift
  echo "running $name ..." >&2
  (cd "$home" && "$@") >"$out/$name.log" 2>&1 || { echo "$name failed; see $out/$name.log" >&2; exit 1; }
}
plain start "$bench/tamsel_start_bench" "$PWD/$build/tamsel-kv" "$bench/tamsel_bare_frame" "${START_ROUNDS:-5}"
run core "$bench/tamsel_bench"
run startup "$bench/tamsel_startup_bench"
run quest "$bench/tamsel_quest_bench"
plain quiz_run "$bench/tamsel_quiz_run_bench" 60 70123
plain quiz_run_cold "$bench/tamsel_quiz_run_bench" 4 70123 --cold
if [ "$platform" != offscreen ]; then
  # The same run offscreen, as the window tests and the Next benchmark run.
  QT_QPA_PLATFORM=offscreen plain quiz_run_offscreen "$bench/tamsel_quiz_run_bench" 60 70123
fi

# figure <results> <benchmark name> <field>: one field of a benchmark's
# entry in the JSON output (one field a line).
figure() {
  awk -v row="$2" -v field="$3" '
    { key = $1; gsub(/[":,]/, "", key); value = $0; sub(/^[^:]*: */, "", value); sub(/,$/, "", value); gsub(/"/, "", value) }
    key == "name" { current = value }
    current == row && key == field { print value; exit }' "$out/$1.json"
}
fmt() { awk -v v="$1" -v d="${2:-1}" 'BEGIN { if (v == "") print "?"; else printf "%.*f", d, v }'; }
quiz() { awk -v name="$1" '$1 == name { print $2 }' "$out/${2:-quiz_run}.log"; }
start() { awk -v name="$1" '$1 == name { print $2 }' "$out/start.log"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "?"; else printf "%.2f", a / b }'; }
verdict() {  # verdict <value> <goal> : "met" when value <= goal
  awk -v v="$1" -v g="$2" 'BEGIN { if (v == "") print "not measured"; else if (v + 0 <= g + 0) print "met"; else print "MISSED" }'
}

echo
echo "Measured on $platform, without an accessibility bus."
echo
echo "Start-up against a bare Qt MDI frame built here (median of ${START_ROUNDS:-5} fresh starts each):"
frame_p="$(start start_frame_program)"
frame_b="$(start start_frame_bare)"
printf '  main frame painted:        program %6s ms   bare frame %6s ms   ratio %s (goal <= 1.2: %s)\n' \
  "$(fmt "$frame_p" 0)" "$(fmt "$frame_b" 0)" "$(ratio "$frame_p" "$frame_b")" \
  "$(verdict "$(ratio "$frame_p" "$frame_b")" 1.2)"
printf '  welcome window painted:    program %6s ms   (of it the splash'"'"'s own wait, 1800 ms; bare frame %s ms)\n' \
  "$(fmt "$(start start_welcome_program)" 0)" "$(fmt "$frame_b" 0)"
echo "Memory 3 s after the welcome window (the bare frame: after its frame):"
rss_p="$(start welcome_rss_program)"
printf '  resident:                  program %6s MiB  bare frame %6s MiB  (goal <= 50 MiB: %s)\n' \
  "$(fmt "$rss_p" 1)" "$(fmt "$(start welcome_rss_bare)" 1)" "$(verdict "$rss_p" 50)"
printf '  proportional (PSS, with anything it started): program %s MiB, bare frame %s MiB\n' \
  "$(fmt "$(start welcome_pss_program)" 1)" "$(fmt "$(start welcome_pss_bare)" 1)"
echo "Quiz (fresh processes; the user leaves the chooser idle until the engine has started):"
first="$(quiz quiz_run_first_page)"
printf '  chooser'"'"'s Start to the first question page: %s ms (goal <= 400 ms: %s)\n' "$(fmt "$first" 0)" "$(verdict "$first" 400)"
printf '    the engine started in the idle chooser in %s ms; with Start pressed before it had: %s ms\n' \
  "$(fmt "$(quiz quiz_run_engine_start_in_chooser)" 0)" "$(fmt "$(quiz quiz_run_first_page quiz_run_cold)" 0)"
diagram="$(quiz quiz_run_diagram_window)"
printf '  Diagram window of question 24 (HP_UX_1): %s ms (goal <= 300 ms: %s)\n' "$(fmt "$diagram" 1)" "$(verdict "$diagram" 300)"
next="$(quiz quiz_run_next_to_next_page_median)"
printf '  Next to the next page: median %s ms (goal <= 30 ms: %s), 90th percentile %s ms, max %s ms\n' \
  "$(fmt "$next" 1)" "$(verdict "$next" 30)" "$(fmt "$(quiz quiz_run_next_to_next_page_p90)" 1)" \
  "$(fmt "$(quiz quiz_run_next_to_next_page_max)" 1)"
pss="$(quiz quiz_run_peak_tree_pss)"
printf '  whole process tree, PSS at its highest in the 60-question run: %s MiB (goal <= 250 MiB: %s)\n' \
  "$(fmt "$pss" 0)" "$(verdict "$pss" 250)"
printf '  renderer processes of the browser engine: %s (goal 1: %s)\n' \
  "$(fmt "$(quiz quiz_run_renderer_processes)" 0)" "$(verdict "$(quiz quiz_run_renderer_processes)" 1)"
if [ -f "$out/quiz_run_offscreen.log" ]; then
  printf '  the same run offscreen: first page %s ms, Diagram %s ms, Next median %s ms (goal <= 30 ms: %s), tree PSS %s MiB\n' \
    "$(fmt "$(quiz quiz_run_first_page quiz_run_offscreen)" 0)" "$(fmt "$(quiz quiz_run_diagram_window quiz_run_offscreen)" 1)" \
    "$(fmt "$(quiz quiz_run_next_to_next_page_median quiz_run_offscreen)" 1)" \
    "$(verdict "$(quiz quiz_run_next_to_next_page_median quiz_run_offscreen)" 30)" \
    "$(fmt "$(quiz quiz_run_peak_tree_pss quiz_run_offscreen)" 0)"
fi
printf '  (load average while measuring: %s; figures grow with it)\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "Bank load (one load of a bank's compiled tables):"
for bank in HP_UX_1:70123 HP_NNM_II_1:70227 HP_NNM_I_1:70228 hp0091:70326; do
  module="${bank%%:*}"
  printf '  %-12s %s  %8s us  (%s questions)\n' "$module" "${bank##*:}" \
    "$(fmt "$(figure core "BM_LoadBank/$module" real_time)" 1)" "$(fmt "$(figure core "BM_LoadBank/$module" questions)" 0)"
done
echo "Start-up to the welcome window, without the splash wait:"
printf '  %s ms  (of it before main %s ms; the splash wait itself %s ms)\n' \
  "$(fmt "$(figure startup BM_FirstStartToWelcome/iterations:1/manual_time start_to_welcome_ms)" 0)" \
  "$(fmt "$(figure startup BM_FirstStartToWelcome/iterations:1/manual_time before_main_ms)" 0)" \
  "$(fmt "$(figure startup BM_FirstStartToWelcome/iterations:1/manual_time splash_wait_ms)" 0)"
printf '  welcome window loaded again (splash shown, bank reloaded): %s ms\n' \
  "$(fmt "$(figure startup BM_WelcomeLoadAgain real_time)" 1)"
echo "Page build:"
printf '  question page: radio buttons %s us, check boxes %s us, fill-in %s us\n' \
  "$(fmt "$(figure core BM_BuildQuestionPage/1 real_time)" 1)" \
  "$(fmt "$(figure core BM_BuildQuestionPage/2 real_time)" 1)" \
  "$(fmt "$(figure core BM_BuildQuestionPage/3 real_time)" 1)"
printf '  whole show of a question with its page prefix %s us; answer page %s us; grading %s us\n' \
  "$(fmt "$(figure core BM_ShowQuestion real_time)" 1)" \
  "$(fmt "$(figure core BM_BuildAnswerPage real_time)" 1)" \
  "$(fmt "$(figure core BM_GradeAnswer/2 real_time)" 1)"
echo "History mail (read, join and summary of the report; within 500 ms):"
printf '  30,000-run report (%s MB): %s ms; its cells without closing tags: %s ms\n' \
  "$(fmt "$(figure core BM_MailHistory/30000/0 report_MB)" 0)" \
  "$(fmt "$(figure core BM_MailHistory/30000/0 real_time)" 0)" \
  "$(fmt "$(figure core BM_MailHistory/30000/1 real_time)" 0)"
echo "Next to the next page loaded (script read, grading, page written into the browser):"
printf '  question window, 300 pages: median %s ms, 90th percentile %s ms (first page %s ms)\n' \
  "$(fmt "$(figure quest BM_NextToPageLoaded/iterations:300/manual_time median_ms)" 1)" \
  "$(fmt "$(figure quest BM_NextToPageLoaded/iterations:300/manual_time p90_ms)" 1)" \
  "$(fmt "$(figure quest BM_NextToPageLoaded/iterations:300/manual_time first_page_ms)" 0)"
echo "Where the start-up time and the memory go:"
printf '  dynamic loader before main: program %s Mcycles (%s relocations, %s relative), bare frame %s Mcycles (%s, %s)\n' \
  "$(fmt "$(start loader_cycles_program)" 0)" "$(fmt "$(start loader_relocations_program)" 0)" \
  "$(fmt "$(start loader_relative_relocations_program)" 0)" "$(fmt "$(start loader_cycles_bare)" 0)" \
  "$(fmt "$(start loader_relocations_bare)" 0)" "$(fmt "$(start loader_relative_relocations_bare)" 0)"
echo "  largest resident mappings of the program at the welcome window:"
awk '$1 == "mapping" { printf "    %8s MiB  %s\n", $2, $4 }' "$out/start.log"
cat <<'FINDINGS'
  Findings (LD_DEBUG=statistics, strace -r and -f, gdb on the driver's dlopen, smaps of the
  process tree; measured on Xvfb before the browser engine moved into a library of its own):
    - The program linked Qt WebEngine, and through it Qt Quick and Qml: 583,000 relative
      relocations before main (bare frame 67,000), 17 MiB of the engine's core library resident
      at the welcome window.
    - Qt::AA_ShareOpenGLContexts set before the application object, and the engine's own
      start-up routine, made the shared OpenGL context at once: that loads the GL driver
      (swrast) and its LLVM back end, 43 + 6 MiB resident, and most of the half second
      that strace -r showed between the X connection and the first font.
    - Together: 125 MiB resident at the welcome window against the bare frame's 29 MiB; frame
      painted after 956 ms against 303 ms (median of five).
    - The frame was painted only when the welcome window's Load first let the event loop
      run, after the welcome and splash windows were built.
    - The first question page waited for the engine's cold start (1.6 s); the Diagram window
      made a browser of its own for one picture (0.3-0.5 s); the question, answer and diagram
      pages each had a renderer process (three), 354 MiB PSS for the tree in a 60-question run.
    - Loaded late, the engine still probes OpenGL through the X server's GLX integration
      (QOffscreenSurface in its start), which loads the driver too; and its renderer's
      script heap grew with every page written.
  Now: the engine is tamsel-browser.so, loaded (after the shared OpenGL context is handed to
  Qt) while the chooser stands idle, where a view is also drawn once off the screen and kept
  for the first page; the pages render in software without any OpenGL driver (X11's GL
  integration off for the process, unless QT_QUICK_BACKEND or QSG_RHI_BACKEND is set); one
  renderer serves all pages, its script heap kept small; the frame is painted as soon as it
  is shown; the Diagram window shows its picture with Qt's own image widgets.
  Next to the next page: about 27 ms of it is the engine's own load of the written page
  (setHtml to the end of the load, on Xvfb), about 2 ms reading the page's inputs, and a
  fraction of one grading and building the page.
FINDINGS
echo
echo "Whole outputs: $out"
