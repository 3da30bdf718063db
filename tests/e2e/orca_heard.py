#!/usr/bin/python3
"""What Orca spoke, read from its debug log, against the announcements due.

    orca_heard.py LOG PATTERN...

Each PATTERN is a regular expression for the whole of one spoken line, in the
order the announcements are due; \\1 in a pattern stands for the first group
that an earlier pattern caught (the time left at a pause, heard again at the
resume). Passes when each was spoken exactly once, in that order, while
Orca's focus was on a push button, and when nothing else spoken from the
first announcement on tells a time: no digits, no "left", no "Time is up",
so no speech per second (in English or in Traditional Chinese: "剩下", "時間到").
Prints what was spoken from the first one on.
"""

import re
import sys

SPOKEN = re.compile(r" - SPEECH OUTPUT: '(.*)' ?\{.*\}$")
FOCUS = re.compile(r" - ORCA: Changing locusOfFocus from .* to \[([^|\]]+) \| ([^\]]*)\]")
TELLS_TIME = re.compile(r"[0-9]|\bleft\b|time is up|剩下|時間到", re.IGNORECASE)
# What Orca says as it ends, in the languages the test runs in.
ORCA_OFF = {"Screen reader off.", "螢幕閱讀器關閉。"}


def read(log):
    """The lines Orca spoke, each with what had Orca's focus at the time."""
    heard = []
    focus = "nothing"
    with open(log, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            moved = FOCUS.search(line)
            if moved:
                focus = "%s '%s'" % moved.groups()
                continue
            spoken = SPOKEN.search(line)
            if spoken:
                heard.append((focus, spoken.group(1)))
                if spoken.group(1) in ORCA_OFF:
                    break  # what follows is Orca ending
    return heard


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    heard = read(sys.argv[1])
    failures = []
    announced = []
    caught = None
    for pattern in sys.argv[2:]:
        if "\\1" in pattern:
            if caught is None:
                failures.append("nothing caught earlier for: " + pattern)
                continue
            pattern = pattern.replace("\\1", re.escape(caught))
        hits = [i for i, (_, text) in enumerate(heard) if re.fullmatch(pattern, text)]
        if len(hits) != 1:
            failures.append("spoken %d times: %s" % (len(hits), pattern))
            continue
        at = hits[0]
        focus, text = heard[at]
        if announced and at < announced[-1]:
            failures.append("out of order: " + text)
        if not focus.startswith("push button "):
            failures.append("spoken with the focus on %s: %s" % (focus, text))
        groups = re.fullmatch(pattern, text).groups()
        if caught is None and groups:
            caught = groups[0]
        announced.append(at)

    first = min(announced) if announced else 0
    print("Spoken from the first announcement on (focus: text):")
    for i in range(first, len(heard)):
        focus, text = heard[i]
        print("  %s%s: %s" % ("* " if i in announced else "  ", focus, text))
        if i not in announced and TELLS_TIME.search(text):
            failures.append("spoken besides the announcements: " + text)
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
