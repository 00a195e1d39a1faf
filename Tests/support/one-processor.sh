#!/bin/sh
# Runs the command pinned to the first processor this process may use: waits that look for work or
# a count on several processors take the one-processor path.
first=$(awk '/^Cpus_allowed_list:/ { split($2, a, /[,-]/); print a[1] }' /proc/self/status)
exec taskset -c "${first:-0}" "$@"
