#!/usr/bin/env bash
# Checks scripts/sources-alone.py and cmake/CompileAlone.cmake on a small project of their own, in a
# git repository made in a scratch folder: which sources each check compiles alone after which
# change, and that a source which compiles only inside its unit is named.
#   cmake/SourcesAloneTest.sh <engine source root> <scratch folder>
set -euo pipefail
root=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tree/cmake" "$work/tree/scripts" "$work/tree/src"
cd "$work/tree"
cp "$root/cmake/CompileAlone.cmake" "$root/cmake/CompileAlone.sh" cmake/
cp "$root/scripts/sources-alone.py" scripts/
printf 'packages=(\n  g++ cmake\n)\n' >scripts/setup.sh
cat >CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(probe CXX)
# Two sources a unit: first.cpp and second.cpp share one, third.cpp has one of its own.
add_library(probe STATIC src/first.cpp src/second.cpp src/third.cpp)
set_target_properties(probe PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 2)
# Not built by this build (as a preset that builds only some tests leaves the others): not checked.
add_library(unbuilt STATIC EXCLUDE_FROM_ALL src/unbuilt.cpp)
set_target_properties(unbuilt PROPERTIES UNITY_BUILD ON)
include(cmake/CompileAlone.cmake)
engine_add_alone_twins()
EOF
printf '#pragma once\ninline int Shared() { return 1; }\n' >src/shared.h
printf '#pragma once\ninline int Third() { return 3; }\n' >src/third.h
printf '#include "shared.h"\nint First() { return Shared(); }\n' >src/first.cpp
# Uses Shared() without its header: compiles in the unit after first.cpp, not alone.
printf 'int Second() { return Shared() + 1; }\n' >src/second.cpp
printf '#include "third.h"\nint Thirds() { return Third(); }\n' >src/third.cpp
printf 'int Unbuilt() { return Shared(); }\n' >src/unbuilt.cpp
printf 'build/\n*.log\n' >.gitignore
git init -q .
git config user.email probe@localhost
git config user.name probe
git add -A
git commit -qm probe

fail() {
  echo "sources-alone test: $*" >&2
  exit 1
}
# Runs the check; expects its exit status $1 and the text $2 in its output.
expect_check() {
  local status=0
  python3 scripts/sources-alone.py check build -j 2 >check.log 2>&1 || status=$?
  [ "$status" -eq "$1" ] || { cat check.log >&2; fail "exit status $status, expected $1"; }
  grep -qF -- "$2" check.log || { cat check.log >&2; fail "no '$2' in the output"; }
}

cmake -S . -B build -G Ninja >/dev/null
cmake --build build >/dev/null || fail "the unity build should compile"
# No record yet: every source, and the one that needs another file's header is named.
expect_check 1 "checking 3 of 3 sources alone (no earlier check is recorded)"
grep -qx "  src/second.cpp" check.log || { cat check.log >&2; fail "src/second.cpp is not named"; }
grep -qx "  src/first.cpp" check.log && fail "src/first.cpp compiles alone but is named"

printf '#include "shared.h"\nint Second() { return Shared() + 1; }\n' >src/second.cpp
git commit -qam "second.cpp includes what it uses"
cmake --build build >/dev/null
expect_check 0 "checking 3 of 3 sources alone"
python3 scripts/sources-alone.py record build >record.log
grep -q "^commit $(git rev-parse HEAD)$" cmake/SourcesAloneChecked.txt || fail "the record names another commit"
git add cmake/SourcesAloneChecked.txt
git commit -qm record

# Nothing changed since the record (but the record itself): nothing to compile.
expect_check 0 "checking 0 of 3 sources alone"
# Each build keeps the key of its own compiler: another build's key changing leaves this one's check
# as it was; this build's key changing checks every source.
grep -q "^toolchain build [0-9a-f]*$" cmake/SourcesAloneChecked.txt || fail "the record keeps no key for the build"
printf 'toolchain other 0000\n' >>cmake/SourcesAloneChecked.txt
expect_check 0 "checking 0 of 3 sources alone"
sed -i 's/^toolchain build .*/toolchain build 0000/' cmake/SourcesAloneChecked.txt
expect_check 0 "checking 3 of 3 sources alone (the compiler or a library's headers differ"
git checkout -q cmake/SourcesAloneChecked.txt
# A header only the second unit reads: that unit only.
printf '#pragma once\ninline int Third() { return 33; }\n' >src/third.h
cmake --build build >/dev/null
expect_check 0 "checking 1 of 3 sources alone"
git checkout -q src/third.h
# An uncommitted change that breaks a source alone is found.
printf 'int Second() { return Shared() + 2; }\n' >src/second.cpp
cmake --build build >/dev/null
expect_check 1 "checking 2 of 3 sources alone"
grep -qx "  src/second.cpp" check.log || fail "the broken src/second.cpp is not named"
# A checkout with changes is not recorded.
python3 scripts/sources-alone.py record build >record.log
grep -q "not recorded" record.log || fail "a checkout with changes was recorded"
git checkout -q src/second.cpp
# A build file changed: every source again.
echo "# a comment" >>CMakeLists.txt
cmake --build build >/dev/null
expect_check 0 "checking 3 of 3 sources alone (build files changed (CMakeLists.txt))"
echo "sources-alone test: passed"
