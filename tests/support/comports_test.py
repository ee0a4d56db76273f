"""scripts/lib/comports.py sets serial ports of the registry stand-in's file and keeps every
other line of it."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing left beside the script in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                "lib"))
import comports  # noqa: E402

OTHER = """[General]
readonly=

[k000001]
path=@ByteArray(HKEY_CURRENT_USER\\\\Control Panel\\\\International)
written=133
values\\size=1
values\\1\\name=@ByteArray(sDecimal)
values\\1\\type=1
values\\1\\data=2e00
"""
SERIAL = """[k000002]
path=@ByteArray(HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\vido\\\\Serial)
written=134
values\\size=2
values\\1\\name=@ByteArray(COM1)
values\\1\\type=1
values\\1\\data=2f6465762f747479533000
values\\2\\name=@ByteArray(com7)
values\\2\\type=1
values\\2\\data=2f6465762f74747955534230
"""


def hex_of(path):
    return (path.encode() + b"\0").hex()


class ComPorts(unittest.TestCase):
    def test_ports_set_and_lines_kept(self):
        cases = [
            ("no file", None, {1: "/dev/pts/3"},
             ["[k1]", "path=" + comports.SERIAL_KEY, "values\\size=1",
              "values\\1\\name=@ByteArray(COM1)", "values\\1\\type=1",
              "values\\1\\data=" + hex_of("/dev/pts/3")]),
            ("no serial key yet", OTHER, {2: "/dev/pts/4"},
             OTHER.splitlines() + ["", "[k1]", "path=" + comports.SERIAL_KEY, "values\\size=1",
                                   "values\\1\\name=@ByteArray(COM2)", "values\\1\\type=1",
                                   "values\\1\\data=" + hex_of("/dev/pts/4")]),
            ("a port replaced (any case), one added, one kept", OTHER + "\n" + SERIAL,
             {7: "/dev/pts/5", 3: "/dev/pts/6"},
             OTHER.splitlines() + ["", "[k000002]", "path=" + comports.SERIAL_KEY, "written=134",
                                   "values\\size=3", "values\\1\\name=@ByteArray(COM1)",
                                   "values\\1\\type=1", "values\\1\\data=" + hex_of("/dev/ttyS0"),
                                   "values\\2\\name=@ByteArray(COM7)", "values\\2\\type=1",
                                   "values\\2\\data=" + hex_of("/dev/pts/5"),
                                   "values\\3\\name=@ByteArray(COM3)", "values\\3\\type=1",
                                   "values\\3\\data=" + hex_of("/dev/pts/6")]),
        ]
        for what, before, ports, after in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                path = os.path.join(tmp, "vido", "registry.ini")
                if before is not None:
                    os.makedirs(os.path.dirname(path))
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(before)
                comports.map_com_ports(path, ports)
                with open(path, encoding="utf-8") as f:
                    self.assertEqual(f.read().splitlines(), after + [""])
                self.assertEqual(sorted(os.listdir(os.path.dirname(path))), ["registry.ini"])


if __name__ == "__main__":
    unittest.main()
