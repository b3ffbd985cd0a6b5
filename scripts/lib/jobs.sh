# Sourced by every script that builds: the number of compile jobs. `--jobs N`
# (the script hands its value in), else TAVOR_JOBS, else every core.
# Usage: set_jobs SCRIPT [VALUE-OF---jobs]; sets `jobs`, or ends the script with 2
# naming the value and where it came from. A count given is exported as TAVOR_JOBS:
# every build a script starts (a fuzzer's, the settings tool's) keeps within it too.
set_jobs() {
    local script=$1 value=${2-} from=--jobs
    if [ -z "$value" ]; then
        value=${TAVOR_JOBS:-}
        from=TAVOR_JOBS
    fi
    if [ -z "$value" ]; then
        jobs=$(nproc)
        return 0
    fi
    if ! [[ $value =~ ^[1-9][0-9]{0,3}$ ]]; then
        echo "$script: $from: \"$value\" is not a number of jobs (a whole number from 1; default every core)" >&2
        exit 2
    fi
    jobs=$value
    export TAVOR_JOBS=$jobs
}
