#!/usr/bin/env python3
"""Takes the program's window from the landing screen to the workspace through its journey agent:
sign-in by SMS against the local services (any number, code 123456), then the setup wizard to
its end. Exits 0 once the workspace shows, 1 otherwise. With --start-session it then starts a
translation session as a user would (the session button, and the service's key where the window
asks for one: the local services take any key) and exits 0 once the first captions show.
    to_workspace.py SOCKET [--start-session]"""
import json
import socket
import sys
import time


class Agent:
    def __init__(self, path):
        deadline = time.monotonic() + 30
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.buffer = b""

    def ask(self, **request):
        self.sock.sendall(json.dumps(request).encode() + b"\n")
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("the agent closed")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def shown(self, name):
        return any(item["shown"] for item in self.ask(op="find", name=name).get("items", []))

    def wait(self, check, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if check():
                return True
            time.sleep(0.2)
        return False

    def click(self, name):
        if not self.wait(lambda: self.ask(op="click", name=name).get("ok"), 20):
            raise RuntimeError(f"could not click {name}")


def main():
    agent = Agent(sys.argv[1])
    # A profile that has signed in before shows the landing screen only until its sign-in is
    # checked: it then goes to the workspace by itself.
    def settled():
        return agent.shown("WorkspacePage") or agent.shown("phone_number_field")
    agent.wait(settled, 30)
    if not agent.shown("WorkspacePage") and agent.wait(lambda: agent.shown("LandingScreen"), 30):
        agent.click("phone_number_field")
        agent.ask(op="type", text="13800001234")
        agent.click("send_code_button")
        # The code is asked for in the background; the form takes it once that has gone out.
        # A code typed too early is typed again, over what the field holds.
        for _ in range(3):
            time.sleep(2)
            agent.click("code_field")
            agent.ask(op="key", key="a", mods=["ctrl"])
            agent.ask(op="type", text="123456")
            agent.click("sign_in_button")
            if agent.wait(lambda: not agent.shown("LandingScreen"), 15):
                break
        else:
            print("still signing in", file=sys.stderr)
            return 1
    if agent.wait(lambda: agent.shown("SetupWizard"), 20):
        for _ in range(12):
            if not agent.shown("SetupWizard"):
                break
            agent.click("PrimaryActionButton")
            time.sleep(0.3)
    if not agent.wait(lambda: agent.shown("WorkspacePage"), 30):
        return give_up(agent, "no workspace")
    if "--start-session" in sys.argv[2:]:
        return start_session(agent)
    return 0


def give_up(agent, what):
    print(what + ": " + json.dumps(agent.ask(op="texts")), file=sys.stderr)
    return 1


def start_session(agent):
    if not agent.wait(lambda: agent.ask(op="click", name="session_touch").get("ok"), 30):
        return give_up(agent, "no session button")
    if agent.wait(lambda: agent.shown("ApiKeyDialog"), 5):
        agent.click("key_field")
        agent.ask(op="type", text="sk-local-bench-key")
        agent.click("save_button")
        agent.wait(lambda: not agent.shown("ApiKeyDialog"), 10)
        agent.click("session_touch")
    if not agent.wait(lambda: agent.shown("CaptionStream"), 90):
        return give_up(agent, "no captions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
