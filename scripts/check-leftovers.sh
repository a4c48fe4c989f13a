#!/usr/bin/env bash
# Fails when a process of the session given (the test suite's) still runs: a test that did not
# end what it started (an X server, the program). Those processes are listed and ended.
# Usage: scripts/check-leftovers.sh session-id
set -uo pipefail
session=${1:?usage: check-leftovers.sh session-id}
left() { ps -e -o pid=,sid=,etime=,args= | awk -v s="$session" '$2 == s'; }
# A server told to end by its starter may take a moment.
for _ in $(seq 1 50); do
    [ -z "$(left)" ] && exit 0
    sleep 0.1
done
echo "leftovers: processes of the test suite still run after it:" >&2
left | sed 's/^/    /' >&2
left | awk '{print $1}' | xargs -r kill 2>/dev/null
exit 1
