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
        if not sign_in(agent):
            return give_up(agent, "still signing in")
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


PHONE = "13800001234"
CODE = "123456"


def sign_in(agent):
    """Signs in by SMS, each step waiting for the window to have taken the one before: the number
    in its field, the code sent (its cooldown running), the code in its field. A round that does
    not leave the landing screen starts again from the number; a code already out is not asked
    for again while its cooldown runs."""
    def state(name):
        return agent.ask(op="state", name=name).get("value")

    def digits(name):
        return "".join(ch for ch in str(state(name) or "") if ch.isdigit())

    def fill(field, state_name, text):
        for _ in range(3):
            agent.click(field)
            agent.ask(op="key", key="a", mods=["ctrl"])
            agent.ask(op="type", text=text)
            if agent.wait(lambda: digits(state_name) == text, 5):
                return True
        return False

    for _ in range(4):
        if not agent.shown("LandingScreen"):
            return True
        if digits("phone_number") != PHONE and not fill("phone_number_field", "phone_number", PHONE):
            continue
        if not (state("sms_cooldown") or 0) > 0:
            agent.click("send_code_button")
            # The code goes out in the background: its cooldown starts once it has.
            if not agent.wait(lambda: (state("sms_cooldown") or 0) > 0, 30):
                print("no code sent: " + str(state("phone_login_message")), file=sys.stderr)
                continue
        agent.wait(lambda: not state("phone_login_busy"), 30)
        if not fill("code_field", "sms_code", CODE):
            continue
        agent.click("sign_in_button")
        if agent.wait(lambda: not agent.shown("LandingScreen"), 30):
            return True
        print("not signed in: " + str(state("phone_login_message")), file=sys.stderr)
    return False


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
