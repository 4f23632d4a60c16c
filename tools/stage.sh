#!/bin/sh
# Runs one stage of make test with what it prints kept in LOGS/NAME.log,
# and says in one line how it went. A stage that fails shows what it
# printed, less the lines that only tell of progress (a build's
# percentages, make's changes of folder, ctest's starts and passes), so that
# the compiler's errors, the failing tests' output or the lint findings
# stand out; the log keeps all of it. Where the stage ran ctest, it ends
# with the command that reruns each failed test alone.
# Usage: stage.sh LOGS NAME COMMAND [ARGUMENT...]
set -u
logs=$1
name=$2
shift 2
mkdir -p "$logs"
log=$logs/$name.log
printf '%-11s ' "$name"
start=$(date +%s)
"$@" >"$log" 2>&1
status=$?
seconds=$(($(date +%s) - start))
# How many tests ran, where the stage ran ctest or Python's unittest.
tests=$(sed -n -e 's/^.* tests failed out of \([0-9]*\)$/\1/p' \
  -e 's/^Ran \([0-9]*\) tests\{0,1\} in .*/\1/p' "$log" | tail -n 1)
case $tests in
  "") ;;
  1) tests=", 1 test" ;;
  *) tests=", $tests tests" ;;
esac
if [ $status -eq 0 ]; then
  echo "ok$tests, $seconds s"
  exit 0
fi
echo "FAILED with exit code $status after $seconds s$tests:"
grep -Ev '^g?make\[[0-9]+\]: (Entering|Leaving) directory|^\[ *[0-9]+%\] |^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log"
echo "($log has all it printed)"
# Where the stage ran ctest: the command that reruns each failed test alone,
# from the list that ctest ends with ("  12 - NAME (Failed)").
test_dir=""
previous=""
for argument in "$@"; do
  [ "$previous" = --test-dir ] && test_dir=$argument
  previous=$argument
done
if [ -n "$test_dir" ]; then
  sed -n '/^The following tests FAILED:$/,$s/^[[:space:]]*[0-9]* - \(.*\) ([^()]*)$/\1/p' "$log" |
    while IFS= read -r test; do
      echo "rerun it alone: ctest --test-dir $test_dir --output-on-failure -R '^$test\$'"
    done
fi
exit $status
