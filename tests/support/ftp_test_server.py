#!/usr/bin/python3
"""A real FTP server on 127.0.0.1 for the tests, built on pyftpdlib.

Prints "PORT <n>" on its first stdout line once it listens, then serves until
it is terminated. Extra behaviours let tests reproduce awkward servers:
  --disable CMD   answer CMD with "500 Command not understood" (e.g. SIZE)
  --stall CMD     accept CMD and never answer it (response time-outs)
  --write-limit N send file data at most N bytes per second (a small N
                  drips: a few bytes, then a pause)
  --announce-size N  answer every SIZE with N, whatever the file holds (a
                  smaller N than the file's: it sends more than announced)
  --drip N,S      send file data N bytes at a time, with a pause of S seconds
                  after each (4096,1.5: steady, and above a client's
                  low-speed floor)
  --endless-list  answer NLST with names that keep coming (some 16 MB,
                  or until the client hangs up)
  --list NAME     answer NLST with these names in the order given (repeat it);
                  the folder's own listing comes sorted
"""

import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import BufferedIteratorProducer, DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="password")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--passive-ports", default="")
    parser.add_argument("--disable", action="append", default=[])
    parser.add_argument("--stall", action="append", default=[])
    parser.add_argument("--write-limit", type=int, default=0)
    parser.add_argument("--announce-size", type=int, default=-1)
    parser.add_argument("--drip", default="")
    parser.add_argument("--endless-list", action="store_true")
    parser.add_argument("--list", action="append", default=[])
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    disabled = {c.upper() for c in args.disable}
    stalled = {c.upper() for c in args.stall}

    class Handler(FTPHandler):
        # No penalty pause after a failed login: tests stay fast.
        auth_failed_timeout = 0

        def pre_process_command(self, line, cmd, arg):
            if cmd in stalled:
                return
            if cmd in disabled:
                self.respond('500 Command "%s" not understood.' % cmd)
                return
            FTPHandler.pre_process_command(self, line, cmd, arg)

        def ftp_SIZE(self, path):
            if args.announce_size < 0:
                return FTPHandler.ftp_SIZE(self, path)
            self.respond("213 %d" % args.announce_size)

        def ftp_NLST(self, path):
            if args.list:
                data = "".join(name + "\r\n" for name in args.list).encode("utf8")
                self.push_dtp_data(data, cmd="NLST")
                return path
            if not args.endless_list:
                return FTPHandler.ftp_NLST(self, path)
            names = (b"Update%d.zip\r\n" % n for n in range(1, 1000000))
            self.push_dtp_data(BufferedIteratorProducer(names), isproducer=True, cmd="NLST")
            return path

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    if args.passive_ports:
        first, last = (int(p) for p in args.passive_ports.split("-"))
        Handler.passive_ports = range(first, last + 1)
    if args.write_limit > 0:
        class Dtp(ThrottledDTPHandler):
            write_limit = args.write_limit
        Handler.dtp_handler = Dtp
    if args.drip:
        burst, pause = args.drip.split(",")
        burst, pause = int(burst), float(pause)

        class DripDtp(ThrottledDTPHandler):
            """Sends `burst` bytes, then leaves the channel idle for `pause`."""

            def __init__(self, sock, cmd_channel):
                super().__init__(sock, cmd_channel)
                self._sent = 0

            def send(self, data):
                num_sent = DTPHandler.send(self, data[:burst - self._sent])
                self._sent += num_sent
                if self._sent >= burst:
                    self._sent = 0
                    self.del_channel()
                    self._cancel_throttler()
                    self._throttler = self.ioloop.call_later(
                        pause, lambda: self.add_channel(events=self.ioloop.WRITE),
                        _errback=self.handle_error)
                return num_sent
        Handler.dtp_handler = DripDtp

    server = FTPServer(("127.0.0.1", args.port), Handler)
    sys.stdout.write("PORT %d\n" % server.address[1])
    sys.stdout.flush()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
