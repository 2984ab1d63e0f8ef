#!/bin/sh
# A PostgreSQL server of the test's own: test_postgres_server.sh start|stop FOLDER PORT.
# The cluster lives in FOLDER and listens only on a Unix socket there. PostgreSQL refuses to run
# as root, and CI runs as root: then the folder is handed to nobody and the server runs as that.
set -eu
action=$1 folder=$2 port=$3
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
    else
        "$@"
    fi
}
case $action in
start)
    if [ ! -f "$folder/cluster/PG_VERSION" ]; then
        [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$folder"
        as_owner "$bin/initdb" -D "$folder/cluster" -U varnholt -A trust --no-sync >"$folder/initdb.log" 2>&1
    fi
    as_owner "$bin/pg_ctl" -D "$folder/cluster" -l "$folder/server.log" -w -t 60 \
        -o "-k $folder -p $port -c listen_addresses= -c fsync=off" start >/dev/null
    ;;
stop)
    as_owner "$bin/pg_ctl" -D "$folder/cluster" -m fast -w -t 60 stop >/dev/null
    ;;
esac
