# The demo's fiscal device simulators: one vido_fpsim per family, started in the background,
# living as long as the demo's vido, with the settings rows (moduli) and the serial port map
# pointed at them. Sourced by scripts/demo and scripts/demo-stop after common.sh.

# family, the serial port number a terminal family gets or the first TCP port a network
# family tries ("-": none), the classes of the moduli rows it serves.
DEMO_DEVICES=(
  "Galeb      1    FpGaleb,FpGen200"
  "GpGaleb    2    GpGaleb,GpGaleb550,Fp600"
  "Dp25       3    FpDp25"
  "Hcp        4    FpHcp,FpHcpP2DS,FpHcpSecunda"
  "PosNet     5    FpPosNet"
  "GpGaleb350 6    GpGaleb350"
  "ComTrade   -    FpComTrade"
  "Colibri    -    FpColibri"
  "Link       -    FpLink"
  "HcpBest    3535 FpHcpBest"
  "Gen200n    3545 FpGen200n"
)

# row_update <classes> <port> <ip> <folder>: the statements that point the model rows of
# those classes, and the register's own settings row when it names one of them, at the
# device there; an empty value leaves its column alone.
row_update() {
  local classes=$1 port=${2:-null} ip folder list
  ip=$(sql_text "$3") folder=$(sql_text "$4") list=$(sql_text "$classes")
  printf "update public.moduli set\n"
  printf '  "CommPort" = coalesce(%s, "CommPort"),\n' "$port"
  printf '  "CommIp" = coalesce(%s, "CommIp"),\n' "$ip"
  printf '  "CommFile" = coalesce(%s, "CommFile")\n' "$folder"
  printf "where tip = 'FP' and klasa = any(string_to_array(%s, ','));\n" "$list"
  printf "update public.postavka set\n"
  printf '  pos_port = coalesce(%s, pos_port),\n' "$port"
  printf '  pos_ip = coalesce(%s, pos_ip),\n' "$ip"
  printf '  pos_file = coalesce(%s, pos_file)\n' "$folder"
  printf "where trim(pos_driver) = any(string_to_array(%s, ','));\n" "$list"
}

# sql_text <text>: a quoted literal, null for an empty text.
sql_text() {
  if [ -z "$1" ]; then echo null; else printf "'%s'" "${1//\'/\'\'}"; fi
}

# start_devices <vido_fpsim> <folder> <db> <registry file>: starts every simulator side by
# side; their folders, journals, logs, article memories and process ids go under <folder>.
# A journal (<family>.journal) and a log keep every run's lines, each run's journal after a
# line "==== <family> <date> <time>" of its own, written as the device prints.
# Each keeps its article memory in <family>.articles, so a restart finds the articles the
# program programmed into it, as the mirror fp_artikli says, and its fiscal state in
# <family>.state: a receipt left open with its lines and payments, the day's totals and its
# receipt and Z counters, written at every change before the device answers, so a demo that
# crashed finds its devices holding what a real one holds and its day report agrees with the
# database. They stop when DEVICES_HOLD, a pipe's writing end that this shell (and the vido
# it starts) holds, closes.
start_devices() {
  local sim=$1 dir=$2 db=$3 registry=$4 i row family port classes args endpoint out
  local maps=() families=() ports=() outs=() pids=() sql=
  stop_devices "$dir"
  mkdir -p "$dir"
  rm -f "$dir/hold"
  mkfifo "$dir/hold"
  exec {DEVICES_HOLD}<>"$dir/hold"
  for row in "${DEMO_DEVICES[@]}"; do
    read -r family port classes <<<"$row"
    args=(--family "$family" --articles "$dir/$family.articles" --state "$dir/$family.state")
    case $family in
      ComTrade|Colibri|Link) args+=(--folder "$dir/$family") ;;
      HcpBest|Gen200n) port=$(free_port "$port"); args+=(--port "$port") ;;
    esac
    exec {out}< <(exec "$sim" "${args[@]}" "$dir/$family.journal" <"$dir/hold" \
      2>>"$dir/$family.log" {DEVICES_HOLD}>&-)
    families+=("$family") ports+=("$port") outs+=("$out") pids+=("$!")
  done
  for i in "${!families[@]}"; do
    family=${families[$i]} port=${ports[$i]}
    read -r _ _ classes <<<"${DEMO_DEVICES[$i]}"
    endpoint=
    read -r -t 20 -u "${outs[$i]}" endpoint || true
    out=${outs[$i]}
    exec {out}<&-
    if [ -z "$endpoint" ]; then
      echo "[demo] the $family simulator did not start (log: $dir/$family.log)" >&2
      return 1
    fi
    echo "${pids[$i]}" > "$dir/$family.pid"
    case $family in
      ComTrade|Colibri|Link) sql+=$(row_update "$classes" "" "" "$endpoint") ;;
      HcpBest|Gen200n) sql+=$(row_update "$classes" "$port" "127.0.0.1" "") ;;
      *) sql+=$(row_update "$classes" "$port" "" ""); maps+=("$port=$endpoint") ;;
    esac
    echo "[demo] $family simulator: $endpoint"
  done
  psql -X -q -v ON_ERROR_STOP=1 -U postgres -d "$db" >/dev/null <<<"$sql"
  python3 "$ROOT/scripts/lib/comports.py" "$registry" "${maps[@]}"
}

# stop_devices <folder>: ends the simulators still running from there; each writes the rest
# of its journal and its article memory when its input closes, one that does not end within
# 5 s is killed (its fiscal state is in its file already).
stop_devices() {
  local dir=$1 f pid alive pids=()
  if [ -n "${DEVICES_HOLD:-}" ]; then
    exec {DEVICES_HOLD}>&-
    DEVICES_HOLD=
  fi
  for f in "$dir"/*.pid; do
    [ -f "$f" ] || continue
    pids+=("$(cat "$f")")
    rm -f "$f"
  done
  for _ in $(seq 50); do
    alive=
    for pid in "${pids[@]}"; do is_device "$pid" && alive=1; done
    [ -n "$alive" ] || return 0
    sleep 0.1
  done
  for pid in "${pids[@]}"; do is_device "$pid" && kill "$pid" 2>/dev/null; done
  return 0
}

# is_device <pid>: the process runs and is one of the simulators (no program started).
is_device() {
  local program=
  read -r -d '' program 2>/dev/null < "/proc/$1/cmdline" || true
  [[ $program == */vido_fpsim ]]
}
