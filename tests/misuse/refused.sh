#!/bin/sh
# Runs a compiler command that must fail, and whose diagnostics must hold
# the text given first (compared as a fixed string).
text=$1
shift
if out=$("$@" 2>&1); then
    echo "compiled, but must not"
    exit 1
fi
case $out in
*"$text"*) exit 0 ;;
esac
printf '%s\n' "$out"
echo "the diagnostics do not say: $text"
exit 1
