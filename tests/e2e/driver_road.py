#!/usr/bin/env python3
"""One sale's road on one fiscal driver class, the real program against that family's
device simulator: the model chosen in the settings dialog, a receipt of a known, a new and
a repriced article paid in cash, the daily report, a kill with lines on screen and a kill
after the device closed the receipt, the closing time over 20 short receipts, then a closing
on a slow device with the next article typed meanwhile, and (where the class says) keys typed
ahead during such a closing: the next sale and its payment, and a scanner's fifty codes.

usage: driver_road.py VIDO_BINARY SOURCE_DIR SCREENSHOT_DIR FPSIM_BINARY CLASS
"""
import collections
import os
import re
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402
import main_road as mr  # noqa: E402

# The class; code: its moduli row (db/demo/40_setup.sql); downs: its place in the settings
# dialog's model list (rows by code); family: the simulator's; link: how the driver reaches
# it (com: the row's serial port mapped to the simulator's terminal, folder: the row's
# CommFile, tcp: the row's CommIp and CommPort); report: whether Ctrl+D stores the daily
# report; calculator: the run that also opens the calculator over the sale window; card: the
# sale is paid partly by card, and the daily report must carry it as card, not as cheque (the
# framed printers lay out their day sums each their own way); mid: the program is also killed
# by the device the moment it took line 2 of a receipt (every class that sends lines one by one);
# waits: the driver waits for the device to print the receipt (Colibri's register takes the
# file and answers nothing), so a slow device's closing is tried; ahead: keys typed ahead during
# such a closing are tried too.
Driver = collections.namedtuple("Driver", "name code downs family link report calculator card mid waits ahead",
                                defaults=(False, False, False, True, False))
DRIVERS = {d.name: d for d in (
    Driver("TFpGaleb", "002", 2, "Galeb", "com", True, card=True, mid=True, ahead=True),
    Driver("TGpGaleb", "021", 15, "GpGaleb", "com", True, calculator=True, card=True, mid=True),
    Driver("TGpGaleb350", "006", 6, "GpGaleb350", "com", True, card=True, mid=True),
    Driver("TFp600", "007", 7, "GpGaleb", "com", True, card=True, mid=True),
    Driver("TFpDp25", "008", 8, "Dp25", "com", True, mid=True),
    Driver("TFpHcp", "009", 9, "Hcp", "com", True, mid=True),
    Driver("TFpHcpSecunda", "011", 11, "Hcp", "com", True, mid=True),
    Driver("TFpPosNet", "016", 13, "PosNet", "com", True, mid=True),
    Driver("TFpComTrade", "015", 12, "ComTrade", "folder", False),
    Driver("TFpColibri", "026", 16, "Colibri", "folder", False, waits=False),
    Driver("TFpLink", "027", 17, "Link", "folder", False, ahead=True),
    Driver("TFpHcpBest", "020", 14, "HcpBest", "tcp", False, mid=True),
    Driver("TFpGen200n", "004", 4, "Gen200n", "tcp", True, card=True, mid=True),
)}

# The articles of the receipt (main_road's seed): typed code, a part of the name every
# device prints, the price the device knew and the price now. The first is known to the
# device at its price, the second new to it, the third known at an older price.
Article = collections.namedtuple("Article", "code name old price")
KNOWN = Article("123", "OKOLADA", "120.00", "120.00")
NEW = Article("124", "KEKS", None, "99.90")
REPRICED = Article("125", "SOK OD JABUKE", "130.00", "150.00")

CASH = "1000"
CARD = "10"
QUESTION = "Paznja"  # the caption of the start's question about a receipt maybe printed
ROUNDS = 20
SLOW_MS = 1500  # each sale line of the slow device
AHEAD_MS = 8000  # each sale line while keys are typed ahead: the typing ends well before it
# An article that only a key typed ahead and dropped could ring.
AHEAD = Article("1000", "VINO", None, "500.00")
SCANNED = 50  # codes a scanner types right after a closing
SCANNED_CASH = "10000"  # what pays for them
WAIT_WINDOW = "Fiskalni uredjaj"  # the caption of the window a wait on the device shows


def quoted(text):
    """A literal for the statement text: what the simulator printed cannot end it."""
    if "\0" in text:
        raise h.Failure("a NUL in a literal")
    return "'" + text.replace("'", "''") + "'"


def start_simulator(driver, fpsim, wd, db):
    """The family's simulator, and the model's row (or the port map) pointed at it."""
    sim = h.Simulator(fpsim, wd, driver.family)
    where = f"tip='FP' and sifra={quoted(driver.code)}"
    if driver.link == "com":
        sim.map_port(1, wd)
        db.sql(f'update moduli set "CommPort"=1 where {where}')
    elif driver.link == "folder":
        db.sql(f'update moduli set "CommFile"={quoted(sim.endpoint)} where {where}')
    else:
        host, port = sim.endpoint.rsplit(":", 1)
        db.sql(f'update moduli set "CommIp"={quoted(host)}, "CommPort"={int(port)} where {where}')
    return sim


def ring(p, db, articles):
    """Each article by its code; the open receipt's number once its lines are stored."""
    dokid = mr.open_receipt(db) or ""
    count = len(mr.lines(db, dokid)) if dokid else 0
    for a in articles:
        p.type(a.code)
        p.key("Return")
        count += 1
        dokid = h.wait_for(lambda: (lambda d: d if d and len(mr.lines(db, d)) == count else None)(
            mr.open_receipt(db)), f"the line of code {a.code}")
    return dokid


def close_cash(p, db, dokid, cash=CASH, card=None):
    """End, the cash given (and F7, the part paid by card), End; the stored receipt's row."""
    p.key("End")
    w = p.wait_window("Naplata racuna")
    p.focus(w)
    p.type(cash)
    if card:
        p.key("F7")
        p.type(card)
    p.key("End")
    return stored(db, dokid)


def stored(db, dokid):
    return h.wait_for(lambda: db.sql(f"select iznos::text, pl_got::text, stt_fp::text from vido_dok "
                                     f"where dokid={quoted(dokid)}"), f"the stored receipt {dokid}")


def total_of(db, dokid):
    return db.scalar(f"select sum(iznos)::text from vido_stav where dokid={quoted(dokid)}")


def start(binary, display, db, wd, shots):
    p = h.Program(binary, display, os.environ, db.name, wd)
    mr.login(p, shots)
    return p


def sale_window(p):
    w = p.wait_window(mr.SALE_WINDOW)
    p.focus(w)
    time.sleep(1)
    return w


def kill_with_lines(p, db, binary, display, wd, shots):
    """Killed with lines on screen, before the closing: the next start shows the same
    lines, and closing them prints their receipt (the only one so far)."""
    db.sql(f"update artikli set cena={REPRICED.old} where orgsifra='000{REPRICED.code}'")
    dokid = ring(p, db, (KNOWN, REPRICED))
    before = mr.lines(db, dokid)
    p.kill()
    p = start(binary, display, db, wd, shots)
    sale_window(p)
    p.screenshot(os.path.join(shots, "lines_after_kill.png"))
    assert mr.open_receipt(db) == dokid and mr.lines(db, dokid) == before, (dokid, before)
    assert db.scalar("select count(*) from vido_dok") == "0"
    total = total_of(db, dokid)
    assert close_cash(p, db, dokid) == [[total, CASH + ".00", "true"]]
    db.sql(f"update artikli set cena={REPRICED.price} where orgsifra='000{REPRICED.code}'")
    return p, total


def kill_after_line_two(p, db, binary, display, wd, shots, sim):
    """The device ends the program (SIGKILL) right after it takes line 2 of 3, before its
    reply. The next start and End finish the sale with no box at all: the start-up and the
    closing decide from the device's own figures. The receipts printed for it and the stored
    documents are compared line for line later; here the stored documents, each its lines."""
    dokid = ring(p, db, (KNOWN, NEW, REPRICED))
    sim.control(f"kill-at-line 2 {p.proc.pid}")
    p.key("End")
    w = p.wait_window("Naplata racuna")
    p.focus(w)
    p.type(CASH)
    p.key("End")
    code = p.wait_exit(60)
    assert code == -signal.SIGKILL, ("the device did not end the program at line 2", code)
    p.kill()
    assert db.scalar(f"select count(*) from vido_dok where dokid={quoted(dokid)}") == "0"
    p = start(binary, display, db, wd, shots)
    main_w = window_or_box(p, mr.SALE_WINDOW, shots, "start_after_kill_at_line_2")
    p.focus(main_w)
    p.screenshot(os.path.join(shots, "after_kill_at_line_2.png"))
    # Whatever the start-up left on screen of the sale is closed with End and paid in cash;
    # any box on the way fails the road, its title named and its picture kept.
    end = time.time() + 60
    while mr.open_receipt(db) and mr.open_receipt(db) >= dokid:
        if time.time() > end:
            raise h.Failure(f"{dokid} not finished after the kill at line 2")
        p.focus(main_w)
        p.key("End")
        w = window_or_box(p, "Naplata racuna", shots, "closing_after_kill_at_line_2")
        p.focus(w)
        p.type(CASH)
        p.key("End")
        h.wait_for(lambda: not p.xdo("search", "--onlyvisible", "--name", "Naplata racuna").stdout.split(),
                   "the payment taken")
        no_box(p, main_w, shots, "after_closing_at_line_2")
    no_box(p, main_w, shots, "after_kill_at_line_2")
    assert db.scalar("select count(*) from vido_fiskal") == "0"
    docs = db.sql(f"select dokid from vido_dok where dokid>={quoted(dokid)} and stt_fp order by dokid")
    return p, [mr.lines(db, d[0]) for d in docs]


def no_box(p, main_w, shots, name):
    """No window but the sale window is active: a box shown fails the road with its title."""
    time.sleep(1.0)
    active = p.xdo("getactivewindow").stdout.strip()
    if active and active != main_w:
        title = p.xdo("getwindowname", active).stdout.strip()
        p.window_shot(active, os.path.join(shots, f"{name}_box.png"))
        raise h.Failure(f"{name}: a box '{title}' was shown")


def window_or_box(p, wanted, shots, name, timeout=30):
    """The window titled `wanted`; a box that comes instead fails the road, its title named and
    its picture kept."""
    end = time.time() + timeout
    while time.time() < end:
        ids = p.xdo("search", "--onlyvisible", "--name", wanted).stdout.split()
        if ids:
            return ids[-1]
        active = p.xdo("getactivewindow").stdout.strip()
        title = p.xdo("getwindowname", active).stdout.strip() if active else ""
        # Active before the search sees it mapped: it is the window asked for, not a box.
        if title and re.search(wanted, title):
            return active
        if title and mr.SALE_WINDOW not in title and "Prijava" not in title:
            p.window_shot(active, os.path.join(shots, f"{name}_box.png"))
            raise h.Failure(f"{name}: a box '{title}' came instead of '{wanted}'")
        time.sleep(0.1)
    raise h.Failure(f"{name}: no window '{wanted}' within {timeout} s")


def mirror(db):
    return db.sql("select rtrim(naziv), cena::text from fp_artikli")


def sale(p, db, shots, driver):
    """The known, the new and the repriced article, paid in cash (and by card where the
    driver's row says): the document, its lines and the device-article mirror."""
    names = {a: db.scalar(f"select rtrim(naziv) from artikli where orgsifra='000{a.code}'")
             for a in (KNOWN, NEW, REPRICED)}
    before = dict(mirror(db))
    assert before == {names[KNOWN]: KNOWN.old, names[REPRICED]: REPRICED.old}, before
    dokid = ring(p, db, (KNOWN, NEW, REPRICED))
    p.screenshot(os.path.join(shots, "sale_lines.png"))
    got = mr.lines(db, dokid)
    want = [[db.scalar(f"select rtrim(sifra) from artikli where orgsifra='000{a.code}'"), "1.000", a.price,
             a.price] for a in (KNOWN, NEW, REPRICED)]
    assert got == want, (got, want)
    total = total_of(db, dokid)
    card = CARD if driver.card else None
    assert close_cash(p, db, dokid, card=card) == [[total, CASH + ".00", "true"]]
    assert db.scalar(f"select count(*) from vido_dok where dokid={quoted(dokid)}") == "1"
    if card:
        assert db.scalar(f"select pl_kre::text from vido_dok where dokid={quoted(dokid)}") == CARD + ".00"
    after = dict(mirror(db))
    assert {n: after.get(n) for n in names.values()} == {names[a]: a.price for a in names}, after
    return dokid, total


def daily_report(p, db, main_w, shots, driver):
    """Ctrl+D answered "Da": a stored report where the driver stores one, none elsewhere."""
    p.focus(main_w)
    p.key("ctrl+d")
    mr.answer_boxes(p, main_w, shots, "dnevni")
    if driver.report:
        row = h.wait_for(lambda: db.sql("select d.tip from vido_report r join vido_dok d "
                                        "on d.kid=r.kid and d.dokid=r.dokid"), "the stored daily report")
        assert row == [["D"]], row
        if driver.card:
            sums = db.sql("select kartica::text, cek::text from vido_report")
            assert sums == [[CARD + ".00", "0.00"]], ("card and cheque of the day", sums)
    else:
        time.sleep(1)
        assert db.scalar("select count(*) from vido_report") == "0"


def calculator(p, db, main_w, shots):
    """F12 over the sale window: a sum worked out, then Esc; nothing stored."""
    counts = "select (select count(*) from vido_stav) || '/' || (select count(*) from vido_dok)"
    before = db.scalar(counts)
    p.focus(main_w)
    p.key("F12")
    w = p.wait_window("Kalkulator")
    p.type("12")
    p.key("KP_Add")
    p.type("30")
    p.key("Return")
    time.sleep(0.5)
    p.screenshot(os.path.join(shots, "calculator_over_sale_window.png"))
    p.key("Escape")
    p.wait_gone("Kalkulator")
    assert w
    assert db.scalar(counts) == before, (before, db.scalar(counts))


def kill_after_close(p, db, binary, display, wd, shots):
    """Killed after the device closed the receipt, before its document was stored: the next
    start stores it once without printing again, asking the cashier where the device cannot
    tell ("Da"). Whether it asked."""
    dokid = ring(p, db, (KNOWN,))
    total = total_of(db, dokid)
    mr.kill_at_completion(p, db)
    assert db.scalar(f"select count(*) from vido_dok where dokid={quoted(dokid)}") == "0"
    p = h.Program(binary, display, os.environ, db.name, wd)
    mr.login(p, shots)
    asked = False
    # A driver whose device program may still answer waits out its own limit (about 30 s)
    # before it asks.
    end = time.time() + 75
    while not db.sql(f"select 1 from vido_dok where dokid={quoted(dokid)}"):
        if time.time() > end:
            raise h.Failure(f"{dokid} not stored at the start")
        box = p.xdo("search", "--onlyvisible", "--name", QUESTION).stdout.split()
        if box and not asked:
            p.focus(box[-1])
            p.window_shot(box[-1], os.path.join(shots, "asked_after_kill.png"))
            # Enter chooses nothing; Shift+Tab reaches the whole receipt, Space chooses it.
            p.key("Return")
            time.sleep(0.5)
            assert p.xdo("search", "--onlyvisible", "--name", QUESTION).stdout.split(), \
                "Enter answered the question"
            p.key("shift+Tab", "space")
            asked = True
        time.sleep(0.2)
    row = stored(db, dokid)
    assert [[r[0], r[2]] for r in row] == [[total, "true"]], (row, total)
    assert db.scalar("select count(*) from vido_fiskal") == "0"
    # The cashier is told the paper printed before the kill is the receipt.
    told = p.wait_window("Paznja", timeout=30)
    p.focus(told)
    p.window_shot(told, os.path.join(shots, "told_after_kill_at_close.png"))
    p.key("Return")
    p.wait_gone("Paznja")
    sale_window(p)
    p.screenshot(os.path.join(shots, "after_kill_at_close.png"))
    return p, asked, total


def slow_closing(p, db, main_w, sim, shots):
    """A slow device (each sale line takes SLOW_MS): its wait window shows while the receipt's
    progress window holds the focus. The next article, typed as soon as the payment dialog is
    gone, is rung on the next receipt once this one is stored, and the sale window has the
    focus again. The two receipts' totals."""
    dokid = ring(p, db, (KNOWN,))
    waited = []

    def watch():
        if p.xdo("search", "--onlyvisible", "--name", WAIT_WINDOW).stdout.split():
            if not waited:
                p.screenshot(os.path.join(shots, "slow_device_wait.png"))
            waited.append(True)

    def typing():
        p.type(NEW.code)
        p.key("Return")
    total = print_slowly(p, db, sim, dokid, typing, ms=SLOW_MS, within=False, watch=watch)
    assert waited, "the slow device's wait window was not seen"
    nxt = next_receipt(db, dokid, 1)
    assert [r[0] for r in mr.lines(db, nxt)] == [sifra_of(db, NEW)], mr.lines(db, nxt)
    active = p.xdo("getactivewindow").stdout.strip()
    assert active == main_w, ("the sale window has not the focus back",
                              p.xdo("getwindowfocus", "getwindowname").stdout)
    new_total = total_of(db, nxt)
    assert close_cash(p, db, nxt) == [[new_total, CASH + ".00", "true"]]
    return total, new_total


def sifra_of(db, a):
    return db.scalar(f"select rtrim(sifra) from artikli where orgsifra='{a.code.zfill(6)}'")


def print_slowly(p, db, sim, dokid, typing, ms=AHEAD_MS, within=True, watch=lambda: None):
    """The receipt on screen paid in cash on a device that takes ms a sale line, `typing` typed
    as it begins to print (within: all of it while it prints, the device's wait window still up
    after it), `watch` looked at until it is stored; then the device is quick again. Its total."""
    total = total_of(db, dokid)
    sim.control(f"slow-lines {ms}")
    try:
        p.key("End")
        w = p.wait_window("Naplata racuna")
        p.focus(w)
        p.type(CASH)
        p.key("End")
        p.wait_gone("Naplata racuna")
        typing()
        assert not within or p.xdo("search", "--onlyvisible", "--name", WAIT_WINDOW).stdout.split(), \
            "the keys were not all typed while the receipt printed"

        def done():
            watch()
            return db.sql(f"select iznos::text, pl_got::text, stt_fp::text from vido_dok "
                          f"where dokid={quoted(dokid)}")
        assert h.wait_for(done, f"the stored receipt {dokid}") == [[total, CASH + ".00", "true"]]
    finally:
        sim.control("slow-lines 0")
    return total


def next_receipt(db, dokid, count):
    """The receipt after dokid once it holds count lines."""
    return h.wait_for(lambda: (lambda d: d if d and d != dokid and len(mr.lines(db, d)) >= count else None)(
        mr.open_receipt(db)), f"{count} lines on the receipt after {dokid}")


def typed_ahead(p, db, sim, shots, pay):
    """While a receipt prints, the next sale typed ahead: its article, End and its cash. The
    article is rung on the next receipt and End opens its payment dialog; the cash typed
    before that dialog came is dropped (the status line says so), never typed into it nor
    rung as an article once it goes. The cashier pays (pay) or leaves with Esc; the next
    article typed goes where it was typed. The receipts printed, each its articles and total."""
    first = ring(p, db, (KNOWN,))

    def typing():
        p.type(NEW.code)
        p.key("Return", "End")
        p.type(AHEAD.code)
        p.key("Return")
    first_total = print_slowly(p, db, sim, first, typing)
    nxt = next_receipt(db, first, 1)
    w = p.wait_window("Naplata racuna")
    p.screenshot(os.path.join(shots, f"typed_ahead_{'pay' if pay else 'esc'}.png"))
    printed = [((KNOWN,), first_total, CASH)]
    if pay:
        total = total_of(db, nxt)
        p.focus(w)
        p.type(CASH)
        p.key("End")
        assert stored(db, nxt) == [[total, CASH + ".00", "true"]]
        printed.append(((NEW,), total, CASH))
    else:
        p.key("Escape")
        p.wait_gone("Naplata racuna")
    # Typed now, it acts after anything kept: the receipt on screen shows what became of it.
    ring(p, db, (KNOWN,))
    last = mr.open_receipt(db)
    want = [KNOWN] if pay else [NEW, KNOWN]
    assert [r[0] for r in mr.lines(db, last)] == [sifra_of(db, a) for a in want], mr.lines(db, last)
    assert not p.xdo("search", "--onlyvisible", "--name", "Naplata racuna").stdout.split(), \
        "a payment dialog opened again"
    assert db.scalar(f"select count(*) from vido_stav where sifra={quoted(sifra_of(db, AHEAD))}") == "0"
    total = total_of(db, last)
    assert close_cash(p, db, last) == [[total, CASH + ".00", "true"]]
    printed.append((tuple(want), total, CASH))
    return printed


def scanned_ahead(p, db, sim):
    """A scanner's codes, each with its Enter at 40 ms a key, right after End in the payment
    dialog of a slow device: the next receipt holds them all, line for line in the order
    scanned. The receipts printed, each its articles and total."""
    first = ring(p, db, (KNOWN,))
    codes = [(KNOWN, NEW, REPRICED)[i % 3] for i in range(SCANNED)]
    first_total = print_slowly(
        p, db, sim, first,
        lambda: p.xdo("key", "--delay", "40", *[k for a in codes for k in (*a.code, "Return")]),
        within=False)
    nxt = next_receipt(db, first, SCANNED)
    got = [r[0] for r in mr.lines(db, nxt)]
    assert got == [sifra_of(db, a) for a in codes], got
    total = total_of(db, nxt)
    assert close_cash(p, db, nxt, cash=SCANNED_CASH) == [[total, SCANNED_CASH + ".00", "true"]]
    return [((KNOWN,), first_total, CASH), (tuple(codes), total, SCANNED_CASH)]


def ahead(p, db, main_w, sim, shots):
    db.sql(f"insert into artikli (sifra, orgsifra, naziv, jm, tarifa, cena) values "
           f"('000098', '{AHEAD.code.zfill(6)}', 'VINO CRNO', 'KOM', 1, {AHEAD.price})")
    p.focus(main_w)
    return typed_ahead(p, db, sim, shots, True) + typed_ahead(p, db, sim, shots, False) + \
        scanned_ahead(p, db, sim)


def closing_times(p, db):
    """End in the payment dialog to the next number, over short receipts."""
    took = []
    for _ in range(ROUNDS):
        ring(p, db, (NEW,))
        took.append(mr.timed_closing(p, db))
    return statistics.median(took) * 1000


def receipts(journal):
    """The journal's receipts, each its lines between the start and the end marks."""
    out, current = [], None
    for line in journal.splitlines():
        if line == "FISKALNI ISECAK":
            current = []
        elif line == "KRAJ FISKALNOG ISECKA" and current is not None:
            out.append(current)
            current = None
        elif current is not None:
            current.append(line)
    return out


def check_receipt(lines, articles, total, cash=CASH):
    """The receipt's lines with their prices, its total and the cash payment."""
    text = "\n".join(lines)
    for a in articles:
        assert any(a.name in l and re.search(rf"\b{re.escape(a.price)}\b", l) for l in lines), (a, text)
    assert f"UKUPNO {total}" in lines, (total, text)
    paid = [l for l in lines if re.fullmatch(rf"\S+ ({re.escape(cash)}\.00|{re.escape(total)})", l)
            and not l.startswith(("UKUPNO", "CEK", "KARTICA", "VIRMAN"))]
    assert paid, ("no cash payment", text)


def check_line_for_line(lines, articles, stored):
    """The receipt's sale lines are the stored ones, in order, each once: the article, the
    quantity and the price."""
    sold = [l for l in lines if re.search(r" x \d", l)]
    assert len(sold) == len(stored) == len(articles), (sold, stored)
    for line, a, row in zip(sold, articles, stored):
        _, kol, cena, _ = row
        assert a.name in line.upper() and re.search(rf"\b{re.escape(kol)} x {re.escape(cena)}\b", line), \
            (line, a, row)


def article_of(db, sifra):
    """The road's article a stored line's code belongs to."""
    for a in (KNOWN, NEW, REPRICED):
        if db.scalar(f"select rtrim(sifra) from artikli where orgsifra='000{a.code}'") == sifra:
            return a
    raise h.Failure(f"a stored line of an article the road did not sell: {sifra}")


def write_timing(shots_root, name, figure):
    """The class's figure beside its screenshots, and the summary of every class's latest
    figure rebuilt from them (scenarios run at once: written whole, then renamed)."""
    with open(os.path.join(shots_root, name, "timing.txt"), "w", encoding="utf-8") as f:
        f.write(figure + "\n")
    figures = []
    for d in sorted(os.listdir(shots_root)):
        path = os.path.join(shots_root, d, "timing.txt")
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                figures.append(f.read())
    summary = os.path.join(shots_root, "timings.txt")
    with open(f"{summary}.{os.getpid()}", "w", encoding="utf-8") as f:
        f.write("".join(figures))
    os.replace(f"{summary}.{os.getpid()}", summary)


def main():
    binary, source, shots_root, fpsim, name = sys.argv[1:6]
    driver = DRIVERS[name]
    shots = os.path.join(shots_root, name)
    db = h.Database(f"e2e_drv_{os.getpid()}")
    mr.seed(db, source)
    display = h.Display()
    wd = h.workdir()
    sim = start_simulator(driver, fpsim, wd, db)
    p = h.Program(binary, display, os.environ, db.name, wd)
    try:
        mr.settings(p, shots, driver.downs)
        row = db.sql("select rtrim(pos_driver) from postavka")
        assert row == [[name[1:]]], (row, "the model list's order changed?")
        mr.login(p, shots)
        main_w = sale_window(p)
        p, first_total = kill_with_lines(p, db, binary, display, wd, shots)
        main_w = p.wait_window(mr.SALE_WINDOW)
        dokid, total = sale(p, db, shots, driver)
        mid = kill_after_line_two(p, db, binary, display, wd, shots, sim) if driver.mid else None
        if mid:
            p = mid[0]
            main_w = p.wait_window(mr.SALE_WINDOW)
        if driver.calculator:
            calculator(p, db, main_w, shots)
        daily_report(p, db, main_w, shots, driver)
        p, asked, killed_total = kill_after_close(p, db, binary, display, wd, shots)
        median = closing_times(p, db)
        slow_totals = slow_closing(p, db, p.wait_window(mr.SALE_WINDOW), sim, shots) if driver.waits else ()
        ahead_printed = ahead(p, db, p.wait_window(mr.SALE_WINDOW), sim, shots) if driver.ahead else []
        mr.log_out(p, shots)
        mr.stored_consistently(db)
        journal = sim.finish()
        got = receipts(journal)
        # The receipt closed after the first kill, the sale, the one killed after its line 2
        # (where the class has it), the one closed before the last kill (printed once) and
        # the timed ones, the two of the slow device and those of the keys typed ahead.
        killed = len(mid[1]) if mid else 0
        assert len(got) == 1 + 1 + killed + 1 + ROUNDS + len(slow_totals) + len(ahead_printed), journal
        for receipt, (articles, ahead_total, cash) in zip(got[len(got) - len(ahead_printed):], ahead_printed):
            check_receipt(receipt, articles, ahead_total, cash)
        got = got[:len(got) - len(ahead_printed)]
        check_receipt(got[0], (KNOWN._replace(price=KNOWN.old), REPRICED._replace(price=REPRICED.old)),
                      first_total)
        check_receipt(got[1], (KNOWN, NEW, REPRICED), total)
        if mid:
            # The receipts printed for the sale killed at line 2 are its stored documents,
            # line for line, and together hold each of its three lines once.
            sold = []
            for receipt, stored_lines in zip(got[2:2 + killed], mid[1]):
                articles = [article_of(db, row[0]) for row in stored_lines]
                check_line_for_line(receipt, articles, stored_lines)
                sold += articles
            assert sorted(a.code for a in sold) == sorted(a.code for a in (KNOWN, NEW, REPRICED)), sold
        check_receipt(got[-1 - ROUNDS - len(slow_totals)], (KNOWN,), killed_total)
        for receipt, articles, slow_total in zip(got[len(got) - len(slow_totals):], ((KNOWN,), (NEW,)),
                                                 slow_totals):
            check_receipt(receipt, articles, slow_total)
        figure = f"timing: {name} End to next number, median of {ROUNDS}: {median:.0f} ms"
        print(figure)
        write_timing(shots_root, name, figure)
        print(f"driver road {name}: passed; asked at the kill after the close: "
              f"{'yes' if asked else 'no'}; daily report stored: {'yes' if driver.report else 'no'}")
    except Exception:
        # What the screen showed when the run went wrong, for whoever reads the failure.
        try:
            p.screenshot(os.path.join(shots, "failed.png"))
            names = p.xdo("search", "--onlyvisible", "--name", ".", "getwindowname", "%@").stdout
            print("windows at the failure:", names.splitlines())
            print("keyboard focus at the failure:", p.xdo("getwindowfocus", "getwindowname").stdout.strip())
        except Exception:
            pass
        raise
    finally:
        mr.tear_down(p, sim, display, db, wd)


if __name__ == "__main__":
    main()
