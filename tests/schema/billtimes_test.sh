#!/usr/bin/env bash
# scripts/check-schema data over a shop's SQLite databases: bill times not in the stored
# form are counted and shown with their rows, and make the check fail; sound books pass.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/billtimes-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FAULTS=0
fault() { FAULTS=$((FAULTS + 1)); echo "TEST FAULT: $*"; }

book() {
    sqlite3 -bail "$WORK/$1.sqlite" ".read $ROOT/schema/$2/sqlite.sql" || fault "schema $2 does not load"
}
# expect_run "what" EXIT_CODE FILE... : runs the check, keeps its output in OUT.
expect_run() {
    local what=$1 want=$2 rc; shift 2
    OUT=$(bash "$ROOT/scripts/check-schema" data "$@" 2>&1); rc=$?
    [ "$rc" -eq "$want" ] || fault "$what: exit $rc, expected $want; output: $OUT"
}
has() { grep -qF -- "$2" <<< "$OUT" || fault "$1: no '$2' in: $OUT"; }
hasnt() { ! grep -qF -- "$2" <<< "$OUT" || fault "$1: '$2' in: $OUT"; }

book shop accountbook
book till tavorpos
bills() {
    local db=$1; shift
    local b
    for b in "$@"; do
        sqlite3 -bail "$WORK/$db.sqlite" "INSERT INTO PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, returntag) VALUES ($b, 1, 1, 1);" \
            || fault "bill $b not inserted"
    done
}

# Sound times only: nothing to report, in either kind of database.
bills shop "'24050101001010010001', 1, '2024-05-01 10:15:00.000'" "'24050101001010010002', 1, '2024-12-31 23:59:59.999'"
sqlite3 "$WORK/shop.sqlite" "INSERT INTO TurnoverCash (InvoiceDate, incash, OperatorID) VALUES ('2024-05-01 08:00:00.000', 200, 1);"
bills till "'24050101001010010001', 1, '2024-05-01 10:15:00.000'"
expect_run "sound books" 0 "$WORK/shop.sqlite" "$WORK/till.sqlite"
hasnt "sound books" "FAIL"

# Times as an old program or a hand-made import may have left them.
bills shop "'24050101001010010003', 1, '2024/05/01 10:15:00'" "'24050101001010010004', 1, '2024-05-01'" \
    "'24050101001010010005', 1, '2024-05-01 10:15:00'" "'24050101001010010006', 1, '05/01/2024 10:15'" \
    "'24050101001010010007', 1, '2024-02-30 10:00:00.000'" "'24050101001010010008', 1, ''" \
    "'24050101001010010009', 1, '2024-05-01T10:15:00.000'"
sqlite3 "$WORK/shop.sqlite" "INSERT INTO TurnoverCash (InvoiceDate, incash, OperatorID) VALUES (' 2024-05-01 09:00:00.000', 50, 1);"
bills till "'24050101001010010002', 1, '2024-5-1 10:15:00.000'"
expect_run "times not in the stored form" 1 "$WORK/shop.sqlite" "$WORK/till.sqlite"
has "bills of the book" "FAIL: [$WORK/shop.sqlite] PosComputerBill.billtime: 7 row(s) not in the stored form"
# The first five by key, with the time as stored.
has "examples" "first by bilLevelCode: 24050101001010010003 '2024/05/01 10:15:00'; 24050101001010010004 '2024-05-01'; 24050101001010010005 '2024-05-01 10:15:00'; 24050101001010010006 '05/01/2024 10:15'; 24050101001010010007 '2024-02-30 10:00:00.000'"
hasnt "only five examples" "24050101001010010008 ''"
has "cash movements" "FAIL: [$WORK/shop.sqlite] TurnoverCash.InvoiceDate: 1 row(s) not in the stored form"
has "cash movement key" "first by rowid: 2 ' 2024-05-01 09:00:00.000'"
has "the register's database" "FAIL: [$WORK/till.sqlite] PosComputerBill.billtime: 1 row(s)"
has "summary" "data: "
hasnt "sound rows are not shown" "24050101001010010001"

# A file that is not there is a finding, and is not made.
expect_run "missing file" 1 "$WORK/none.sqlite"
has "missing file" "[$WORK/none.sqlite] no such file"
[ ! -e "$WORK/none.sqlite" ] || fault "the missing file was created"

[ "$FAULTS" -eq 0 ] && echo "bill times: all passed"
[ "$FAULTS" -eq 0 ]
