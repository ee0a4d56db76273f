"""Runs the real vido program in its own X display against a fresh database and drives it
with real keystrokes, as a cashier would. Used by the end-to-end scenarios."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The port-map writer the demo uses too; no bytecode left beside it in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                "lib"))
import comports  # noqa: E402


class Failure(Exception):
    pass


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


class Database:
    """A database made from the test cluster's template (db/schema loaded), reached by psql
    through the cluster's socket; the program itself gets only its settings file."""

    def __init__(self, name):
        self.name = name
        self.env = {k: v for k, v in os.environ.items()}
        template = os.environ.get("VIDO_TEMPLATE_DB", "vido_template")
        run(["psql", "-X", "-q", "-d", "postgres", "-c",
             f'drop database if exists "{name}" with (force)'], env=self.env)
        run(["psql", "-X", "-q", "-d", "postgres", "-c",
             f'create database "{name}" template "{template}"'], env=self.env)

    def sql(self, text):
        """Runs statements; returns rows as lists of texts (psql, UTF-8 client)."""
        out = run(["psql", "-X", "-q", "-A", "-t", "-F", "\x1f", "-v", "ON_ERROR_STOP=1",
                   "-d", self.name, "-c", "set client_encoding to 'UTF8';", "-c",
                   "set search_path to public, root, funkcije, posl" + time.strftime("%Y") + ";",
                   "-c", text], env=self.env)
        return [line.split("\x1f") for line in out.splitlines() if line != ""]

    def scalar(self, text):
        rows = self.sql(text)
        return rows[0][0] if rows else ""

    def drop(self):
        subprocess.run(["psql", "-X", "-q", "-d", "postgres", "-c",
                        f'drop database if exists "{self.name}" with (force)'],
                       env=self.env, capture_output=True)


class Display:
    """An Xvfb display of its own. Xvfb picks a free number itself and tells it through a
    pipe (-displayfd), so many scenarios can run at once."""

    def __init__(self, size="1280x1024x24"):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                                      "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number.isdigit():
            self.proc.kill()
            raise Failure("Xvfb did not start")
        self.number = int(number)
        self.name = f":{self.number}"
        for _ in range(100):
            if subprocess.run(["xdotool", "getmouselocation"], env=self.env(),
                              capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise Failure("Xvfb did not answer")
        # A window manager, so windows get focus, title bars and Alt+F4 as on a desktop.
        self.wm = subprocess.Popen(["openbox"], env=self.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def env(self):
        e = {k: v for k, v in os.environ.items()}
        e["DISPLAY"] = self.name
        return e

    def close(self):
        self.wm.terminate()
        self.wm.wait(10)
        self.proc.terminate()
        self.proc.wait(10)


class Program:
    """The vido executable as a shop starts it: connection values from its settings file,
    no PG* variables in its environment."""

    def __init__(self, binary, display, db_env, dbname, workdir):
        self.display = display
        self.workdir = workdir
        self.db_env = db_env
        settings = os.path.join(workdir, "vido.ini")
        host = db_env.get("PGHOST", "localhost")
        with open(settings, "w", encoding="utf-8") as f:
            f.write("[database]\n")
            f.write(f"host={host}\nport={db_env.get('PGPORT', '5432')}\nname={dbname}\n")
            f.write(f"user={db_env.get('PGUSER', 'postgres')}\npassword=postgres\n")
            f.write("[startup]\nskipRegionalCheck=true\n")
        env = {k: v for k, v in display.env().items() if not k.startswith("PG")}
        env.update({"VIDO_SETTINGS": settings, "VIDO_REGISTRY_FILE": os.path.join(workdir, "registry.ini"),
                    "HOME": workdir, "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8"})
        env.pop("QT_QPA_PLATFORM_PLUGIN_PATH", None)
        self.log = open(os.path.join(workdir, "vido.log"), "a")
        self.proc = subprocess.Popen([binary], cwd=workdir, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def xdo(self, *args):
        return subprocess.run(["xdotool", *args], env=self.display.env(), capture_output=True, text=True)

    def wait_window(self, title, timeout=60):
        """The id of a visible window whose title contains `title`."""
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                raise Failure(f"the program ended (code {self.proc.returncode}) while waiting for '{title}'")
            r = self.xdo("search", "--onlyvisible", "--name", title)
            ids = r.stdout.split()
            if ids:
                return ids[-1]
            time.sleep(0.1)
        raise Failure(f"no window '{title}' within {timeout} s")

    def wait_gone(self, title, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            if not self.xdo("search", "--onlyvisible", "--name", title).stdout.split():
                return
            time.sleep(0.1)
        raise Failure(f"window '{title}' still shown after {timeout} s")

    def focus(self, wid):
        self.xdo("windowactivate", "--sync", wid)
        self.xdo("windowfocus", "--sync", wid)
        time.sleep(0.2)

    def layout(self, *args):
        """Sets the keyboard layout (setxkbmap's arguments). Letters the layout holds are typed
        without xdotool remapping a spare key, a change a busy program may see only after the
        key itself."""
        subprocess.run(["setxkbmap", *args], env=self.display.env(), check=True)
        time.sleep(0.3)

    def type(self, text):
        self.xdo("type", "--delay", "40", text)
        time.sleep(0.2)

    def key(self, *keys):
        for k in keys:
            self.xdo("key", "--delay", "40", k)
            time.sleep(0.15)

    def geometry(self, wid):
        """(x, y, width, height) of a window's client area on the screen."""
        out = subprocess.run(["xwininfo", "-id", wid], env=self.display.env(), capture_output=True,
                             text=True).stdout
        g = {}
        for line in out.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                g[k.strip()] = v.strip()
        return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]), int(g["Width"]),
                int(g["Height"]))

    def click(self, wid, x, y):
        """A left click at (x, y) inside a window's client area (top-left origin)."""
        wx, wy, _, _ = self.geometry(wid)
        self.xdo("mousemove", "--sync", str(wx + x), str(wy + y))
        self.xdo("click", "1")
        time.sleep(0.2)

    def click_screen(self, x, y):
        self.xdo("mousemove", "--sync", str(x), str(y))
        self.xdo("click", "1")
        time.sleep(0.2)

    def window_shot(self, wid, path):
        """A PNG of one window as the cashier sees it."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-window", wid, "-frame", path], env=self.display.env(),
                       capture_output=True)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-window", "root", path], env=self.display.env(), capture_output=True)

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def crash(self, sig=signal.SIGSEGV, timeout=30):
        """A fatal signal, as a fault inside the program would raise; returns the exit status."""
        self.proc.send_signal(sig)
        code = self.wait_exit(timeout)
        self.log.close()
        return code

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self.log.close()


# The bounds end only a run that went wrong: a loaded machine may take long, never a pause.
def wait_for(predicate, what, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}")


def workdir():
    return tempfile.mkdtemp(prefix="vido-e2e.")


def cleanup(path):
    shutil.rmtree(path, ignore_errors=True)


def last_run(journal):
    """The part of a simulator's journal file its last run printed: the file keeps every
    run's printout, each after a line "==== FAMILY DATE TIME" of its own."""
    lines = journal.splitlines(keepends=True)
    starts = [i for i, line in enumerate(lines) if line.startswith("==== ")]
    return "".join(lines[starts[-1] + 1:] if starts else lines)


class Simulator:
    """A fiscal device simulator of tests/support as a program (vido_fpsim), of one family:
    "Galeb" (the default), "GpGaleb", "Dp25", "Hcp", "PosNet" behind a pseudo-terminal,
    "ComTrade", "Colibri", "Link" in an exchange folder, "HcpBest" on 127.0.0.1. `endpoint`
    is what the driver is pointed at: the terminal (map_port gives it a serial port number
    in the program's registry), the folder (`folder`, or one the simulator makes) or
    "127.0.0.1:PORT" (`port`, or one the system picks). It reads the program's settings
    file in workdir, as the device is set up the way they say."""

    def __init__(self, binary, workdir, family="Galeb", folder=None, port=None):
        self.path_journal = os.path.join(workdir, f"journal-{family}.txt")
        args = [binary, "--family", family]
        if folder:
            args += ["--folder", folder]
        if port:
            args += ["--port", str(port)]
        env = {k: v for k, v in os.environ.items()}
        env["VIDO_SETTINGS"] = os.path.join(workdir, "vido.ini")
        self.proc = subprocess.Popen(args + [self.path_journal], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, env=env)
        self.endpoint = self.proc.stdout.readline().strip()
        if not self.endpoint:
            self.proc.wait(20)
            raise Failure(f"the {family} device simulator did not start")
        self.tty = self.endpoint
        self.text = None

    def map_port(self, port, workdir):
        """Serial port `port` of the program's registry in workdir is this terminal; the
        file's other ports and keys stay."""
        comports.map_com_ports(os.path.join(workdir, "registry.ini"), {port: self.endpoint})

    def control(self, line):
        """Puts a fault on the device or takes it off: "deaf-after-lines N", "hear", "kill-at-line N PID",
        "slow-lines MS"."""
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def finish(self):
        """Closes its input; the journal of what the device printed in this run."""
        if self.text is None:
            self.proc.stdin.close()
            self.proc.wait(20)
            with open(self.path_journal, encoding="utf-8", errors="replace") as f:
                self.text = last_run(f.read())
        return self.text


class DemoDevices:
    """The demo's device simulators, started and stopped by scripts/lib/devices.sh as
    scripts/demo does: every family at once under `folder`, the database's model rows and
    the registry's serial ports pointed at them, each family's article memory kept in the
    folder between runs. `journal(family)` is what that device printed in the last run."""

    def __init__(self, source, fpsim, folder, dbname, registry):
        self.source, self.fpsim, self.folder = source, fpsim, folder
        self.dbname, self.registry = dbname, registry
        self.proc = None

    def start(self):
        script = ('source "$0/scripts/lib/common.sh"; source "$0/scripts/lib/devices.sh"; '
                  'start_devices "$@"; echo started; read -r _ || true; '
                  'stop_devices "$2"')
        self.proc = subprocess.Popen(["bash", "-c", script, self.source, self.fpsim, self.folder,
                                      self.dbname, self.registry],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        for line in self.proc.stdout:
            if line.strip() == "started":
                return
        raise Failure(f"the demo's simulators did not start (code {self.proc.wait(20)})")

    def stop(self):
        """Ends the simulators; each writes its journal and article memory first."""
        if self.proc and self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(30)
        self.proc = None

    def journal(self, family):
        path = os.path.join(self.folder, f"{family}.journal")
        with open(path, encoding="utf-8", errors="replace") as f:
            return last_run(f.read())
