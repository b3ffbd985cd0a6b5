#!/usr/bin/env bash
# scripts/check-schema data given files it cannot check: a file without a bill table, a bill
# table that is a view, a file whose name reads as an option. Each is a finding (never
# "0 failed" with nothing checked); a bill code is shown with its control characters escaped.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/checkdata-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAULTS=0
fault() { FAULTS=$((FAULTS + 1)); echo "TEST FAULT: $*"; }

sqlite3 -bail shop.sqlite ".read $ROOT/schema/accountbook/sqlite.sql" || fault "the schema does not load"
cp shop.sqlite ./-cmd
sqlite3 other.sqlite "CREATE TABLE Notes (Body TEXT);"
sqlite3 view.sqlite "CREATE TABLE Bills (billtime TEXT); CREATE VIEW PosComputerBill AS SELECT * FROM Bills;"
sqlite3 -bail shop.sqlite "INSERT INTO PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, returntag) VALUES (char(27) || '[2J2405' || char(10) || '01', 1, '2024/05/01', 1, 1, 1);"

# FILE, exit code, a line the output must hold.
cases=(
    "other.sqlite|1|FAIL: no file holds a bill table"
    "view.sqlite|1|FAIL: [view.sqlite] PosComputerBill is a view, not a bill table: not checked"
    "-cmd|0|passed, 0 failed"
    "shop.sqlite|1|first by bilLevelCode: \\x1b[2J2405\\n01 '2024/05/01'"
)
for c in "${cases[@]}"; do
    IFS='|' read -r file want line <<< "$c"
    out=$(bash "$ROOT/scripts/check-schema" data "$file" 2>&1); rc=$?
    [ "$rc" -eq "$want" ] || fault "$file: exit $rc, expected $want; output: $out"
    grep -qF -- "$line" <<< "$out" || fault "$file: no '$line' in: $out"
    ! grep -q $'\x1b' <<< "$out" || fault "$file: a control character reached the output: $out"
    ! grep -qF "data: 0 passed, 0 failed" <<< "$out" || fault "$file: nothing checked, and nothing said: $out"
done
[ -f ./-cmd ] && [ ! -e ./-cmd.sqlite ] || fault "-cmd was not read as a file"

[ "$FAULTS" -eq 0 ] && echo "check-schema data: all passed"
[ "$FAULTS" -eq 0 ]
