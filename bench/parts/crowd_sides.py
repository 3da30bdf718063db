"""The crowd part's processes: a side is one or more bench/link_crowd
processes whose lines go to one board, read as they come on a thread per
process: every line by its first word, and the latest line of each kind per
room (its second word)."""

import collections
import os
import resource
import subprocess
import threading
import time
from pathlib import Path

from kit import stop


class Side:
    def __init__(self, commands, log_paths):
        self.changed = threading.Condition()
        self.kinds = collections.defaultdict(list)
        self.latest = {}
        self.logs = [open(path, "w") for path in log_paths]
        self.processes = [subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=log, text=True, bufsize=1)
                          for args, log in zip(commands, self.logs)]
        for process in self.processes:
            threading.Thread(target=self._read, args=(process,), daemon=True).start()

    def _read(self, process):
        for line in process.stdout:
            words = line.split()
            if not words:
                continue
            with self.changed:
                self.kinds[words[0]].append(words)
                if len(words) > 1:
                    self.latest[(words[0], words[1])] = words
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    @property
    def pids(self):
        return [p.pid for p in self.processes]

    def send(self, line, process=None):
        for p in self.processes if process is None else [self.processes[process]]:
            p.stdin.write(line + "\n")
            p.stdin.flush()

    def wait(self, what, done, timeout, fail=True):
        deadline = time.monotonic() + timeout
        with self.changed:
            while not done():
                for p in self.processes:
                    if p.poll() is not None:
                        raise RuntimeError(f"link_crowd ended ({p.returncode}) {what}")
                left = deadline - time.monotonic()
                if left <= 0:
                    if fail:
                        raise RuntimeError(f"gave up after {timeout} s {what}")
                    return False
                self.changed.wait(left)
        return True

    def sample(self, label, wait=False):
        """Each process writes its rooms' lines, then "sampled LABEL T"."""
        self.send(f"sample {label}")
        if wait:
            self.wait(f"waiting for the sample {label}",
                      lambda: sum(1 for r in self.kinds["sampled"] if r[1] == label)
                      == len(self.processes), 15)

    def rows(self, kind):
        with self.changed:
            return list(self.kinds[kind])

    def close(self):
        for p in self.processes:
            if p.poll() is None:
                p.stdin.close()  # the end of its commands: it closes its sessions
        for p in self.processes:
            try:
                p.wait(30)
            except subprocess.TimeoutExpired:
                stop(p)
        for log in self.logs:
            log.close()


def raise_file_limit(rooms):
    """The broker holds a descriptor per room; each rooms' process stays below
    1024 (libmosquitto's select())."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    need = 2 * rooms + 256
    if soft < need:
        if hard != resource.RLIM_INFINITY and hard < need:
            raise RuntimeError(f"{rooms} rooms need {need} open files; the hard limit is {hard}")
        resource.setrlimit(resource.RLIMIT_NOFILE, (need, hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


def open_files_limit(pid):
    for line in Path(f"/proc/{pid}/limits").read_text().splitlines():
        if line.startswith("Max open files"):
            return int(line.split()[3])
    return -1


def open_files(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))
