#!/usr/bin/env python3
"""Another device chosen in the settings dialog, and the demo's simulators restarted: the
real program sells on the simulated device, the model is switched to the Galeb of the demo's
simulators from the login dialog's settings icon (the question about the device-article
mirror answered "Da"), and the first sale on the Galeb of an article the mirror held is
stored and printed. Then the program and the demo's simulators are stopped and started
again, and the same article sells again: the simulator remembers what was programmed into
it, as the mirror says.

usage: device_switch.py VIDO_BINARY SOURCE_DIR SCREENSHOT_DIR FPSIM_BINARY
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver_road as dr  # noqa: E402
import harness as h  # noqa: E402
import main_road as mr  # noqa: E402

ARTICLE = dr.KNOWN


def mirror(db):
    return db.sql("select rtrim(naziv), plu::text from fp_artikli order by plu")


def sell(p, db, shots, name):
    """ARTICLE in cash as the first receipt of this start: stored, closed on the device."""
    dr.sale_window(p)
    dokid = dr.ring(p, db, (ARTICLE,))
    p.screenshot(os.path.join(shots, f"{name}_lines.png"))
    total = dr.total_of(db, dokid)
    assert dr.close_cash(p, db, dokid) == [[total, dr.CASH + ".00", "true"]], name
    return total


def switch_model(p, db, shots):
    """The settings icon of the login dialog; the model one row down (the simulated device,
    then the Galeb); closing asks about the mirror, "Da" empties it."""
    w = p.wait_window("Prijava")
    p.focus(w)
    height = p.geometry(w)[3]
    p.click(w, 8 + 16, height - 160 - 16)  # the settings icon, 32 x 32 at (8, 160) from below
    s = p.wait_window("Postavka")
    p.focus(s)
    p.click(s, 112, 171)  # the model list
    p.key("Escape")
    p.key("Down")
    p.window_shot(s, os.path.join(shots, "settings_galeb.png"))
    p.key("alt+F4")
    box = p.wait_window("Paznja")
    p.focus(box)
    time.sleep(0.5)
    p.window_shot(box, os.path.join(shots, "mirror_question.png"))
    p.key("Right", "Return")  # "Da"
    p.wait_gone("Postavka")
    assert db.sql("select rtrim(pos_driver) from postavka") == [["FpGaleb"]]
    assert mirror(db) == [], mirror(db)


def main():
    binary, source, shots_root, fpsim = sys.argv[1:5]
    shots = os.path.join(shots_root, "device_switch")
    db = h.Database(f"e2e_switch_{os.getpid()}")
    mr.seed(db, source)
    display = h.Display()
    wd = h.workdir()
    devices = h.DemoDevices(source, fpsim, os.path.join(wd, "devices"), db.name,
                            os.path.join(wd, "registry.ini"))
    p = None
    try:
        devices.start()
        p = h.Program(binary, display, os.environ, db.name, wd)
        mr.settings(p, shots, mr.MODEL_DOWNS["FpTest"])
        mr.login(p, shots)
        sell(p, db, shots, "simulated")
        name = db.scalar(f"select rtrim(naziv) from artikli where orgsifra='000{ARTICLE.code}'")
        assert [r[0] for r in mirror(db)] == [name], mirror(db)
        mr.log_out(p, shots)

        p = h.Program(binary, display, os.environ, db.name, wd)
        switch_model(p, db, shots)
        mr.login(p, shots)
        first = sell(p, db, shots, "galeb_first")
        assert [r[0] for r in mirror(db)] == [name], mirror(db)
        mr.log_out(p, shots)
        devices.stop()
        printed = dr.receipts(devices.journal("Galeb"))
        assert len(printed) == 1, printed
        dr.check_receipt(printed[0], (ARTICLE,), first)

        # A second start of the demo: its simulators anew, the mirror as it was.
        devices.start()
        p = h.Program(binary, display, os.environ, db.name, wd)
        mr.login(p, shots)
        again = sell(p, db, shots, "galeb_after_restart")
        mr.log_out(p, shots)
        devices.stop()
        printed = dr.receipts(devices.journal("Galeb"))
        assert len(printed) == 1, printed
        dr.check_receipt(printed[0], (ARTICLE,), again)
        # The journal file keeps the first run's printout before the second's.
        with open(os.path.join(wd, "devices", "Galeb.journal"), encoding="utf-8",
                  errors="replace") as f:
            kept = dr.receipts(f.read())
        assert len(kept) == 2, kept
        dr.check_receipt(kept[0], (ARTICLE,), first)
        mr.stored_consistently(db)
        print("device switch: passed")
    finally:
        devices.stop()
        if p:
            mr.tear_down(p, None, display, db, wd)
        else:
            display.close()
            db.drop()
            h.cleanup(wd)


if __name__ == "__main__":
    main()
