#!/usr/bin/env python3
"""The main road, driven as a cashier would: first run settings, login, a receipt rung up
by code, barcode, quantity and name, paid in cash, the interim and daily reports, back to
the login and out. Runs the real program under Xvfb with xdotool keystrokes.

usage: main_road.py VIDO_BINARY SOURCE_DIR SCREENSHOT_DIR [FpTest | FpGaleb FPSIM_BINARY]
"""
import os
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

SALE_WINDOW = "Verzija:"
ARTICLE_FORM = r"Artikal:\[UNOS\]"  # window titles are searched as patterns
YEAR = time.strftime("%Y")


def seed(db, source):
    # The register's users and device models, then articles a shop would have.
    with open(os.path.join(source, "db", "demo", "40_setup.sql"), encoding="utf-8") as f:
        db.sql(f.read())
    db.sql("""
        insert into tarife (sifra, naziv, stopa, fp_tarifa) values (1, 'Opsta', 20, 1);
        insert into artikli (sifra, orgsifra, naziv, jm, tarifa, cena) values
          ('000001', '000123', 'ČOKOLADA ĐAK', 'KOM', 1, 120),
          ('000002', '000124', 'KEKS PLAZMA', 'KOM', 1, 99.90),
          ('000003', '000125', 'SOK OD JABUKE', 'KOM', 1, 150),
          ('000004', '000126', 'MLEKO 1L', 'KOM', 1, 89.99),
          ('000005', '000127', 'MLEKO 0.5L', 'KOM', 1, 55);
        insert into artikli_barkod (barkod, sifra) values ('8600000000017', '000002');
    """)


# Position of each model in the settings dialog's list (ordered by code).
MODEL_DOWNS = {"FpTest": 1, "FpGaleb": 2}


def settings(p, shots, downs):
    """Fills the register's codes and picks the model `downs` rows down the model list."""
    w = p.wait_window("Postavka")
    p.focus(w)
    p.window_shot(w, os.path.join(shots, "e2e_settings_empty.png"))
    for (x, y), text in (((112, 27), "001"), ((112, 46), "001"), ((695, 27), "001"),
                         ((110, 152), "AB123456")):
        p.click(w, x, y)
        p.key("ctrl+a")
        p.type(text)
    p.click(w, 112, 171)  # the model list: the simulated device is its first entry
    p.key("Escape")
    p.key(*["Down"] * downs)
    p.window_shot(w, os.path.join(shots, "e2e_settings_filled.png"))
    p.key("alt+F4")  # closing the dialog saves the row
    p.wait_gone("Postavka")


def login(p, shots):
    w = p.wait_window("Prijava")
    p.focus(w)
    p.window_shot(w, os.path.join(shots, "e2e_login.png"))
    p.type("kasir")
    p.key("Return")
    p.type("1234")
    p.key("Return", "Return")
    p.wait_gone("Prijava")


def lines(db, dokid):
    return db.sql(f"select rtrim(sifra), kol::text, cena::text, iznos::text from vido_stav "
                  f"where dokid='{dokid}' order by dokstav")


def open_receipt(db):
    return db.scalar("select dokid from vido_stav s where not exists (select 1 from vido_dok d "
                     "where d.kid=s.kid and d.dokid=s.dokid) order by dokstav desc limit 1")


def ring_up(p, db, shots):
    """Code, barcode, quantity prefix and a name part through the picker; + and Del."""
    p.type("123")
    p.key("Return")
    h.wait_for(lambda: len(lines(db, open_receipt(db))) == 1, "the line of code 123")
    p.type("8600000000017")
    p.key("Return")
    p.type("3*125")
    p.key("Return")
    p.type("mleko")
    p.key("Return")
    time.sleep(1.0)  # two articles match: the picker opens under the search field
    p.screenshot(os.path.join(shots, "e2e_picker.png"))
    p.key("Return")
    dokid = h.wait_for(lambda: len(lines(db, open_receipt(db))) == 4 and open_receipt(db), "four lines")
    p.key("plus")  # the current line, the milk, goes to 2
    p.key("Up")  # to the juice
    p.key("Delete")
    got = h.wait_for(lambda: (lambda r: r if len(r) == 3 and r[2][1] == "2.000" else None)(lines(db, dokid)),
                     "the milk at 2 and the juice gone")
    # The picker lists by name: MLEKO 0.5L comes first.
    assert [r[0] for r in got] == ["000001", "000002", "000005"], got
    # The unknown code raises the alert until Shift+F10.
    p.type("999999")
    p.key("Return")
    time.sleep(1.0)
    p.screenshot(os.path.join(shots, "e2e_alert.png"))
    p.key("shift+F10")
    time.sleep(0.5)
    assert len(lines(db, dokid)) == 3
    p.screenshot(os.path.join(shots, "e2e_sale_lines.png"))
    return dokid


def refused_entries(p, db, shots):
    """No quantity, a quantity below the thousandth a line keeps, and one too large for a
    line: each refused at entry, nothing stored."""
    dokid = open_receipt(db)
    before = lines(db, dokid)
    for text, shot in (("0*1", "e2e_refused_zero.png"), ("0,0001*123", "e2e_refused_tiny.png")):
        p.type(text)
        p.key("Return")
        time.sleep(1.0)
        p.screenshot(os.path.join(shots, shot))
        p.key("shift+F10")  # the invalid-article alert
        time.sleep(0.5)
        assert lines(db, dokid) == before, (text, lines(db, dokid))
    p.type("99999999999*123")
    p.key("Return")
    box = p.wait_window("Greska")
    p.window_shot(box, os.path.join(shots, "e2e_refused_large.png"))
    p.key("Return")
    p.wait_gone("Greska")
    assert lines(db, dokid) == before, lines(db, dokid)
    assert db.scalar("select count(*) from vido_stav where kol = 0") == "0"


def pay_cash(p, db, shots):
    dokid = open_receipt(db)
    total = db.scalar(f"select sum(iznos)::text from vido_stav where dokid='{dokid}'")
    p.key("End")
    w = p.wait_window("Naplata racuna")
    p.focus(w)
    p.type("10")  # short: refused, the receipt stays
    p.key("End")
    box = p.wait_window("Upozorenje")
    p.key("Return")
    p.wait_gone("Upozorenje")
    assert db.scalar(f"select count(*) from vido_dok where dokid='{dokid}'") == "0"
    p.focus(w)
    p.key("F5")  # back to the cash field, its text selected
    p.type("5000")
    p.window_shot(w, os.path.join(shots, "e2e_payment.png"))
    p.key("End")
    p.wait_gone("Naplata racuna")
    row = h.wait_for(lambda: db.sql(f"select tip, rtrim(kasir), iznos::text, pl_got::text, stt_fp::text "
                                    f"from vido_dok where dokid='{dokid}'"), "the stored receipt")
    assert row == [["S", "01", total, "5000.00", "true"]], row
    assert db.scalar("select count(*) from vido_fiskal") == "0"
    return dokid


def serbian_name_part(p, db):
    """A name part typed with Serbian letters finds the article, and the stored line reads
    back with the same letters through psql."""
    p.layout("rs", "latin")
    try:
        p.type("čok")
        p.key("Return")
    finally:
        p.layout("us")
    dokid = h.wait_for(lambda: open_receipt(db), "the line found by \"čok\"")
    name = db.scalar(f"select rtrim(a.naziv) from vido_stav s join artikli a on a.sifra=s.sifra "
                     f"where s.dokid='{dokid}' order by s.dokstav limit 1")
    assert name == "ČOKOLADA ĐAK", name


def timed_closing(p, db):
    """End, then End in the payment dialog: seconds from that End to the stored receipt,
    stored just before the next number is shown."""
    p.key("End")
    p.wait_window("Naplata racuna")
    count = db.scalar("select count(*) from vido_dok")
    start = time.monotonic()
    p.key("End")
    h.wait_for(lambda: db.scalar("select count(*) from vido_dok") != count, "the next number")
    return time.monotonic() - start


def timings(p, db):
    """Enter on a barcode to the stored line, and End in the payment dialog to the next
    number, medians of 20."""
    scans = []
    for _ in range(20):
        dokid = open_receipt(db) or ""
        before = len(lines(db, dokid)) if dokid else 0
        p.type("8600000000017")
        start = time.monotonic()
        p.key("Return")
        h.wait_for(lambda: len(lines(db, open_receipt(db) or "")) == before + 1, "a scanned line")
        scans.append(time.monotonic() - start)
    closes = []
    for _ in range(5):
        closes.append(timed_closing(p, db))
        p.type("8600000000017")
        p.key("Return")
        time.sleep(0.3)
    print(f"timing: barcode Enter to stored line, median of 20: {statistics.median(scans) * 1000:.0f} ms")
    print(f"timing: End in payment to stored receipt, median of 5: {statistics.median(closes) * 1000:.0f} ms")


def restart_keeps_lines(p, db, binary, display, wd, shots):
    """A fatal fault with lines on the receipt: the error log beside the settings file gets
    the entry; started again, the same lines come back and are the ones the next closing
    stores."""
    dokid = open_receipt(db)
    before = lines(db, dokid)
    assert before
    code = p.crash()
    assert code == -signal.SIGSEGV, code
    with open(os.path.join(wd, "error.log"), encoding="utf-8", errors="replace") as f:
        entry = f.read()
    assert "Greska: signal 11 (SIGSEGV)" in entry and "Backtrace:" in entry, entry
    p = h.Program(binary, display, p.db_env, db.name, wd)
    login(p, shots)
    main_w = p.wait_window(SALE_WINDOW)
    p.focus(main_w)
    time.sleep(1)
    assert open_receipt(db) == dokid and lines(db, dokid) == before
    total = db.scalar(f"select sum(iznos)::text from vido_stav where dokid='{dokid}'")
    p.key("End")
    p.wait_window("Naplata racuna")
    p.key("End")
    row = h.wait_for(lambda: db.sql(f"select iznos::text from vido_dok where dokid='{dokid}'"), "the receipt")
    assert row == [[total]], (row, total)
    return p


def kill_at_completion(p, db):
    """Closes the receipt on screen in cash (End, End) and kills the program with kill -9
    while it writes the receipt's completion note, after the device closed the receipt: a
    trigger holds that write."""
    db.sql("""
        create function public.e2e_hang() returns trigger language plpgsql as $$
        begin if new.zavrsen then perform pg_sleep(120); end if; return new; end $$;
        create trigger e2e_hang before insert or update on vido_fiskal
        for each row execute function public.e2e_hang();
    """)
    p.key("End")
    p.wait_window("Naplata racuna")
    p.key("End")
    # Other scenarios may hang their own at the same time: this database's only.
    h.wait_for(lambda: db.scalar("select count(*) from pg_stat_activity where wait_event='PgSleep' "
                                 "and datname=current_database() and query like '%vido_fiskal%'") == "1",
               "the completion being written")
    p.kill()
    db.sql("select pg_terminate_backend(pid, 5000) from pg_stat_activity "
           "where datname=current_database() and pid<>pg_backend_pid();")
    db.sql("drop trigger e2e_hang on vido_fiskal; drop function public.e2e_hang();")


def crash_after_close(p, db, binary, display, wd, shots):
    """Killed with kill -9 after the device closed the receipt, while its completion was being
    written: at the next start the device's takings show the receipt printed, and it is
    stored once, without a question and without printing it again."""
    p.type("123")
    p.key("Return")
    dokid = h.wait_for(lambda: open_receipt(db), "the line of code 123")
    total = db.scalar(f"select sum(iznos)::text from vido_stav where dokid='{dokid}'")
    kill_at_completion(p, db)
    assert db.sql(f"select zavrsen::text from vido_fiskal where dokid='{dokid}'") == [["false"]]
    assert db.scalar(f"select count(*) from vido_dok where dokid='{dokid}'") == "0"
    p = h.Program(binary, display, p.db_env, db.name, wd)
    login(p, shots)
    row = h.wait_for(lambda: db.sql(f"select iznos::text, stt_fp::text from vido_dok where dokid='{dokid}'"),
                     "the receipt stored at the start")
    # The cashier is told the paper printed before the crash is the receipt.
    told = p.wait_window("Paznja", timeout=30)
    p.focus(told)
    p.window_shot(told, os.path.join(shots, "e2e_told_after_crash.png"))
    p.key("Return")
    p.wait_gone("Paznja")
    main_w = p.wait_window(SALE_WINDOW)
    p.focus(main_w)
    assert row == [[total, "true"]], (row, total)
    assert db.scalar("select count(*) from vido_fiskal") == "0"
    p.screenshot(os.path.join(shots, "e2e_after_crash.png"))
    return p


def answer_boxes(p, main_w, shots, name, yes_first=True):
    """Answers the question of a device operation with "Da", then closes the information
    boxes that follow, until only the sale window is left."""
    answered = False
    for i in range(6):
        time.sleep(1.0)
        active = p.xdo("getactivewindow").stdout.strip()
        if not active or active == main_w:
            return
        p.window_shot(active, os.path.join(shots, f"e2e_{name}_{i}.png"))
        if yes_first and not answered:
            p.key("Right", "Return")
            answered = True
        else:
            p.key("Return")
    raise h.Failure(f"{name}: boxes kept coming")


def reports(p, db, main_w, shots, driver):
    """Ctrl+P, the interim report, and Ctrl+D, the daily report, answered "Da"."""
    p.focus(main_w)
    p.key("ctrl+p")
    answer_boxes(p, main_w, shots, "presek")
    p.focus(main_w)
    p.key("ctrl+d")
    answer_boxes(p, main_w, shots, "dnevni")
    if driver != "FpTest":  # the simulated device reads no totals back, so nothing is stored
        row = h.wait_for(lambda: db.sql("select r.dokid, d.tip from vido_report r join vido_dok d "
                                        "on d.kid=r.kid and d.dokid=r.dokid"), "the stored daily report")
        assert row == [["001250000001", "D"]], row


def device_articles(p, main_w, shots):
    """The options menu's "Fp-Artikli": the device-articles screen, then Esc."""
    p.focus(main_w)
    p.click_screen(1033, 73)  # the options icon
    time.sleep(0.7)
    p.key(*["Down"] * 12, "Return")  # the twelfth entry: Fp-Artikli
    w = p.wait_window("FP Artikli")
    time.sleep(0.5)
    p.window_shot(w, os.path.join(shots, "e2e_fp_artikli.png"))
    p.key("Escape")
    p.wait_gone("FP Artikli")


def negative_price_article(p, db, main_w, shots):
    """The options menu's "Baza artikala": a deposit bottle at -15.00 through the article
    editor. The price is asked about by name; "Ne" stores nothing, "Da" stores it."""
    p.focus(main_w)
    p.click_screen(1033, 73)  # the options icon
    time.sleep(0.7)
    p.key("Down", "Return")  # the first entry: Baza artikala
    w = p.wait_window("Sifarnik artikala")
    time.sleep(0.5)
    p.window_shot(w, os.path.join(shots, "e2e_artikli.png"))
    # The add icon is 24x24 at x 356 with its lower edge 416 above the client area's bottom.
    height = p.geometry(w)[3]
    p.click(w, 356 + 12, height - 416 - 12)
    form = p.wait_window(ARTICLE_FORM)
    p.focus(form)
    time.sleep(0.5)
    # The focus starts on Sifra, left empty (the next free code); then Naziv, Barkod, Jm,
    # Tarifa, Cena.
    for text, number in (("POVRATNA FLASA", False), (None, False), (None, False), ("1", True),
                         ("-15", True)):
        p.key("Tab")
        if text is None:
            continue
        if number:  # a number field: emptied from its end
            p.key("End", *["BackSpace"] * 12)
        else:
            p.key("ctrl+a")
        if text.startswith("-"):  # xdotool would take "-15" for an option
            p.key("minus")
            text = text[1:]
        p.type(text)
    p.window_shot(form, os.path.join(shots, "e2e_artikal_form.png"))
    p.key("Tab", "Tab")  # past Status to Ok
    p.key("space")
    count = "select count(*) from artikli where naziv like 'POVRATNA FLASA%'"
    for answer, stored in (("Ne", "0"), ("Da", "1")):
        box = p.wait_window("Paznja")
        p.window_shot(box, os.path.join(shots, f"e2e_artikal_negative_{answer}.png"))
        p.key("Right", "Return") if answer == "Da" else p.key("Return")
        p.wait_gone("Paznja")
        time.sleep(0.5)
        assert db.scalar(count) == stored, (answer, db.scalar(count))
        if answer == "Ne":  # the form stays open on the price: past Status to Ok again
            p.focus(p.wait_window(ARTICLE_FORM))
            p.key("Tab", "Tab")
            p.key("space")
    p.wait_gone(ARTICLE_FORM)
    row = db.sql("select cena::text, tarifa::text from artikli where naziv like 'POVRATNA FLASA%'")
    assert row == [["-15.00", "1"]], row
    p.window_shot(w, os.path.join(shots, "e2e_artikli_added.png"))
    # The closed form does not always hand the focus back to the list window.
    p.focus(w)
    p.key("Escape")
    p.wait_gone("Sifarnik artikala")


def stored_consistently(db):
    """No line of quantity 0, and every stored receipt's total is the sum of its lines."""
    assert db.scalar("select count(*) from vido_stav where kol = 0") == "0"
    wrong = db.sql("select d.dokid, d.iznos::text from vido_dok d where d.tip = 'S' and d.iznos <> "
                   "(select sum(round(s.kol * s.cena, 2)) from vido_stav s "
                   "where s.kid = d.kid and s.dokid = d.dokid)")
    assert wrong == [], wrong


def log_out(p, shots):
    """The exit icon with an empty receipt, "Da", back at the login, Esc: the program ends."""
    p.click_screen(1231, 79)
    box = p.wait_window("K R A J")
    p.focus(box)
    p.key("Right", "Return")
    w = p.wait_window("Prijava")
    p.focus(w)
    p.key("Escape")
    code = p.wait_exit()
    assert code == 0, code


def tear_down(p, device, display, db, wd):
    """Ends what a scenario started; the end of the program's log for the test's output."""
    p.kill()
    if device:
        device.finish()
    display.close()
    print(open(os.path.join(wd, "vido.log"), encoding="utf-8", errors="replace").read()[-3000:])
    db.drop()
    h.cleanup(wd)


def main():
    binary, source, shots = sys.argv[1:4]
    driver = sys.argv[4] if len(sys.argv) > 4 else "FpTest"
    shots = os.path.join(shots, driver)
    db = h.Database(f"e2e_{os.getpid()}")
    seed(db, source)
    display = h.Display()
    wd = h.workdir()
    device = h.Simulator(sys.argv[5], wd) if driver == "FpGaleb" else None
    if device:
        device.map_port(1, wd)
    p = h.Program(binary, display, os.environ, db.name, wd)
    try:
        settings(p, shots, MODEL_DOWNS[driver])
        row = db.sql("select kli_sifra, pos_sifra, obj_sifra, rtrim(pos_driver) from postavka")
        assert row == [["001", "001", "001", driver]], row
        login(p, shots)
        main_w = p.wait_window(SALE_WINDOW)
        p.focus(main_w)
        time.sleep(1)
        ring_up(p, db, shots)
        refused_entries(p, db, shots)
        dokid = pay_cash(p, db, shots)
        reports(p, db, main_w, shots, driver)
        device_articles(p, main_w, shots)
        negative_price_article(p, db, main_w, shots)
        serbian_name_part(p, db)
        timings(p, db)
        p = restart_keeps_lines(p, db, binary, display, wd, shots)
        if device:
            p = crash_after_close(p, db, binary, display, wd, shots)
        log_out(p, shots)
        stored_consistently(db)
        print("main road: passed")
        if device:
            journal = device.finish()
            print("device journal:\n" + journal)
            # The first receipt, the five of the timings, the one after the restart and the
            # one closed before the kill, printed once.
            assert journal.count("KRAJ FISKALNOG ISECKA") == 1 + 5 + 1 + 1, journal
            for text in ("OKOLADA", "KEKS PLAZMA", "MLEKO 0.5L", "P 5000.00", "PRESEK STANJA",
                         "DNEVNI IZVESTAJ"):
                assert text in journal, (text, journal)
    finally:
        tear_down(p, device, display, db, wd)


if __name__ == "__main__":
    main()
