#!/usr/bin/env python3
"""Writes a long session history into a sessions folder: COUNT finished sessions over the last
days, about 184 captions each (the size of a heavy user's history), in the program's file form."""
import datetime
import json
import os
import random
import sys
import uuid


def main() -> None:
    folder, count = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    now = datetime.datetime.now(datetime.timezone.utc)
    words = ["meeting", "budget", "schedule", "design", "review", "customer", "release", "plan", "team"]
    for n in range(count):
        started = now - datetime.timedelta(minutes=37 * (n + 1))
        stamp = started.strftime("%Y%m%dT%H%M%S.") + f"{started.microsecond // 1000:03d}Z"
        session_id = f"{stamp}-{uuid.UUID(int=rng.getrandbits(128), version=4).hex}"
        captions = []
        for c in range(184):
            line = " ".join(rng.choice(words) for _ in range(rng.randint(6, 18)))
            captions.append({"mine": c % 2 == 0, "original": line, "translation": "译文：" + line,
                             "elapsed_ms": 4000 * c})
        session = {
            "mode": "meeting", "source_code": "zh", "target_code": "en", "listen_source_code": "",
            "listen_target_code": "", "id": session_id,
            "started_at": started.strftime("%Y-%m-%dT%H:%M:%S.%f") + "000Z",
            "ended_at": (started + datetime.timedelta(minutes=30)).strftime("%Y-%m-%dT%H:%M:%S.%f") + "000Z",
            "provider": "Doubao AST 2.0 · 个人 API", "direction": "中文 ⇄ English",
            "captions": captions, "bills": [],
        }
        with open(os.path.join(folder, session_id + ".json"), "w", encoding="utf-8") as out:
            json.dump(session, out, ensure_ascii=False, indent=2)


if __name__ == "__main__":
    main()
