#!/usr/bin/env bash
# gpsum under valgrind's memcheck on a few inputs: no error, no leak.  Only
# on the software build: valgrind computes x87 instructions in 64-bit
# precision without exceptions.  An error stop ends the process with the
# input stream still allocated, as it should: only lost blocks count.
set -euo pipefail
gpsum=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for input in "3 5 2 4 8" "3 7 5 5 5" "2 140 -2 -1" "3 5 0 1 2" "4 6 2 4"; do
    printf '%s' "$input" >ievads.txt
    rm -f izvads.txt
    status=0
    valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
        "$gpsum" 2>valgrind.log || status=$?
    if [ "$status" -eq 99 ] || grep -q '==[0-9]*==' valgrind.log; then
        echo "memcheck found errors on '$input':"
        cat valgrind.log
        exit 1
    fi
done
echo "memcheck: clean"
