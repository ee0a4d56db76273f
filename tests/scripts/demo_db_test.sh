#!/usr/bin/env bash
# The demo database loaded the way scripts/demo loads it, in the worst setting for text: no
# terminal (output to a file), LANG=C and no client encoding in the environment. Serbian
# letters must read back unchanged, and every SQL file must name its own encoding.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

missing=0
while IFS= read -r f; do
  if ! grep -qx "set client_encoding to 'UTF8';" "$f"; then
    echo "no client encoding in $f"
    missing=1
  fi
done < <(find "$ROOT/db" "$ROOT/tests/support" -name '*.sql' | sort)
[ "$missing" = 0 ] || exit 1

if [ -z "${PGHOST:-}" ]; then
  echo "no database cluster (PGHOST)"
  exit 77
fi
DB=demo_enc_$$
WORK=$(mktemp -d)
trap 'psql -X -q -d postgres -c "drop database if exists $DB with (force)" >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT

if ! env -u PGCLIENTENCODING LANG=C LC_ALL=C bash -c \
  'source "$0/scripts/lib/common.sh"; load_demo_db "$1" "$2"' "$ROOT" "$DB" "$WORK/applied" \
  > "$WORK/load.log" 2>&1 < /dev/null; then
  cat "$WORK/load.log"
  exit 1
fi

status=0
check() {  # check <expected> <query>
  local got
  got=$(PGCLIENTENCODING=UTF8 psql -X -q -tA -d "$DB" -c "$2")
  if [ "$got" != "$1" ]; then
    echo "expected '$1', got '$got' from: $2"
    status=1
  fi
}
check "ČOKOLADA ĐAK 100G" "select rtrim(naziv) from public.artikli where sifra='000001'"
check "Šumadija promet d.o.o." "select rtrim(naziv) from public.partneri where sifra='00001'"
check "Petrović" "select rtrim(prezime) from public.korisnik where username='KASIR'"
check "Prodavnica Čukarica" "select rtrim(obj_naziv) from public.postavka"
check "1" "select count(*) from public.artikli where naziv like '%ČOKOLADA ĐAK 100G%'"
# A second run loads nothing new and fails nothing.
env -u PGCLIENTENCODING LANG=C bash -c 'source "$0/scripts/lib/common.sh"; load_demo_db "$1" "$2"' \
  "$ROOT" "$DB" "$WORK/applied" > "$WORK/again.log" 2>&1 < /dev/null || { cat "$WORK/again.log"; exit 1; }
check "1" "select count(*) from public.artikli where sifra='000001'"

# A simulator that came up on another port: the model rows and the register's own settings
# row naming that model follow it, as the demo's start of the simulators writes them; a
# register set to another model keeps its settings.
moved() {  # moved <classes> <port> <ip> <folder>
  bash -c 'source "$0/scripts/lib/common.sh"; source "$0/scripts/lib/devices.sh"; row_update "$@"' \
    "$ROOT" "$@" | PGCLIENTENCODING=UTF8 psql -X -q -v ON_ERROR_STOP=1 -d "$DB" >/dev/null
}
psql -X -q -d "$DB" -c "update public.postavka set pos_driver='FpHcpBest', pos_ip='127.0.0.1', pos_port=3535" >/dev/null
moved "FpHcpBest" 3536 127.0.0.1 ""
check "3536|127.0.0.1" "select pos_port||'|'||rtrim(pos_ip) from public.postavka"
check "3536" "select \"CommPort\" from public.moduli where tip='FP' and klasa='FpHcpBest'"
moved "FpGen200n" 3546 127.0.0.1 ""
check "3536|FpHcpBest" "select pos_port||'|'||rtrim(pos_driver) from public.postavka"
exit $status
