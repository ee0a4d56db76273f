"""vido_fpsim starts each family's simulator where its driver looks for it, prints that
place on one line, and adds what the device prints to the journal file as it prints it."""
import os
import select
import socket
import subprocess
import sys
import tempfile
import threading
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


def framed_reply(endpoint, command, data=b""):
    """The data of a framed device's reply to one command, asked on its terminal or at
    host:port."""
    body = bytes([0x20 + 4 + len(data), 0x20, command]) + data + b"\x05"
    bcc = bytes(0x30 + (sum(body) >> shift & 0xF) for shift in (12, 8, 4, 0))
    request = b"\x01" + body + bcc + b"\x03"
    reply = b""
    end = time.time() + 5
    if endpoint.startswith("/dev/"):
        # Not blocking: a terminal whose device is gone fails the request, it does not hang.
        fd = os.open(endpoint, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(fd)

        def write(b):
            while b:
                if not select.select([], [fd], [], max(0, end - time.time()))[1]:
                    raise OSError("the terminal takes nothing")
                b = b[os.write(fd, b):]
        read, close = (lambda: os.read(fd, 256)), (lambda: os.close(fd))
    else:
        host, port = endpoint.rsplit(":", 1)
        conn = socket.create_connection((host, int(port)), timeout=5)
        write, read, close, fd = conn.sendall, (lambda: conn.recv(256)), conn.close, conn.fileno()
    try:
        write(request)
        while b"\x03" not in reply and select.select([fd], [], [], max(0, end - time.time()))[0]:
            chunk = read()
            if not chunk:
                break  # the device gone
            reply += chunk
    finally:
        close()
    reply = reply.replace(b"\x16", b"")
    start = reply.index(b"\x01")
    return reply[start + 4:reply.index(b"\x04", start)].decode("latin-1")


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

    def test_fiscal_state_outlives_a_kill_after_every_reply(self):
        """--state: the simulator killed (SIGKILL) right after each reply and started again
        from its files goes on where it was: the receipt open with its lines, the day's sums,
        the Z counter and the journal are what one run without a kill gives."""
        steps = [
            (107, b"PA1,100.00,HLEB"), (48, b"1;7522,1"), (52, b"S1*2"), (53, b"P+300.00"),
            (56, b""), (69, b"0A"), (48, b"1;7522,1"), (52, b"S1"), (52, b"S1*3"),
        ]
        # The receipt open, 4 x 100.00; the day after the Z report holds nothing yet.
        asked = [(76, b""), (64, b""), (110, b"")]

        def answers(endpoint):
            a76, a64, a110 = (framed_reply(endpoint, c, d) for c, d in asked)
            f = a76.split(",")
            return [f[0], f[2], f[3]], a64.split(",")[0], a110

        with tempfile.TemporaryDirectory() as tmp:
            files = ["--articles", os.path.join(tmp, "articles"), "--state",
                     os.path.join(tmp, "state")]
            journal = os.path.join(tmp, "journal.txt")
            killed = os.path.join(tmp, "killed.txt")
            for command, data in steps:
                proc = subprocess.Popen([BINARY, "--family", "Galeb", *files, killed],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                framed_reply(proc.stdout.readline().strip(), command, data)
                proc.kill()
                proc.wait(30)
                proc.stdout.close()
                proc.stdin.close()
            proc = subprocess.Popen([BINARY, "--family", "Galeb", *files, killed],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            after_kills = answers(proc.stdout.readline().strip())
            proc.stdin.close()
            self.assertEqual(proc.wait(30), 0)
            proc.stdout.close()

            proc = subprocess.Popen([BINARY, "--family", "Galeb", journal],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            endpoint = proc.stdout.readline().strip()
            for command, data in steps:
                framed_reply(endpoint, command, data)
            one_run = answers(endpoint)
            proc.stdin.close()
            self.assertEqual(proc.wait(30), 0)
            proc.stdout.close()

            self.assertEqual(one_run, (["P", "40000", "0"], "1", "0,0,0,0,0"))
            self.assertEqual(after_kills, one_run)

            def printed(path):
                with open(path, encoding="latin-1") as f:
                    return [line for line in f.read().splitlines()
                            if not line.startswith("==== ")]
            # Every run's printout is in the journal, though each run was killed.
            self.assertEqual(printed(killed), printed(journal))
            self.assertIn("KRAJ FISKALNOG ISECKA", printed(journal))

    def test_a_kill_at_any_moment_leaves_a_state_to_start_from(self):
        """Sale lines sent one after another while the simulator is killed at a moment of
        its own: started again, it holds every line it answered, and at most the one it took
        without answering."""
        with tempfile.TemporaryDirectory() as tmp:
            files = ["--articles", os.path.join(tmp, "articles"), "--state",
                     os.path.join(tmp, "state"), os.path.join(tmp, "journal.txt")]
            for delay in (0.05, 0.13, 0.31, 0.5):
                with self.subTest(delay=delay):
                    proc = subprocess.Popen([BINARY, "--family", "Galeb", *files],
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            text=True)
                    endpoint = proc.stdout.readline().strip()
                    framed_reply(endpoint, 107, b"PA1,1.00,HLEB")
                    framed_reply(endpoint, 48, b"1;7522,1")
                    held = int(framed_reply(endpoint, 76).split(",")[2])
                    answered = 0
                    killer = threading.Timer(delay, proc.kill)
                    killer.start()
                    try:
                        # No request to a terminal that may be another's by now.
                        while proc.poll() is None:
                            framed_reply(endpoint, 52, b"S1")
                            answered += 1
                    except (OSError, ValueError):
                        pass  # the terminal gone mid-request
                    killer.join()
                    proc.wait(30)
                    proc.stdout.close()
                    proc.stdin.close()
                    proc = subprocess.Popen([BINARY, "--family", "Galeb", *files],
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            text=True)
                    endpoint = proc.stdout.readline().strip()
                    lines = (int(framed_reply(endpoint, 76).split(",")[2]) - held) // 100
                    self.assertIn(lines, (answered, answered + 1), answered)
                    # Closed, the next try starts from an empty receipt.
                    framed_reply(endpoint, 53, b"P+100000.00")
                    framed_reply(endpoint, 56)
                    proc.stdin.close()
                    self.assertEqual(proc.wait(30), 0)
                    proc.stdout.close()

    def test_wrong_arguments(self):
        for args in (["--family", "Nope", "j"], [], ["--port", "x", "j"], ["--port"],
                     ["a", "b"], ["--colour", "j"], ["--articles"], ["--state"]):
            with self.subTest(args=args):
                r = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True,
                                   text=True)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, "")
                self.assertIn("usage: vido_fpsim", r.stderr)


if __name__ == "__main__":
    unittest.main()
