#!/usr/bin/env python3
"""Points serial port numbers of vido's registry stand-in (an INI file, see
platform/registry) at device files: the values HKEY_LOCAL_MACHINE\\SOFTWARE\\vido\\Serial\\COM<n>.
Every other line of the file stays as it is.

    comports.py REGISTRY_FILE N=PATH [N=PATH ...]
"""
import os
import re
import sys

# The key's path as the file writes it (QSettings doubles the back-slashes).
SERIAL_KEY = r"@ByteArray(HKEY_LOCAL_MACHINE\\SOFTWARE\\vido\\Serial)"
VALUE = re.compile(r"^values\\(\d+)\\(name|type|data)=(.*)$")


def _blocks(lines):
    """The file cut at its section headers: [header or None, lines...] each."""
    blocks = [[None]]
    for line in lines:
        if line.startswith("["):
            blocks.append([line])
        else:
            blocks[-1].append(line)
    return blocks


def _is_serial(block):
    return any(line.strip().lower() == "path=" + SERIAL_KEY.lower() for line in block[1:])


def _merge(block, ports):
    """The section of the key with the ports set; its other lines and values kept."""
    values = {}
    kept = []
    for line in block[1:]:
        m = VALUE.match(line.strip())
        if m:
            values.setdefault(int(m.group(1)), {})[m.group(2)] = m.group(3)
        elif line.strip() and not line.strip().startswith("values\\size="):
            kept.append(line)
    entries = [values[i] for i in sorted(values)]
    for port, path in ports.items():
        name = f"@ByteArray(COM{port})"
        entry = {"name": name, "type": "1", "data": (path.encode() + b"\0").hex()}
        same = [e for e in entries if e.get("name", "").lower() == name.lower()]
        if same:
            same[0].update(entry)
        else:
            entries.append(entry)
    out = [block[0]] + kept + [f"values\\size={len(entries)}"]
    for i, e in enumerate(entries, 1):
        out += [f"values\\{i}\\{field}={e[field]}" for field in ("name", "type", "data") if field in e]
    return out + [""]


def map_com_ports(registry_file, ports):
    """Sets COM<n> -> path for every n, path of ports; writes the file whole, then renames it."""
    lines = []
    if os.path.exists(registry_file):
        with open(registry_file, encoding="utf-8") as f:
            lines = f.read().splitlines()
    blocks = _blocks(lines)
    at = next((i for i, b in enumerate(blocks) if b[0] and _is_serial(b)), None)
    if at is None:
        headers = {b[0] for b in blocks}
        name = next(f"[k{i}]" for i in range(1, len(blocks) + 2) if f"[k{i}]" not in headers)
        if len(blocks[-1]) > 1 and blocks[-1][-1].strip():
            blocks[-1].append("")
        blocks.append([name, "path=" + SERIAL_KEY])
        at = len(blocks) - 1
    blocks[at] = _merge(blocks[at], ports)
    text = "\n".join(line for b in blocks for line in (b if b[0] else b[1:])) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(registry_file)), exist_ok=True)
    tmp = f"{registry_file}.tmp-{os.getpid()}"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, registry_file)


def main(argv):
    if len(argv) < 3 or not all(re.fullmatch(r"\d+=.+", a) for a in argv[2:]):
        print(__doc__, file=sys.stderr)
        return 2
    map_com_ports(argv[1], {int(a.split("=", 1)[0]): a.split("=", 1)[1] for a in argv[2:]})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
