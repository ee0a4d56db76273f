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

# point_rows <db> <classes> <port> <ip> <folder>: the rows of those classes reach the device
# there; an empty value leaves its column alone.
point_rows() {
  psql -X -q -v ON_ERROR_STOP=1 -U postgres -d "$1" -v classes="$2" -v port="$3" -v ip="$4" \
    -v folder="$5" >/dev/null <<'SQL'
update public.moduli set
  "CommPort" = coalesce(nullif(:'port', '')::numeric, "CommPort"),
  "CommIp" = coalesce(nullif(:'ip', ''), "CommIp"),
  "CommFile" = coalesce(nullif(:'folder', ''), "CommFile")
where tip = 'FP' and klasa = any(string_to_array(:'classes', ','));
SQL
}

# start_devices <vido_fpsim> <folder> <db> <registry file>: starts every simulator; their
# folders, journals, logs and process ids go under <folder>. They stop when DEVICES_HOLD, a
# pipe's writing end that this shell (and the vido it starts) holds, closes.
start_devices() {
  local sim=$1 dir=$2 db=$3 registry=$4 row family port classes args endpoint out pid
  local maps=()
  stop_devices "$dir"
  mkdir -p "$dir"
  rm -f "$dir/hold"
  mkfifo "$dir/hold"
  exec {DEVICES_HOLD}<>"$dir/hold"
  for row in "${DEMO_DEVICES[@]}"; do
    read -r family port classes <<<"$row"
    args=(--family "$family")
    case $family in
      ComTrade|Colibri|Link) args+=(--folder "$dir/$family") ;;
      HcpBest|Gen200n) port=$(free_port "$port"); args+=(--port "$port") ;;
    esac
    exec {out}< <(exec "$sim" "${args[@]}" "$dir/$family.journal" <"$dir/hold" \
      2>"$dir/$family.log" {DEVICES_HOLD}>&-)
    pid=$!
    endpoint=
    read -r -t 20 -u "$out" endpoint || true
    exec {out}<&-
    if [ -z "$endpoint" ]; then
      echo "[demo] the $family simulator did not start (log: $dir/$family.log)" >&2
      return 1
    fi
    echo "$pid" > "$dir/$family.pid"
    case $family in
      ComTrade|Colibri|Link) point_rows "$db" "$classes" "" "" "$endpoint" ;;
      HcpBest|Gen200n) point_rows "$db" "$classes" "$port" "127.0.0.1" "" ;;
      *) point_rows "$db" "$classes" "$port" "" ""; maps+=("$port=$endpoint") ;;
    esac
    echo "[demo] $family simulator: $endpoint"
  done
  python3 "$ROOT/scripts/lib/comports.py" "$registry" "${maps[@]}"
}

# stop_devices <folder>: ends the simulators still running from there; each writes the
# journal of what it printed when its input closes, one that does not within 5 s is killed.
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
