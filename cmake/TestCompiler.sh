#!/bin/sh
# Compiler launcher of the test and benchmark programs' sources when they compile with clang and the
# engine with g++ (cmake/TestSources.cmake):
#   TestCompiler.sh CLANG ENGINE_COMPILER [LAUNCHER...] ENGINE_COMPILER ARGUMENTS...
# runs the compile with CLANG in place of the engine's compiler. The build's options are g++'s: clang
# is told to pass over the warning options it does not know, and to use sized deallocation as g++ does.
clang=$1
engine=$2
shift 2
swapped=
for argument in "$@"; do
  shift
  if [ -z "$swapped" ] && [ "$argument" = "$engine" ]; then
    set -- "$@" "$clang"
    swapped=yes
  else
    set -- "$@" "$argument"
  fi
done
exec "$@" -Wno-unknown-warning-option -fsized-deallocation
