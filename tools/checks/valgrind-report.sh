#!/bin/sh
# Sums memcheck's findings over the given logs: memory errors (leaks are not
# counted as errors there), and definite-loss records whose stack passes
# through the package's own library.  Exits non-zero
# when either is above zero.
errors=0; leaks=0
for log in "$@"; do
  e=$(sed -n 's/.*ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' "$log" | tr -d , | tail -n 1)
  [ -n "$e" ] || { echo "no memcheck summary in $log"; exit 1; }
  # a definite-loss record whose stack passes through velloria.so
  l=$(awk '/definitely lost in loss record/ {rec=$0; ours=0; next}
           rec != "" && /velloria\.so/ {ours=1}
           rec != "" && /^==[0-9]+== $/ {if (ours) n++; rec=""}
           END {print n+0}' "$log")
  calls=$(grep -E '^(workload|[0-9]+ passed)' "$log" | tail -n 1)
  echo "$(basename "$log"): $calls; memcheck errors: $e; definite leaks from velloria: $l"
  errors=$((errors + e)); leaks=$((leaks + l))
done
echo "valgrind: $errors errors, $leaks definite leaks from our code"
[ "$errors" -eq 0 ] && [ "$leaks" -eq 0 ]
