# The --postgres address of setup-postgres (and of the demo, which hands it on): user, host
# and port only; a password there would show in the process list. Checked whole before
# anything is built or asked.
# Usage: pg_address URL; prints "ADMIN<tab>HOST<tab>PORT", or "bad --postgres address: WHY"
# and fails.
pg_address() {
    local addr
    addr=$(URL="$1" python3 - <<'PY'
import os, re, sys, urllib.parse
def bad(why):
    print("bad --postgres address: " + why)
    sys.exit(1)
try:
    u = urllib.parse.urlsplit(os.environ["URL"])
    port = u.port
except ValueError as e:
    bad(str(e))
if u.scheme not in ("postgresql", "postgres") or not u.hostname:
    bad("not a postgresql://USER@HOST[:PORT] address")
if u.password is not None:
    bad("it carries a password: give it in PGPASSWORD instead")
if u.query or u.fragment:
    bad("it carries a query: nothing after the port is read (the prefix is --database-prefix)")
if u.path not in ("", "/"):
    bad("it names a database (%s): the set-up names its own" % u.path)
if not re.fullmatch(r"[A-Za-z0-9_:][A-Za-z0-9_.:-]*", u.hostname):
    bad("%s is no host name or address" % u.hostname)
if port is not None and not 1 <= port <= 65535:
    bad("the port is no number from 1 to 65535")
print("%s\t%s\t%d" % (urllib.parse.unquote(u.username or "postgres"), u.hostname, port or 5432))
PY
) || { echo "$addr"; return 1; }
    [[ ${addr%%$'\t'*} =~ ^[A-Za-z0-9_.@-]+$ ]] || { echo "bad login name in --postgres"; return 1; }
    echo "$addr"
}
