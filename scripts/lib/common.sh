# Shared by scripts/demo and scripts/test. Sourced, not run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Every SQL file is UTF-8. Without this psql speaks the database's own encoding (WIN1250)
# when its output is not a terminal, or SQL_ASCII under LANG=C, and Serbian letters load
# corrupted.
export PGCLIENTENCODING=UTF8

PACKAGES=(build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev libgl-dev libpq-dev postgresql postgresql-contrib
  libpcre2-dev libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libssl-dev poppler-utils clang-format
  xvfb xauth xdotool x11-xkb-utils openbox x11-utils imagemagick fonts-dejavu-core python3)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# install_deps: what of PACKAGES is not installed, installed (one dpkg query when nothing is).
install_deps() {
  local missing=() installed p
  installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
    awk '$2 == "install" && $3 == "ok" && $4 == "installed" { printf "%s ", $1 }' || true)"
  for p in "${PACKAGES[@]}"; do
    [[ $installed == *" $p "* ]] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# build <dir> <cmake args...>
build() {
  local dir=$1; shift
  build_targets "$dir" "" "$@"
}

# build_targets <dir> "<targets>" <cmake args...>: those targets only ("": all). VIDO_JOBS
# caps the parallel jobs (default: one per core). A folder configured before with the same
# arguments is not configured again: ninja reruns cmake itself when a CMakeLists.txt or a
# globbed folder changed.
build_targets() {
  local dir=$1 targets=$2; shift 2
  local stamp="$dir/.vido-configured" wanted
  wanted="$ROOT $*"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
    rm -f "$stamp"
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    printf '%s\n' "$wanted" > "$stamp"
  fi
  # shellcheck disable=SC2086 # the targets are words
  cmake --build "$dir" -j "${VIDO_JOBS:-$(nproc)}" ${targets:+--target $targets}
}

# build_progress <log>: reads a build's output, keeps all of it in the log and shows how far
# it is: steps done of all, the share, and the time left as the steps so far took. On a
# terminal one line is rewritten; elsewhere a line every 30 seconds. The build's own status
# reaches the caller through pipefail.
build_progress() {
  local log=$1 line n total start now spent left shown=0 last=0 eol
  start=$(date +%s)
  [ -t 1 ] && eol='\r' || eol='\n'
  : > "$log"
  while IFS= read -r line; do
    printf '%s\n' "$line" >> "$log"
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    n=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    now=$(date +%s)
    [ -t 1 ] || [ $((now - last)) -ge 30 ] || [ "$n" = "$total" ] || continue
    last=$now spent=$((now - start))
    left=$(( n > 0 ? spent * (total - n) / n : 0 ))
    printf "[demo] building: %d/%d steps (%d%%), about %d min %02d s left   $eol" \
      "$n" "$total" $((100 * n / total)) $((left / 60)) $((left % 60))
    shown=1
  done
  if [ "$shown" = 1 ] && [ -t 1 ]; then echo; fi
  return 0
}

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$d"
}

# The cluster runs as the postgres system user when we are root (initdb refuses root).
pg_run() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  local p
  local start=${1:-54320}
  for p in $(seq "$start" $((start + 500))); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/"$p") 2>/dev/null; then echo "$p"; return; fi
  done
  echo "no free port" >&2; return 1
}

# start_cluster <datadir> <socketdir> <port>: initialises on first use, then starts.
start_cluster() {
  local data=$1 sock=$2 port=$3 bin
  bin=$(pg_bindir)
  mkdir -p "$data" "$sock"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$data" "$sock"; fi
  chmod 700 "$data"
  if [ ! -f "$data/PG_VERSION" ]; then
    pg_run "$bin/initdb" -D "$data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
      -E UTF8 --no-locale >/dev/null
  fi
  cat > "$data/postgresql.auto.conf.tmp" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$sock'
max_connections = 200
CONF
  if [ "${VIDO_FAST_CLUSTER:-0}" = 1 ]; then
    printf "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n" >> "$data/postgresql.auto.conf.tmp"
  fi
  mv "$data/postgresql.auto.conf.tmp" "$data/postgresql.auto.conf"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$data/postgresql.auto.conf"; fi
  pg_run "$bin/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 start >/dev/null
}

stop_cluster() {
  local data=$1 bin
  bin=$(pg_bindir)
  pg_run "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

# create_vido_db <dbname>: the database with every file of db/schema loaded.
create_vido_db() {
  local db=$1 f
  psql -X -q -v ON_ERROR_STOP=1 -d postgres -v dbname="$db" -f "$ROOT/db/create_database.sql"
  for f in "$ROOT"/db/schema/*.sql; do
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" -f "$f"
  done
}

# create_master_templates <template>: one database per master-server layout of
# tests/support/master, named <template>_m0000, _m1500 and _m2000 (dropped first).
create_master_templates() {
  local base=$1 layout name
  for layout in 0.000 1.500 2.000; do
    name="${base}_m${layout/./}"
    psql -X -q -v ON_ERROR_STOP=1 -d postgres -v name="$name" <<'SQL'
drop database if exists :"name" with (force);
SQL
    if [ "$layout" = 0.000 ]; then
      create_vido_db "$name"
    else
      psql -X -q -v ON_ERROR_STOP=1 -d postgres -v dbname="$name" -f "$ROOT/db/create_database.sql"
    fi
    psql -X -q -v ON_ERROR_STOP=1 -d "$name" -f "$ROOT/tests/support/master/layout-$layout.sql"
  done
}

# start_test_cluster: a throwaway cluster in a temporary folder with the template database,
# stopped and removed when the calling script exits. Exports the libpq environment.
start_test_cluster() {
  TEST_TMP=$(mktemp -d /tmp/vido-test.XXXXXX)
  chmod 755 "$TEST_TMP"
  trap 'stop_cluster "$TEST_TMP/data"; rm -rf "$TEST_TMP"' EXIT
  local port
  port=$(free_port 55432)
  VIDO_FAST_CLUSTER=1 start_cluster "$TEST_TMP/data" "$TEST_TMP/sock" "$port"
  # No PGDATABASE: every test names its own database, and the program's connection text
  # leaves the name out when the variable is set.
  export PGHOST="$TEST_TMP/sock" PGPORT="$port" PGUSER=postgres
  export VIDO_TEMPLATE_DB=vido_template VIDO_REQUIRE_DB=1 VIDO_PG_TCP_HOST=127.0.0.1
  psql -X -q -d postgres -c "alter role postgres password 'postgres'" >/dev/null
  create_vido_db "$VIDO_TEMPLATE_DB"
  create_master_templates "$VIDO_TEMPLATE_DB"
}

# load_demo_db <dbname> <applied-list>: makes the demo database (owner velto) when it is
# missing, loads the schema files not named in the list yet and, after any, the demo data
# and the grants. The list file remembers what was loaded, so later runs add new files only.
load_demo_db() {
  local db=$1 applied=$2 f name new_schema=
  if ! psql -X -q -U postgres -d postgres -tAc "select 1 from pg_database where datname='$db'" | grep -q 1; then
    # The role may be left from an earlier demo database; any other failure stops the script.
    if ! psql -X -q -U postgres -d postgres -tAc "select 1 from pg_roles where rolname = 'velto'" | grep -q 1; then
      psql -X -q -v ON_ERROR_STOP=1 -U postgres -d postgres -c "create role velto login password 'kq3zmt'"
    fi
    psql -X -q -v ON_ERROR_STOP=1 -U postgres -d postgres -v dbname="$db" -f "$ROOT/db/create_database.sql"
    psql -X -q -v ON_ERROR_STOP=1 -U postgres -d postgres -v dbname="$db" <<'SQL'
alter database :"dbname" owner to velto;
SQL
    : > "$applied"
  fi
  touch "$applied"
  for f in "$ROOT"/db/schema/*.sql; do
    name=$(basename "$f")
    grep -qx "$name" "$applied" && continue
    psql -X -q -v ON_ERROR_STOP=1 -U postgres -d "$db" -f "$f"
    echo "$name" >> "$applied"
    new_schema=1
  done
  [ -n "$new_schema" ] || return 0
  for f in "$ROOT"/db/demo/*.sql; do
    psql -X -q -v ON_ERROR_STOP=1 -U postgres -d "$db" -f "$f"
  done
  psql -X -q -v ON_ERROR_STOP=1 -U postgres -d "$db" >/dev/null <<'SQL'
grant usage, create on schema root, funkcije to velto;
do $$ declare s text; begin
  for s in select nspname from pg_namespace where nspname in ('public','root','funkcije') or nspname like 'posl%' loop
    execute format('grant usage on schema %I to velto', s);
    execute format('grant all on all tables in schema %I to velto', s);
    execute format('grant all on all sequences in schema %I to velto', s);
    execute format('grant execute on all functions in schema %I to velto', s);
  end loop;
end $$;
SQL
}
