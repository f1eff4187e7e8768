#!/usr/bin/env bash
# Stands in for a GoogleTest program: lists its cases and runs a filter, each case ending as its
# table says, with the summary lines GoogleTest prints.
set -u
cases=(
  "AllSkipped.First skip" "AllSkipped.Second skip"
  "SkipAndFail.Skips skip" "SkipAndFail.Fails fail"
  "SkipAndPass.Skips skip" "SkipAndPass.Passes pass"
  "OneSkipped.Only skip"
  "Twelve.C01 pass" "Twelve.C02 pass" "Twelve.C03 pass" "Twelve.C04 pass" "Twelve.C05 pass"
  "Twelve.C06 pass" "Twelve.C07 pass" "Twelve.C08 pass" "Twelve.C09 pass" "Twelve.C10 pass"
  "Twelve.C11 skip" "Twelve.C12 skip"
  "WithDisabled.DISABLED_Off fail" "WithDisabled.On skip"
  "DISABLED_Whole.Case fail"
  "Values/Param.Case/0 pass" "Values/Param.Case/1 pass"
)
if [ "${1:-}" = --gtest_list_tests ]; then
  suite=""
  for entry in "${cases[@]}"; do
    name=${entry% *}
    if [ "${name%%.*}" != "$suite" ]; then
      suite=${name%%.*}
      if [ "$suite" = Values/Param ]; then echo "$suite.  # TypeParam = int"; else echo "$suite."; fi
    fi
    if [ "$suite" = Values/Param ]; then echo "  ${name#*.}  # GetParam() = 0"; else echo "  ${name#*.}"; fi
  done
  exit 0
fi
filter=${1#--gtest_filter=}
count() { if [ "$1" = 1 ]; then echo "1 test"; else echo "$1 tests"; fi; }
passed=0 skipped=0 failed=0
for entry in "${cases[@]}"; do
  name=${entry% *} outcome=${entry##* }
  case "$name" in
    $filter) ;;
    *) continue ;;
  esac
  case "$name" in DISABLED_*|*.DISABLED_*) continue ;; esac
  echo "[ RUN      ] $name"
  case $outcome in
    pass) passed=$((passed + 1)); echo "[       OK ] $name (0 ms)" ;;
    skip) skipped=$((skipped + 1)); echo "[  SKIPPED ] $name (0 ms)" ;;
    fail) failed=$((failed + 1)); echo "[  FAILED  ] $name (0 ms)" ;;
  esac
done
echo "[  PASSED  ] $(count $passed)."
if [ $skipped != 0 ]; then echo "[  SKIPPED ] $(count $skipped), listed below:"; fi
if [ $failed != 0 ]; then echo "[  FAILED  ] $(count $failed), listed below:"; exit 1; fi
exit 0
