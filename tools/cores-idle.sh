#!/usr/bin/env bash
# Succeeds when at least half the processor time went unused over the next second, judged from
# /proc/stat's counters (the load average lags by a minute, too slowly for a run that has just
# started beside other work).
#   bash tools/cores-idle.sh && echo quiet
set -euo pipefail
sample() { awk '/^cpu /{ idle = $5 + $6; total = 0; for (i = 2; i <= NF; i++) total += $i; print idle, total }' /proc/stat; }
read -r idle1 total1 < <(sample)
sleep 1
read -r idle2 total2 < <(sample)
(( (idle2 - idle1) * 2 >= total2 - total1 ))
