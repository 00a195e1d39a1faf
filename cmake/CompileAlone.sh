#!/bin/sh
# Compiler launcher of the twins that compile each source alone (cmake/CompileAlone.cmake): runs the
# compile it is given (ccache and the compiler) for syntax only,
# then leaves an empty object, so that the build checks the source again only when it or a header it
# reads changes. A precompiled header (output *.gch from g++, *.pch from clang) is compiled as it is.
out=
previous=
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then
    out=$argument
  fi
  previous=$argument
done
case "$out" in
  *.gch | *.pch) exec "$@" ;;
esac
"$@" -fsyntax-only && : >"$out"
