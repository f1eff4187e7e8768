#!/usr/bin/env bash
# Registers the stand-in program's cases as the build does, grouped by suite and one by one, runs
# them with CTest and compares each test's outcome with the table: a suite is skipped only when
# every case it ran was skipped, and a failed case is never hidden by a skipped one.
# Usage: check_grouping.sh SUITE_SCRIPT WORK_DIR
set -euo pipefail
script=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
status=0

run() { # run MODE PER_CASE EXPECTED...: each EXPECTED is "name=outcome"
  local mode=$1 per_case=$2
  shift 2
  mkdir -p "$work/$mode"
  cmake -DPROGRAM="$here/fake_gtest.sh" -DWORKING_DIRECTORY="$work/$mode" -DOUTPUT="$work/$mode/tests.cmake" \
    -DLABELS=first,second -DRESOURCE_LOCK=devices -DPER_CASE="$per_case" -P "$script"
  echo "include(tests.cmake)" >"$work/$mode/CTestTestfile.cmake"
  (cd "$work/$mode" && ctest --no-tests=error >ctest.log 2>&1) || true
  for want in "$@"; do
    local name=${want%=*} outcome=${want##*=} line got
    # The outcome after the name's dot leader (a suite's name may hold "Skipped" itself).
    line=$(grep -F -- " $name ." "$work/$mode/ctest.log" | sed -E 's/^.* [.]+ *//' || true)
    case "$line" in
      *"Not Run (Disabled)"*) got=disabled ;;
      *Skipped*) got=skipped ;;
      *Failed*) got=failed ;;
      *Passed*) got=passed ;;
      *) got=missing ;;
    esac
    if [ "$got" != "$outcome" ]; then
      echo "$mode: $name is $got, expected $outcome"
      status=1
    fi
  done
  local count
  count=$(grep -c "Test *#" "$work/$mode/ctest.log" || true)
  if [ "$count" != "$#" ]; then
    echo "$mode: $count tests registered, expected $#"
    status=1
  fi
}

run suites OFF \
  fake_gtest:AllSkipped=skipped fake_gtest:SkipAndFail=failed fake_gtest:SkipAndPass=passed \
  fake_gtest:OneSkipped=skipped fake_gtest:Twelve=passed fake_gtest:WithDisabled=skipped \
  fake_gtest:DISABLED_Whole=disabled fake_gtest:Values/Param=passed
run cases ON \
  AllSkipped.First=skipped AllSkipped.Second=skipped SkipAndFail.Skips=skipped SkipAndFail.Fails=failed \
  SkipAndPass.Skips=skipped SkipAndPass.Passes=passed OneSkipped.Only=skipped \
  Twelve.C01=passed Twelve.C02=passed Twelve.C03=passed Twelve.C04=passed Twelve.C05=passed \
  Twelve.C06=passed Twelve.C07=passed Twelve.C08=passed Twelve.C09=passed Twelve.C10=passed \
  Twelve.C11=skipped Twelve.C12=skipped WithDisabled.DISABLED_Off=disabled WithDisabled.On=skipped \
  DISABLED_Whole.Case=disabled Values/Param.Case/0=passed Values/Param.Case/1=passed

# The properties the program was registered with reach every test.
for mode in suites cases; do
  if ! (cd "$work/$mode" && ctest -N -L second | grep -q "Total Tests: $(grep -c '^add_test' tests.cmake)"); then
    echo "$mode: not every test has the labels"
    status=1
  fi
  if [ "$(grep -c 'RESOURCE_LOCK \[==\[devices\]==\]' "$work/$mode/tests.cmake")" != "$(grep -c '^add_test' "$work/$mode/tests.cmake")" ]; then
    echo "$mode: not every test has the lock"
    status=1
  fi
done
if [ "$status" = 0 ]; then echo "the grouped and the single cases end as their table says"; fi
exit "$status"
