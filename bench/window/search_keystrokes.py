#!/usr/bin/env python3
"""How long the window's thread is held by each keystroke of a history search: on the History
screen of a running program (its journey agent on SOCKET, its window WINDOW_ID on the X display
of DISPLAY), once the history has been read, keys go in through the X server as a user's do, and
for SECONDS_PER_KEY after each key the agent's cheapest question is asked back to back; the
window's thread answers it between its other work, so the longest wait for an answer after a key
is how long that key (its text, the search it hands to the worker, the rows that come back and the
frames that draw them) held the thread at once. Prints one line per key and the figures of the
whole: the longest hold, the median and 90th percentile of the keys' longest, and the same
question's longest wait over two seconds with no key (the floor, which the machine's load sets).
    search_keystrokes.py SOCKET WINDOW_ID [ROUNDS] [SECONDS_PER_KEY]"""
import json
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
from to_workspace import Agent  # noqa: E402  (after the line above, which keeps the folder clean)

# What a user types: words that match many sessions, then fewer, then none, and deleting it all.
QUERIES = ["budget", "release plan", "zqx"]


def longest_wait(agent, seconds):
    """The longest answer to back-to-back questions over SECONDS, in ms."""
    longest = 0.0
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        began = time.perf_counter()
        agent.ask(op="held")
        longest = max(longest, time.perf_counter() - began)
    return 1000 * longest


def main():
    socket_path, window = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    per_key = float(sys.argv[4]) if len(sys.argv) > 4 else 0.6
    agent = Agent(socket_path)
    agent.click("mode_history")
    # A long history is still being read after the window shows: its end fills the lists once,
    # which is not a keystroke's work.
    if not agent.wait(lambda: not agent.shown("loading_message"), 600):
        print("the history is still loading")
        return 1
    time.sleep(3)
    agent.click("archive_search_field")
    floor = longest_wait(agent, 2.0)
    holds, typists = [], []
    for r in range(rounds):
        for query in QUERIES:
            keys = ["space" if c == " " else c for c in query] + ["BackSpace"] * len(query)
            for at, name in enumerate(keys):
                began = time.perf_counter()
                typists.append(subprocess.Popen(["xdotool", "key", "--window", window, name],
                                                stderr=subprocess.DEVNULL))
                hold = longest_wait(agent, per_key - (time.perf_counter() - began))
                holds.append(hold)
                print(f"round {r + 1} key {name!r}: held {hold:.1f} ms")
                if at == len(query) - 1:
                    # The keys must have reached the search field, or the figures mean nothing.
                    shown = json.dumps(agent.ask(op="texts"), ensure_ascii=False)
                    if query not in shown:
                        print(f"the search field does not show {query!r}: {shown[:300]}")
                        return 1
    for typist in typists:
        typist.wait()
    holds.sort()
    print(f"search_keystroke_hold_ms longest={holds[-1]:.1f} median={statistics.median(holds):.1f} "
          f"p90={holds[int(0.9 * (len(holds) - 1))]:.1f} keys={len(holds)} floor_without_keys={floor:.1f} goal_ms=16")
    return 0


if __name__ == "__main__":
    sys.exit(main())
