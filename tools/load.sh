#!/usr/bin/env bash
# Runs a command on a busy machine: starts N busy loops (default: twice the cores; set
# QUILLMERE_LOAD_LOOPS to change it), runs the command, then ends the loops by their process ids,
# also when the command fails or the script is interrupted. Exits with the command's status.
#   bash tools/load.sh bash tools/test-all.sh
#   QUILLMERE_LOAD_LOOPS=4 bash tools/load.sh node tests/browser/run.mjs pdfPage
set -uo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: tools/load.sh COMMAND [ARGUMENT...]" >&2
  exit 2
fi
cores=$(nproc)
loops="${QUILLMERE_LOAD_LOOPS:-$((2 * cores))}"
if ! [[ $loops =~ ^[0-9]+$ ]]; then
  echo "tools/load.sh: QUILLMERE_LOAD_LOOPS must be a whole number, not \"$loops\"" >&2
  exit 2
fi

pids=()
command_pid=
stop_loops() {
  if ((${#pids[@]} > 0)); then
    kill "${pids[@]}" 2>/dev/null
    wait "${pids[@]}" 2>/dev/null
    pids=()
  fi
}
# On an interrupt the command is ended too, by its id; the loops end in every case.
stop_all() {
  [[ -n $command_pid ]] && kill -TERM "$command_pid" 2>/dev/null
  stop_loops
}
trap stop_loops EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

for ((i = 0; i < loops; i++)); do
  # A busy loop in a shell of its own, so that its id is the process that spins.
  bash -c 'while :; do :; done' &
  pids+=("$!")
done
echo "load: $loops busy loops on $cores cores (load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2

started=$SECONDS
# The command runs in the background and is waited for, so that a signal is handled at once
# rather than when the command ends.
"$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
echo "load: the command ended with status $status after $((SECONDS - started)) s (load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2
exit "$status"
