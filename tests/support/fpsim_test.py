"""vido_fpsim starts each family's simulator where its driver looks for it, prints that
place on one line, and writes the journal once its input closes."""
import os
import socket
import subprocess
import sys
import tempfile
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
              for f in ("Galeb", "GpGaleb", "Dp25", "Hcp", "PosNet")],
            *[(["--family", f], lambda e, path: os.path.isdir(path))
              for f in ("ComTrade", "Colibri", "Link")],
            (["--family", "Link", "--folder", "{tmp}/new/Link"],
             lambda e, path: e == "{tmp}/new/Link" and os.path.isdir(path + "/Odgovor")),
            (["--family", "Colibri", "--folder", "{tmp}/Colibri"],
             lambda e, path: e == "{tmp}/Colibri" and os.path.isdir(path + "/Bon")),
            (["--family", "HcpBest"], lambda e, path: e.startswith("127.0.0.1:") and reachable(e)),
            (["--family", "HcpBest", "--port", str(port)],
             lambda e, path: e == f"127.0.0.1:{port}" and reachable(e)),
        ]
        for args, check in cases:
            with self.subTest(args=args):
                self.run_family(args, check)

    def test_wrong_arguments(self):
        for args in (["--family", "Nope", "j"], [], ["--port", "x", "j"], ["--port"],
                     ["a", "b"], ["--colour", "j"]):
            with self.subTest(args=args):
                r = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True,
                                   text=True)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, "")
                self.assertIn("usage: vido_fpsim", r.stderr)


if __name__ == "__main__":
    unittest.main()
