# Sourced by the benchmarks: a throwaway installed tree in $work over a demo database of
# campus A with $1 students, reached over ODBC, with KP_DRIVE_C inside it.
kp_bench_demo_tree() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$build/tools/demo-db/demo-db" --students "$1" "$work/server.db" >/dev/null
  mkdir -p "$work/EXEFILE" "$work/C"
  printf 'DRIVER=SQLite3;Database=%s\r\n' "$work/server.db" >"$work/EXEFILE/connect.TXT"
  export KP_DRIVE_C="$work/C"
}
