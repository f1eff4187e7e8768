#!/usr/bin/env python3
"""Starts a translation session in the program's workspace through its journey agent, as a user
would: the session button, and the service's key where the window asks for one (the local
services take any key). Exits 0 once the first captions show, 1 otherwise.
    start_session.py SOCKET"""
import json
import sys
import time

from to_workspace import Agent


def main():
    agent = Agent(sys.argv[1])
    if not agent.wait(lambda: agent.ask(op="click", name="session_touch").get("ok"), 30):
        print("no session button: " + json.dumps(agent.ask(op="texts")), file=sys.stderr)
        return 1
    if agent.wait(lambda: agent.shown("ApiKeyDialog"), 5):
        agent.click("key_field")
        agent.ask(op="type", text="sk-local-bench-key")
        agent.click("save_button")
        agent.wait(lambda: not agent.shown("ApiKeyDialog"), 10)
        agent.click("session_touch")
    if not agent.wait(lambda: agent.shown("CaptionStream"), 90):
        print("no captions: " + json.dumps(agent.ask(op="texts")), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
