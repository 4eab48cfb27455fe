#!/usr/bin/env python3
"""Roads through the program taken with Orca, the desktop's screen reader, and the keyboard alone.

Starts a virtual display (no window manager), a session bus, the accessibility bus, speech-dispatcher
with its audio into ALSA's null device (there is no sound card), Orca with a debug file, and then the
program as it ships (nothing set in the environment for accessibility). Keys go in through xdotool;
what Orca speaks is read from the "SPEECH OUTPUT:" lines of its debug file. Each step waits (polling,
with a time limit) for the lines it must hear.

    orca_road_test.py <program> [<road>]      (the road "quiz" unless named; ROADS lists them)
Everything it starts ends with it; its files are in a temporary folder, kept when a step fails.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STEP_SECONDS = 25      # the longest wait for a step's speech (a loaded machine; a page's first load)
QUIET_SECONDS = 1.2    # no more speech for this long: the step's speech is over
QUIET_LIMIT = 8        # the longest wait for that

# (what the user does, keys, lines Orca must speak: each a regular expression that some spoken line
# since the keys matches; a once one that exactly one line matches; an Unsaid one that no line may
# match). Key names are xdotool's; keys given as a function get what the step before heard and return
# the keys and the lines.
A_IS_RIGHT = re.compile(r"A\. /etc/ftpusers\.")  # the right answer of the first question of Quiz C


class Unsaid:
    """A regular expression that no line spoken for the step may match."""

    def __init__(self, pattern):
        self.pattern = pattern

    def __repr__(self):
        return "Unsaid(%r)" % self.pattern


class once(str):
    """A line that the step must hear exactly once."""


# Tab and Shift+Tab go round a window's controls: at the round's end Orca says the control the keyboard
# goes to, never the window as if the keyboard had left the control for it.
NO_WINDOW = Unsaid(r" frame\.?$")

def questions(count, quiz):
    """From the quiz chosen in the chooser: Tab to the number of questions, count typed there, and
    Shift+Tab back to the quiz."""
    return [("Tab to the number of questions", ["Tab"], [r"^Questions text"]),
            ("%d for %d questions" % (count, count), [str(count)], []),
            ("Shift+Tab back to Quiz " + quiz, ["shift+Tab"], [r"^Quiz %s\." % quiz, r"^selected radio button"])]


# From the program's start, by its first button and the Tip of the Day, to the test chooser.
TO_THE_CHOOSER = [
    ("the program starts: the welcome window and its first button", [], [r"^Start push button"]),
    ("Enter: the Tip of the Day", ["Return"], [r"^OK push button"]),
    ("Escape: the test chooser", ["Escape"], [r"^Start the QUIZ frame", r"^Start Quiz -A- push button"]),
]


QUIZ_ROAD = [
    ("the program starts: the welcome window and its first button", [],
     [r"Practice Test for: ZENK - HP-UX Test #1 frame", r"^Start push button"]),
    ("Tab to Help", ["Tab"], [r"^Help push button"]),
    ("Shift+Tab back to Start", ["shift+Tab"], [r"^Start push button"]),
    ("Shift+Tab before Start: round to Exit", ["shift+Tab"], [r"^Exit push button", NO_WINDOW]),
    ("Tab past Exit: round to Start", ["Tab"], [r"^Start push button", NO_WINDOW]),
    ("Enter: the Tip of the Day", ["Return"], [r"Tip of the Day dialog Did you know", r"^OK push button"]),
    ("Escape: the test chooser", ["Escape"], [r"^Start the QUIZ frame", r"^Start Quiz -A- push button"]),
    ("Tab to the student name field, named by its label", ["Tab"], [r"^Enter Your Name: text"]),
    ("Tab to Save Settings", ["Tab"], [r"^Save Settings push button"]),
    # Alt+C checks Quiz C, then puts the keyboard on it; the arrow keys check the choice they move to.
    ("Alt+C: Quiz C", ["alt+c"], [r"^Quiz C\.", r"^selected radio button"]),
    ("Down to Quiz D", ["Down"], [r"^Quiz D\.", r"^selected radio button"]),
    ("Up to Quiz C", ["Up"], [r"^Quiz C\.", r"^selected radio button"]),
    # A quiz of two questions: the answer window a second time, then the results.
    *questions(2, "C"),
    # The keyboard is on Next as the page opens, and Orca says so: the page's answer is not said as
    # if it had the keyboard. Tab takes the keyboard into the page.
    ("Enter: the question window", ["Return"], [r"Question +1 of 2 frame", r"^Next -> push button"]),
    ("Tab into the page: the question and the answer with the keyboard", ["Tab"],
     [r"^Question document web", r"^1\.\) Which file lists .* panel", r"^A\. \S", r"^not selected radio button"]),
    ("Down to answer B", ["Down"], [r"^B\. \S", r"^selected radio button"]),
    ("Up to answer A", ["Up"], [r"^A\. \S", r"^selected radio button"]),
    # The answers come in an order of their own each run; a wrong answer opens the answer window.
    ("a wrong answer: A, else Down to B", lambda heard: (["Down"], [r"^B\. \S", r"^selected radio button"])
     if any(A_IS_RIGHT.match(line) for line in heard) else ([], []), None),
    # The question window's Tab order ends with the page and begins with <- Back.
    ("Tab out of the page, round the window's end: <- Back", ["Tab"], [r"^<- Back push button", NO_WINDOW]),
    ("Shift+Tab back round the end into the page", ["shift+Tab"],
     [r"^Question document web", r"^[A-E]\. \S", r"^selected radio button", NO_WINDOW]),
    # The answer window opens with the keyboard on Close, and Orca says the page with it.
    ("Alt+N: Next, the answer window and its page", ["alt+n"],
     [r"^The Answer frame", r"^Close push button",
      r"^Incorrect\. Your answer was: [A-E]\. The correct answer\(s\): [A-E]\. Which file lists .*\? A\.\) "]),
    # The answer window's round both ways: Close, the page, E-mail, Print, and Close again. Its Tab order
    # ends with the page and begins with E-mail.
    ("Tab into the answer page", ["Tab"], [r"^Answer document web", NO_WINDOW]),
    ("Tab out of the page, round the window's end: E-mail", ["Tab"],
     [r"^E-mail feedback to author push button", NO_WINDOW]),
    ("Tab to Print", ["Tab"], [r"^Print push button", NO_WINDOW]),
    ("Tab to Close", ["Tab"], [r"^Close push button", NO_WINDOW]),
    ("Shift+Tab back to Print", ["shift+Tab"], [r"^Print push button", NO_WINDOW]),
    ("Shift+Tab back to E-mail", ["shift+Tab"], [r"^E-mail feedback to author push button", NO_WINDOW]),
    ("Shift+Tab back round the end into the page", ["shift+Tab"], [r"^Answer document web", NO_WINDOW]),
    ("Shift+Tab back to Close", ["shift+Tab"], [r"^Close push button", NO_WINDOW]),
    ("Enter on Close: question 2", ["Return"], [r"Question +2 of 2 frame", r"^Next -> push button"]),
    ("Alt+N with no answer: the answer window and the page of question 2", ["alt+n"],
     [r"^The Answer frame", r"^Close push button", r"^Incorrect\. Your answer was: The correct answer\(s\): "]),
    ("Enter on Close: the results window and its score", ["Return"],
     [r"^Practice Test Results for: ZENK - HP-UX Test #1 frame",
      r"^Main Score Report\. Total Right: 0\. Total Questions: 2\. Your Score: 0%\. .*page tab list"]),
]



def typed_answers(module):
    """The right answers of a bank's typed-answer questions, by the question's text (as a screen
    reader says it: no markup, blanks run together)."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "banks", module)
    answers = {}
    for name in sorted(os.listdir(folder)):
        if not name.startswith("questions"):
            continue
        kind = text = None
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for line in f:
                if line.startswith("- number:"):
                    kind = text = None
                elif line.startswith("  kind:"):
                    kind = line.split(":", 1)[1].strip().strip('"')
                elif line.startswith("  text:"):
                    text = line.split(":", 1)[1].strip()[1:-1].replace('\\"', '"')
                elif kind == "fill_in_the_blank" and text and "correct: true" in line:
                    m = re.search(r'text: "((?:[^"\\]|\\.)*)"', line)
                    if m:
                        answers[" ".join(re.sub(r"<[^>]*>", " ", text).split())] = m.group(1)
    return answers


# xdotool's names of the keys that type a character
KEY_NAMES = {" ": "space", "-": "minus", "/": "slash", ".": "period", "_": "underscore", ",": "comma"}


def typing(text):
    return [KEY_NAMES.get(c, c) for c in text]


def answer_typed_question(heard):
    """Keys that type the right answer of the typed-answer question just heard ("1.) ..."), over a
    wrong one first: Ctrl+A selects the wrong one, and the right one takes its place."""
    question = next((line for line in heard if re.match(r"^1\.\) ", line)), "")
    question = " ".join(question[4:].split())
    answers = typed_answers("hp0091")
    right = next((a for q, a in answers.items() if question and (q.startswith(question) or question.startswith(q))),
                 None)
    if right is None:
        raise Failure("no typed-answer question of the bank reads: %r" % question)
    return typing("zz") + ["ctrl+a"] + typing(right), [r"^" + re.escape(right[-1])]


# Quiz B of 70326 opens with a typed-answer question. Its page is said as the keyboard comes into
# the box, then each page that Next, Back and the answer window's Close open, while the keyboard
# stays on the button.
TYPED_ROAD = [
    *TO_THE_CHOOSER,
    ("Alt+B: Quiz B", ["alt+b"], [r"^Quiz B\.", r"^selected radio button"]),
    *questions(3, "B"),
    ("Enter: the question window", ["Return"], [r"Question +1 of 3 frame", r"^Next -> push button"]),
    # The question, then the box by its name.
    ("Tab into the page: the typed-answer question, then its box", ["Tab"],
     [r"^1\.\) \S", r"^Type the answer into the box"]),
    ("a wrong answer typed, Ctrl+A, the right one typed over it", answer_typed_question, None),
    # A right answer opens no answer window: the keyboard stays on Next and the new page is said.
    ("Alt+N: Next, the page of question 2", ["alt+n"], [once(r"^Question 2 of 3\. 2\.\) \S")]),
    ("Alt+K: Back, the page of question 1", ["alt+k"], [once(r"^Question 1 of 3\. 1\.\) \S")]),
    ("Alt+N: Next, the page of question 2 again", ["alt+n"], [once(r"^Question 2 of 3\. 2\.\) \S")]),
    ("Alt+N with no answer: the answer window", ["alt+n"], [r"^The Answer frame", r"^Close push button"]),
    ("Enter on Close: the page of question 3", ["Return"],
     [r"Question +3 of 3 frame", r"^Next -> push button", once(r"^Question 3 of 3\. 3\.\) \S")]),
]


# About's details and the chooser's option boxes by their headings; then Quiz D of six questions, none
# answered, to bank question 24 and its Diagram, whose picture is said in words; the results' list of the
# missed questions by the keyboard, and a line's answer window by Enter.
def unanswered_to(position, count=6):
    """Alt+N with no answer, then Close: from question position - 1 to question position of count."""
    return [("Alt+N with no answer: the answer window", ["alt+n"], [r"^The Answer frame", r"^Close push button"]),
            ("Enter on Close: question %d" % position, ["Return"], [r"Question +%d of %d frame" % (position, count)])]


RESULTS_ROAD = [
    ("the program starts: the welcome window and its first button", [],
     [r"Practice Test for: ZENK - HP-UX Test #1 frame", r"^Start push button"]),
    ("Tab to Help", ["Tab"], [r"^Help push button"]),
    ("Tab to About", ["Tab"], [r"^About push button"]),
    ("Enter: the About window, the keyboard on Close", ["Return"], [r"^About frame", r"^Close push button"]),
    ("Shift+Tab to E-Mail Support", ["shift+Tab"], [r"^E-Mail Support push button"]),
    ("Shift+Tab to the details: read only, their first line", ["shift+Tab"],
     [r"^Details read only text", r"^PRODUCT DETAILS:"]),
    ("Down: the details' next line", ["Down"], [r"^Part Number: 70123"]),
    ("Escape: the welcome window's About again", ["Escape"], [r"^About push button"]),
    ("Shift+Tab to Help", ["shift+Tab"], [r"^Help push button"]),
    ("Shift+Tab to Start", ["shift+Tab"], [r"^Start push button"]),
    ("Enter: the Tip of the Day", ["Return"], [r"Tip of the Day dialog Did you know"]),
    ("Alt+N: Next Tip, and the tip it shows", ["alt+n"],
     [r"^Next Tip push button", r"^Read the whole question before looking at the answers\."]),
    ("Space: the tip after it", ["space"],
     [r"^Next Tip push button", r"^When a question asks you to choose two or three answers"]),
    ("Escape: the test chooser", ["Escape"], [r"^Start the QUIZ frame", r"^Start Quiz -A- push button"]),
    ("Alt+D: Quiz D", ["alt+d"], [r"^Quiz D\.", r"^selected radio button"]),
    *questions(6, "D"),
    ("Shift+Tab to the page tabs", ["shift+Tab"], []),
    ("Right: the Advanced Options page", ["Right"], [r"^Advanced Options page tab"]),
    # Learning Mode, Simulator Mode, Flash Cards, the timer and the five other options, then the boxes
    # under the headings.
    ("Tab ten times: a box named with its heading", ["Tab"] * 10,
     [r"^Show Correct Answers When I'm: Wrong check box checked"]),
    *[("Tab: the next box named with its heading", ["Tab"], [name]) for name in (
        r"^Show Correct Answers When I'm: Right check box not checked",
        r"^Randomization Options: Questions check box not checked",
        r"^Randomization Options: Answers check box checked",
        r"^Use Radio Buttons for Single Answer Questions: Yes check box checked")],
    ("Tab to Save Settings", ["Tab"], [r"^Save Settings push button"]),
    ("Tab to the page tabs", ["Tab"], []),
    ("Left: the General page", ["Left"], [r"^General page tab"]),
    ("Enter, the chooser's default button: the question window", ["Return"],
     [r"Question +1 of 6 frame", r"^Next -> push button"]),
    *[step for position in range(2, 5) for step in unanswered_to(position)],
    # Bank question 16 marks no answer right: no answer is its right one, and no answer window comes;
    # question 5 opens behind Next, which tells of it.
    ("Alt+N with no answer at question 4, right: question 5", ["alt+n"], [once(r"^Question 5 of 6\. 5\.\) \S")]),
    *unanswered_to(6),
    # Bank question 24: "Refer to the diagram of volume group vg01 ..."
    ("Tab to the Diagram button", ["Tab"], [r"^Diagram 1 push button"]),
    ("Enter: the Diagram window says its picture in words", ["Return"],
     [r"^Diagram frame", r"^Volume group /dev/vg01, PE size 4 MB\. Each disk: 500 physical extents \(PE\)\. "
      r"Disk /dev/dsk/c1t2d0, PV 1, free PE: 100\. .*Disk /dev/dsk/c2t2d0, PV 2, free PE: 200, marked READ "
      r"ERRORS\. .*Disk /dev/dsk/c3t4d0, PV 3, free PE: 500\. "]),
    ("Enter: Close, the keyboard back on the Diagram button", ["Return"], [r"^Diagram 1 push button"]),
    ("Alt+N with no answer: the answer window", ["alt+n"], [r"^The Answer frame", r"^Close push button"]),
    ("Enter on Close: the results window", ["Return"],
     [r"^Practice Test Results for: ZENK - HP-UX Test #1 frame",
      r"^Main Score Report\. Total Right: 1\. Total Questions: 6\. "]),
    ("Tab three times: into the list of the missed questions, its first line", ["Tab"] * 3,
     [r"^ ?1\.\) \[4\] "]),
    ("Down: the second line", ["Down"], [r"^ ?2\.\) \[8\] "]),
    ("Up: the first line again", ["Up"], [r"^ ?1\.\) \[4\] "]),
    ("Enter on the line: its answer window, said as in the quiz", ["Return"],
     [r"^The Answer frame", r"^Close push button",
      r"^Incorrect\. Your answer was: The correct answer\(s\): [A-F]"]),
]

# The groups of options and the results' lists on 70326: the keyboard comes into the quiz choices on the
# chosen quiz and the arrow keys choose; Quiz B of three questions, none answered, to its results, where the
# list by category says its line as the keyboard comes in, a line of the missed questions reads as its page
# shows it (bank question 10 breaks its lines), and the arrow keys choose among the list's options.
CATEGORY_LINE = r"^ *\d+% \(\d+/\d+\) \S"
CHOICES_ROAD = [
    *TO_THE_CHOOSER,
    ("Shift+Tab three times, past the question count: the quiz choices on the chosen Quiz A",
     ["shift+Tab"] * 3, [r"^Select a Quiz", r"^Quiz A\.", r"^selected radio button", Unsaid(r"^not selected")]),
    ("Down: Quiz B, chosen", ["Down"], [r"^Quiz B\.", r"^selected radio button"]),
    *questions(3, "B"),
    ("Enter: the question window", ["Return"], [r"Question +1 of 3 frame", r"^Next -> push button"]),
    *[step for position in range(2, 4) for step in unanswered_to(position, 3)],
    ("Alt+N with no answer: the answer window", ["alt+n"], [r"^The Answer frame", r"^Close push button"]),
    ("Enter on Close: the results window", ["Return"],
     [r"^Practice Test Results for: .* frame", r"^Main Score Report\. Total Right: 0\. Total Questions: 3\. "]),
    ("Tab into Results by category: its first line", ["Tab"], [r"^Results by category", CATEGORY_LINE]),
    ("Tab to the list's options: Show Missed Questions, chosen", ["Tab"],
     [r"^Show Missed Questions\.?", r"^selected radio button"]),
    ("Tab into the list of the missed questions: its first line", ["Tab"], [r"^ ?1\.\) \[\d+\] "]),
    ("Down twice: line 3, bank question 10, as its page shows it", ["Down", "Down"],
     [r"^ ?3\.\) \[10\] +The crontab of user root holds this line: 30 2 \* \* 1-5 /usr/local/bin/backup\.sh "
      r"When does the script run\?", Unsaid(r"<br>")]),
    ("Shift+Tab back to the list's options: Show Missed Questions, chosen", ["shift+Tab"],
     [r"^Show Missed Questions\.?", r"^selected radio button"]),
    ("Down: Show All Questions, chosen", ["Down"], [r"^Show All Questions\.?", r"^selected radio button"]),
]

# Quiz A of 70227, both questions left unanswered, and its retake of the missed ones: the retake's first
# page is told as the first page after Start is, once the Tip of the Day in front of it has closed. The
# keyboard comes back to Next from the print dialog and from About, and Orca says so.
RETAKE_ROAD = [
    *TO_THE_CHOOSER,
    ("Alt+A: Quiz A", ["alt+a"], [r"^Quiz A\.", r"^selected radio button"]),
    *questions(2, "A"),
    ("Enter: the question window", ["Return"], [r"Question +1 of 2 frame", r"^Next -> push button"]),
    *unanswered_to(2, 2),
    ("Alt+N with no answer: the answer window", ["alt+n"], [r"^The Answer frame", r"^Close push button"]),
    ("Enter on Close: the results window", ["Return"], [r"^Practice Test Results for: .* frame"]),
    ("Tab four times: Retake Quiz Using Incorrect Answers", ["Tab"] * 4,
     [r"^Retake Quiz Using Incorrect Answers push button"]),
    ("Enter: the retake's first question, the Tip of the Day in front of it", ["Return"],
     [r"Tip of the Day dialog", r"^OK push button"]),
    ("Escape: the retake's first page told", ["Escape"],
     [r"Question +1 of 2 frame", r"^Next -> push button", once(r"^Question 1 of 2\. 1\.\) \S")]),
    ("Alt+I, P: File > Print Question, the print dialog", ["alt+i", "p"], [r"^(Print dialog|Printer panel)"]),
    ("Escape: the keyboard back on Next", ["Escape"], [r"^Next -> push button"]),
    ("Alt+H, A: Help > About, the keyboard on Close", ["alt+h", "a"], [r"^About frame", r"^Close push button"]),
    ("Enter on Close: the keyboard back on Next", ["Return"], [r"^Next -> push button"]),
]

# Each road: the test id the program starts on, and its steps.
ROADS = {
    "quiz": ("70123", QUIZ_ROAD),
    "typed": ("70326", TYPED_ROAD),
    "results": ("70123", RESULTS_ROAD),
    "choices": ("70326", CHOICES_ROAD),
    "retake": ("70227", RETAKE_ROAD),
}


class Run:
    def __init__(self, program, test_id):
        self.program = os.path.abspath(program)
        self.test_id = test_id
        self.folder = tempfile.mkdtemp(prefix="tamsel-orca-")
        self.debug_file = os.path.join(self.folder, "orca-debug.txt")
        self.children = []  # (name, Popen), each the leader of a process group of its own
        self.read_to = 0
        self.env = None

    # --- processes -------------------------------------------------------------------------
    def start(self, name, args, **kw):
        log = open(os.path.join(self.folder, name + ".log"), "wb")
        kw.setdefault("stdout", log)
        child = subprocess.Popen(args, env=self.env, stderr=log, start_new_session=True, **kw)
        self.children.append((name, child))
        return child

    def end_all(self):
        # Newest first; each process group as a whole, so that what a process started (speech
        # modules, the browser engine's helpers) ends with it.
        for _, child in reversed(self.children):
            try:
                os.killpg(child.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        for _, child in reversed(self.children):
            try:
                child.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                child.wait(2)
            except subprocess.TimeoutExpired:
                pass

    def set_up(self):
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(os.path.join(home, ".config", "speech-dispatcher"))
        os.makedirs(os.path.join(self.folder, "work"))
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "QTWEBENGINE_", "DBUS_", "XDG_", "AT_SPI", "SPEECHD_"))
               and k not in ("DISPLAY", "WAYLAND_DISPLAY", "NO_AT_BRIDGE", "GTK_MODULES")}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime)
        self.env = env

        # A display of its own: Xvfb picks a free number and writes it to the pipe.
        read_end, write_end = os.pipe()
        self.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                            "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        number = self.read_line(read_end, "Xvfb's display number")
        env["DISPLAY"] = ":" + number

        read_end, write_end = os.pipe()
        self.start("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--print-address=%d" % write_end], pass_fds=(write_end,))
        os.close(write_end)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.read_line(read_end, "the session bus address")

        self.start("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])

        # speech-dispatcher on the socket Orca looks for, its audio into ALSA's null device; without
        # that it waits for a sound server and Orca waits for it.
        conf_dir = os.path.join(home, ".config", "speech-dispatcher")
        with open("/etc/speech-dispatcher/speechd.conf") as f:
            conf = [line for line in f if line.strip() and not line.lstrip().startswith("#")]
        conf = [line.replace('Include "clients/*.conf"', 'Include "/etc/speech-dispatcher/clients/*.conf"')
                for line in conf]
        conf += ['AudioOutputMethod "alsa"\n', 'AudioALSADevice "null"\n']
        with open(os.path.join(conf_dir, "speechd.conf"), "w") as f:
            f.writelines(conf)
        socket = os.path.join(runtime, "speech-dispatcher", "speechd.sock")
        os.makedirs(os.path.dirname(socket))
        self.start("speechd", ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf_dir,
                               "--socket-path", socket, "--log-dir", self.folder])
        wait_for(lambda: os.path.exists(socket), 20, "speech-dispatcher's socket")

        # Orca writes its debug file without flushing: it is opened line-buffered here. Orca also
        # refuses to start while any other Orca of the user runs on the machine; those are on other
        # displays and buses (parallel runs), not in this one's way.
        launcher = (
            "import builtins, sys\n"
            "log = sys.argv[1]\n"
            "plain_open = builtins.open\n"
            "def line_buffered(file, mode='r', *args, **kw):\n"
            "    if file == log and 'w' in mode and not args:\n"
            "        kw['buffering'] = 1\n"
            "    return plain_open(file, mode, *args, **kw)\n"
            "builtins.open = line_buffered\n"
            "sys.argv = ['/usr/bin/orca', '--debug-file=' + log]\n"
            "orca = {'__name__': 'orca_in_test', '__file__': '/usr/bin/orca'}\n"
            "with plain_open('/usr/bin/orca') as source:\n"
            "    exec(compile(source.read(), '/usr/bin/orca', 'exec'), orca)\n"
            "orca['otherOrcas'] = lambda: []\n"
            "sys.exit(orca['main']())\n")
        self.start("orca", ["/usr/bin/python3", "-c", launcher, self.debug_file])
        self.wait_for_speech([r"^Screen reader on"], 60, "Orca's start")

        self.start("program", [self.program, self.test_id], cwd=os.path.join(self.folder, "work"))

    @staticmethod
    def read_line(fd, what):
        with os.fdopen(fd, "rb") as pipe:
            line = pipe.readline().decode().strip()
        if not line:
            raise Failure("no " + what)
        return line

    # --- speech ----------------------------------------------------------------------------
    def spoken(self):
        """The lines Orca spoke since the last call."""
        try:
            with open(self.debug_file, "rb") as f:
                f.seek(self.read_to)
                text = f.read()
        except FileNotFoundError:
            return []
        end = text.rfind(b"\n") + 1
        self.read_to += end
        lines = []
        for line in text[:end].decode("utf-8", "replace").splitlines():
            # 'text' then the voice, as {...} or [{...}]
            m = re.search(r" - SPEECH OUTPUT: '(.*?)' ?(\[?\{.*)?$", line)
            if m:
                lines.append(m.group(1))
        return lines

    def wait_for_speech(self, patterns, seconds, what):
        unsaid = [p.pattern for p in patterns if isinstance(p, Unsaid)]
        patterns = [p for p in patterns if not isinstance(p, Unsaid)]
        heard = []
        missing = list(patterns)
        deadline = time.monotonic() + seconds
        while missing and time.monotonic() < deadline:
            self.check_alive()
            heard += self.spoken()
            missing = [p for p in patterns if not any(re.search(p, line) for line in heard)]
            if missing:
                time.sleep(0.1)
        if missing:
            raise Failure("%s: not spoken: %s\n  spoken: %s" % (what, missing, heard))
        # The rest of what the step makes Orca say, so that the next step hears only its own.
        quiet_since = time.monotonic()
        deadline = quiet_since + QUIET_LIMIT
        while time.monotonic() - quiet_since < QUIET_SECONDS and time.monotonic() < deadline:
            more = self.spoken()
            if more:
                heard += more
                quiet_since = time.monotonic()
            time.sleep(0.1)
        said_again = [p for p in patterns if isinstance(p, once)
                      and sum(1 for line in heard if re.search(p, line)) != 1]
        if said_again:
            raise Failure("%s: not spoken once: %s\n  spoken: %s" % (what, said_again, heard))
        said = [line for line in heard if any(re.search(p, line) for p in unsaid)]
        if said:
            raise Failure("%s: spoken, but must not be: %s\n  spoken: %s" % (what, said, heard))
        return heard

    def check_alive(self):
        for name, child in self.children:
            if child.poll() is not None:
                raise Failure("%s ended (exit %s)" % (name, child.returncode))

    def press(self, keys):
        # At a person's pace: a chord's keys go down and up one by one, a moment apart (pressed all at
        # once, a loaded machine can hand Alt's release to the program before the letter).
        args = ["xdotool"]
        for key in keys:
            *modifiers, last = key.split("+")
            for modifier in modifiers:
                args += ["keydown", modifier, "sleep", "0.15"]
            args += ["key", last, "sleep", "0.15"]
            for modifier in reversed(modifiers):
                args += ["keyup", modifier, "sleep", "0.1"]
        subprocess.run(args, env=self.env, check=True)


class Failure(Exception):
    pass


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise Failure("no " + what)
        time.sleep(0.1)


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:3] and sys.argv[2] not in ROADS:
        print(__doc__)
        print("roads:", " ".join(ROADS))
        return 2
    test_id, road = ROADS[sys.argv[2] if len(sys.argv) == 3 else "quiz"]
    missing = [tool for tool in ("Xvfb", "dbus-daemon", "speech-dispatcher", "orca", "xdotool")
               if not shutil.which(tool)]
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi-bus-launcher")
    if missing:
        print("missing (tools/install-deps.sh installs them):", " ".join(missing))
        return 1
    run = Run(sys.argv[1], test_id)
    ok = False
    previous_term = signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        run.set_up()
        heard = []
        for what, keys, patterns in road:
            if callable(keys):
                keys, patterns = keys(heard)  # a step that follows what was heard
            if keys:
                run.press(keys)
            heard = run.wait_for_speech(patterns, STEP_SECONDS, what)
            print("%s %s\n    %s" % (what, keys, " | ".join(heard)), flush=True)
        ok = True
    except Failure as failure:
        print("FAILED:", failure)
        print("Orca's log and the processes' output:", run.folder)
    finally:
        run.end_all()
        signal.signal(signal.SIGTERM, previous_term)
        if ok:
            shutil.rmtree(run.folder, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
