"""vido_fpsim starts each family's simulator where its driver looks for it, prints that
place on one line, and adds what the device prints to the journal file as it prints it."""
import os
import select
import socket
import subprocess
import sys
import tempfile
import time
import tty
import unittest

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "vido_fpsim"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def is_terminal(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    try:
        return os.isatty(fd)
    finally:
        os.close(fd)


def reachable(endpoint):
    host, port = endpoint.rsplit(":", 1)
    with socket.create_connection((host, int(port)), timeout=5):
        return True


def framed_reply(endpoint, command):
    """The data of a framed device's reply to one command without data, asked on its
    terminal or at host:port."""
    body = bytes([0x20 + 4, 0x20, command, 0x05])
    bcc = bytes(0x30 + (sum(body) >> shift & 0xF) for shift in (12, 8, 4, 0))
    request = b"\x01" + body + bcc + b"\x03"
    reply = b""
    if endpoint.startswith("/dev/"):
        fd = os.open(endpoint, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        write = lambda b: os.write(fd, b)  # noqa: E731
        read, close = (lambda: os.read(fd, 256)), (lambda: os.close(fd))
    else:
        host, port = endpoint.rsplit(":", 1)
        conn = socket.create_connection((host, int(port)), timeout=5)
        write, read, close, fd = conn.sendall, (lambda: conn.recv(256)), conn.close, conn.fileno()
    try:
        write(request)
        end = time.time() + 5
        while b"\x03" not in reply and select.select([fd], [], [], max(0, end - time.time()))[0]:
            reply += read()
    finally:
        close()
    reply = reply.replace(b"\x16", b"")
    start = reply.index(b"\x01")
    return reply[start + 4:reply.index(b"\x04", start)].decode("ascii")


def day_sum_fields(endpoint):
    """How many fields the device's day-sums reply (110) has."""
    return len(framed_reply(endpoint, 110).split(","))


class FpSim(unittest.TestCase):
    def run_family(self, args, check):
        with tempfile.TemporaryDirectory() as tmp:
            journal = os.path.join(tmp, "journal.txt")
            proc = subprocess.Popen([BINARY, *[a.replace("{tmp}", tmp) for a in args], journal],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            endpoint = proc.stdout.readline().strip()
            try:
                self.assertTrue(check(endpoint.replace(tmp, "{tmp}"), endpoint), endpoint)
            finally:
                proc.stdin.close()
                self.assertEqual(proc.wait(30), 0)
            self.assertEqual(proc.stdout.read(), "", "one line only")
            proc.stdout.close()
            self.assertTrue(os.path.isfile(journal))

    def test_each_family(self):
        port = free_port()
        cases = [
            ([], lambda e, path: path.startswith("/dev/") and is_terminal(path)),
            *[(["--family", f], lambda e, path: is_terminal(path))
              for f in ("Dp25", "Hcp", "PosNet")],
            # The framed families' day sums are laid out as their drivers read them: the
            # Galeb's with the day's total, the GP Galeb's (also the Fp600's) without, the
            # Galeb 350's with a zero before card and cheque.
            *[(["--family", f], lambda e, path, n=n: is_terminal(path) and day_sum_fields(path) == n)
              for f, n in (("Galeb", 5), ("GpGaleb", 5), ("GpGaleb350", 6))],
            *[(["--family", f], lambda e, path: os.path.isdir(path))
              for f in ("ComTrade", "Colibri", "Link")],
            (["--family", "Link", "--folder", "{tmp}/new/Link"],
             lambda e, path: e == "{tmp}/new/Link" and os.path.isdir(path + "/Odgovor")),
            (["--family", "Colibri", "--folder", "{tmp}/Colibri"],
             lambda e, path: e == "{tmp}/Colibri" and os.path.isdir(path + "/Bon")),
            (["--family", "HcpBest"], lambda e, path: e.startswith("127.0.0.1:") and reachable(e)),
            (["--family", "HcpBest", "--port", str(port)],
             lambda e, path: e == f"127.0.0.1:{port}" and reachable(e)),
            (["--family", "Gen200n"],
             lambda e, path: e.startswith("127.0.0.1:") and day_sum_fields(e) == 5),
            (["--family", "Gen200n", "--port", str(port)],
             lambda e, path: e == f"127.0.0.1:{port}" and day_sum_fields(e) == 5),
        ]
        for args, check in cases:
            with self.subTest(args=args):
                self.run_family(args, check)

    def test_article_memory_outlives_a_run(self):
        """--articles: the device starts with the file's articles and writes its memory back
        when it stops, so a line the device did not take would be gone from the file."""
        by_model = "901\tA\t45000\tKOM\tSIR BELI KRAVLJI"
        for family, line in [(f, by_model) for f in ("Galeb", "GpGaleb", "Dp25", "Hcp",
                                                     "ComTrade", "Colibri", "Link", "HcpBest",
                                                     "Gen200n")] + [
                ("PosNet", "45000\t1\t0\tSIR BELI KRAVLJI")]:
            with self.subTest(family=family), tempfile.TemporaryDirectory() as tmp:
                memory = os.path.join(tmp, "memory.txt")
                with open(memory, "w", encoding="utf-8") as f:
                    f.write(line + "\n")
                for _ in range(2):  # a second run starts from what the first wrote
                    proc = subprocess.Popen([BINARY, "--family", family, "--articles", memory,
                                             os.path.join(tmp, "journal.txt")],
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                    self.assertTrue(proc.stdout.readline().strip())
                    proc.stdin.close()
                    self.assertEqual(proc.wait(30), 0)
                    proc.stdout.close()
                    # The device's own bytes (a framed device's tax letter is not UTF-8).
                    with open(memory, encoding="utf-8", errors="surrogateescape") as f:
                        self.assertIn(line, f.read().splitlines())

    def test_journal_keeps_every_run_written_as_it_goes(self):
        with tempfile.TemporaryDirectory() as tmp:
            journal = os.path.join(tmp, "journal.txt")
            for run in (1, 2):
                proc = subprocess.Popen([BINARY, "--family", "Galeb", journal],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                try:
                    endpoint = proc.stdout.readline().strip()
                    framed_reply(endpoint, 38)  # the beginning of a non-fiscal document
                    # In the file while the simulator still runs.
                    end = time.time() + 10
                    text = ""
                    while text.count("NEFISKALNI DOKUMENT") < run and time.time() < end:
                        time.sleep(0.1)
                        with open(journal, encoding="utf-8") as f:
                            text = f.read()
                    self.assertEqual(text.count("NEFISKALNI DOKUMENT"), run, text)
                finally:
                    proc.stdin.close()
                    self.assertEqual(proc.wait(30), 0)
                    proc.stdout.close()
            with open(journal, encoding="utf-8") as f:
                lines = f.read().splitlines()
            # Each run after its own first line; the first run's printout is kept.
            self.assertEqual(len(lines), 4, lines)
            for i in (0, 2):
                self.assertRegex(lines[i], r"^==== Galeb \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
                self.assertEqual(lines[i + 1], "NEFISKALNI DOKUMENT")

    def test_wrong_arguments(self):
        for args in (["--family", "Nope", "j"], [], ["--port", "x", "j"], ["--port"],
                     ["a", "b"], ["--colour", "j"], ["--articles"]):
            with self.subTest(args=args):
                r = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True,
                                   text=True)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, "")
                self.assertIn("usage: vido_fpsim", r.stderr)


if __name__ == "__main__":
    unittest.main()
