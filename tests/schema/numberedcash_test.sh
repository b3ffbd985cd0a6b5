#!/usr/bin/env bash
# scripts/check-schema data over a book made before the cash upload's key: numbered cash
# movements sharing an id are counted and named; unnumbered ones (id 0) are no finding.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/numberedcash-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FAULTS=0
fault() { FAULTS=$((FAULTS + 1)); echo "TEST FAULT: $*"; }
run() { OUT=$(bash "$ROOT/scripts/check-schema" data "$WORK/book.sqlite" 2>&1); RC=$?; }

sqlite3 -bail "$WORK/book.sqlite" ".read $ROOT/schema/accountbook/sqlite.sql" "DROP INDEX TurnoverCash_Numbered;" \
    || fault "the older book cannot be made"
cash() {
    sqlite3 -bail "$WORK/book.sqlite" "INSERT INTO TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) VALUES ($1, '2024-05-01 08:00:0$2.000', 12.3456, 1, '张丽');" \
        || fault "cash $1 not inserted"
}

cash 0 1; cash 0 2; cash 3 1; cash 4 1
run
[ "$RC" -eq 0 ] || fault "distinct numbers and id 0 twice: exit $RC: $OUT"

cash 4 2; cash 9 1; cash 9 2; cash 9 3
run
[ "$RC" -eq 1 ] || fault "shared numbers: exit $RC, expected 1: $OUT"
grep -qF "FAIL: [$WORK/book.sqlite] TurnoverCash: 2 numbered id(s) held by more than one cash movement" <<< "$OUT" \
    || fault "no count of the shared numbers in: $OUT"
grep -qF "first: id 4 (2 rows); id 9 (3 rows)" <<< "$OUT" || fault "the shared numbers are not named in: $OUT"
! grep -qF "id 0 " <<< "$OUT" || fault "unnumbered movements reported: $OUT"

[ "$FAULTS" -eq 0 ] && echo "numbered cash: all passed"
[ "$FAULTS" -eq 0 ]
