# Sourced by the benchmarks that time a tovinator command against a peer: whole processes, the two
# in turns (A B A B ...) so both see the same machine, and the pair-by-pair ratios, so a drift of
# the machine's speed during the run cancels out.

# Prints "wall cpu" seconds of one run of the command.
timed() {
    local TIMEFORMAT='%R %U %S' t
    t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare_pair RUNS NAME_A NAME_B: runs the arrays `a` and `b` (the two commands) RUNS times in
# turns and prints their median wall and CPU seconds and the median of the ratios A/B.
compare_pair() {
    local runs=$1 nameA=$2 nameB=$3 i
    local times
    times=$(mktemp -d)
    for ((i = 0; i < runs; ++i)); do
        timed "${a[@]}" >>"$times/a"
        timed "${b[@]}" >>"$times/b"
    done
    printf '%-12s %10s %10s\n' "" "wall s" "cpu s"
    printf '%-12s %10s %10s\n' "$nameA" "$(cut -d' ' -f1 "$times/a" | median)" "$(cut -d' ' -f2 "$times/a" | median)"
    printf '%-12s %10s %10s\n' "$nameB" "$(cut -d' ' -f1 "$times/b" | median)" "$(cut -d' ' -f2 "$times/b" | median)"
    paste -d' ' "$times/a" "$times/b" | awk '{ print $1 / $3, $2 / $4 }' >"$times/r"
    printf '%-12s %10s %10s\n' "A/B, pairs" "$(cut -d' ' -f1 "$times/r" | median)" "$(cut -d' ' -f2 "$times/r" | median)"
    rm -rf "$times"
}
