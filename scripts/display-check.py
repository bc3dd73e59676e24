#!/usr/bin/env python3
"""Whether the X server that DISPLAY names can be reached, before a script
builds anything for it: connects the way Xlib does (the local socket, then
TCP) and, when nothing answers, says so in one line naming the display and
the reason, and ends with status 1.

usage: display-check.py <who>      # who: the name the line starts with
"""
import errno
import os
import socket
import sys

X_TCP_PORT = 6000
NO_ANSWER = "no X server answers to that name"


def reason(err):
    text = os.strerror(err.errno) if err.errno else NO_ANSWER
    return text[:1].lower() + text[1:]


def attempts(name):
    """The sockets to try for a display name [protocol/][host]:number[.screen],
    in Xlib's order; None when it is no display name."""
    host, sep, rest = name.rpartition(":")
    number = rest.split(".", 1)[0]
    if not sep or not number.isdigit():
        return None
    protocol = ""
    if "/" in host:
        protocol, host = host.split("/", 1)
    host = host.strip("[]")
    path = "/tmp/.X11-unix/X" + number
    port = X_TCP_PORT + int(number)
    local = [(socket.AF_UNIX, "\0" + path), (socket.AF_UNIX, path)]
    if protocol == "unix" or (host == "unix" and not protocol):
        return local
    if not host and not protocol:
        return local + [(None, ("localhost", port))]
    return [(None, (host, port))]


def connect(family, address):
    if family == socket.AF_UNIX:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.connect(address)
        return
    try:
        infos = socket.getaddrinfo(address[0], address[1], type=socket.SOCK_STREAM)
    except socket.gaierror:
        raise OSError(0, NO_ANSWER)
    last = OSError(0, NO_ANSWER)
    for af, kind, proto, _, sockaddr in infos:
        try:
            with socket.socket(af, kind, proto) as s:
                s.settimeout(5)
                s.connect(sockaddr)
            return
        except socket.timeout:
            last = OSError(errno.ETIMEDOUT, "")
        except OSError as e:
            last = e
    raise last


def main():
    who = sys.argv[1] if len(sys.argv) > 1 else "display-check"
    name = os.environ.get("DISPLAY", "")
    tries = attempts(name)
    why = NO_ANSWER if tries is None else None
    for family, address in tries or []:
        try:
            connect(family, address)
            return 0
        except OSError as e:
            why = reason(e)
    print('%s: cannot open display "%s" (%s)' % (who, name, why), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
