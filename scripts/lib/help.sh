# Sourced by every script first thing: -h or --help (before any -- or argument
# of the script's own) prints the script's head comment and ends with 0.
# Usage: source "$(dirname "${BASH_SOURCE[0]}")/lib/help.sh" "$0" "$@"
for help_arg in "${@:2}"; do
    case "$help_arg" in
        -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$1"; exit 0 ;;
        --) break ;;
    esac
done
unset help_arg
