# Sourced by the start and test scripts: runs one named step and prints how long it took, so a
# long run shows where its time goes.
# Usage: step "name" command [args...]
step() {
    local name="$1"
    shift
    local began=$SECONDS
    echo "==> $name ..."
    if "$@"; then
        echo "==> $name: done in $((SECONDS - began)) s (total $((SECONDS - STEPS_BEGAN)) s)"
    else
        local status=$?
        echo "==> $name: FAILED after $((SECONDS - began)) s (status $status)"
        return "$status"
    fi
}
STEPS_BEGAN=$SECONDS
