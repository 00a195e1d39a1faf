#!/usr/bin/env python3
"""Checks that every source built in unity units also compiles alone, as a plain build compiles it.

A unity unit hides a source that uses a name only another file of its unit declares. Each target
built in units has a twin that compiles each of its sources alone, for syntax only
(cmake/CompileAlone.cmake). Checking every source that way costs more than the unity build itself,
so this script checks only what may have changed since the last check that passed:

  scripts/sources-alone.py check BUILD_DIR [--every] [-j N]
      After BUILD_DIR's unity build: compiles alone every source of each unit whose inputs (its
      sources and every header the compiler read for it, as the build recorded them) differ from
      the commit the record names, and each source when there is no usable record, when a build
      file changed (flags may differ), when the compiler or a library's headers changed, or with
      --every. Exits 1 when a source does not compile alone.
  scripts/sources-alone.py record BUILD_DIR...
      After every build's check passed in a checkout without changes: records that commit in
      cmake/SourcesAloneChecked.txt (commit it), so that later checks start from it.

A source unchanged since the record, whose headers are unchanged too, compiled alone then and does
now: the record names a commit whose whole tree was checked that way, unit by unit.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RECORD_NAME = "cmake/SourcesAloneChecked.txt"
# A change to one of these can change any compile's flags or the units' make-up.
BUILD_FILES = re.compile(r"^(CMakeLists\.txt|CMakePresets\.json|cmake/.*)$")
TWIN_OBJECT = re.compile(r"^CMakeFiles/(.+)_alone\.dir/(.+)\.o$")
UNIT_OBJECT = re.compile(r"^CMakeFiles/(.+)\.dir/Unity/unity_\d+_cxx\.cxx\.o$")
UNIT_MEMBER = re.compile(r'^#include "(.+)"$', re.M)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, errors="replace", **kwargs)


def git(*args):
    return run(["git", "-C", REPO, *args])


def compiler_of(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_CXX_COMPILER:"):
                return line.split("=", 1)[1].strip()
    return "c++"


def toolchain_key(build):
    """The compiler's version and the versions of the packages whose headers the build reads."""
    parts = [run([compiler_of(build), "--version"]).stdout.splitlines()[0]]
    with open(os.path.join(REPO, "scripts", "setup.sh")) as setup:
        listed = re.search(r"^packages=\((.*?)^\)", setup.read(), re.S | re.M)
    packages = sorted(set(listed.group(1).split())) if listed else []
    versions = run(["dpkg-query", "-W", "-f", "${Package} ${Version}\n", *packages])
    parts.append(versions.stdout)
    return hashlib.sha1("\n".join(parts).encode()).hexdigest()


def read_record():
    """{"commit": ..., "toolchains": {build name: key}, "generated": {(build name, path in it): sha1}}."""
    record = {"generated": {}, "toolchains": {}}
    try:
        with open(os.path.join(REPO, RECORD_NAME)) as f:
            for line in f:
                if not line.strip() or line.startswith("#"):
                    continue
                words = line.split()
                if words[0] == "generated" and len(words) == 4:
                    record["generated"][(words[1], words[2])] = words[3]
                elif words[0] == "toolchain" and len(words) == 3:
                    record["toolchains"][words[1]] = words[2]
                elif len(words) == 2:
                    record[words[0]] = words[1]
    except FileNotFoundError:
        pass
    return record


def file_sha1(path):
    try:
        with open(path, "rb") as f:
            return hashlib.sha1(f.read()).hexdigest()
    except OSError:
        return "missing"


def changed_since(commit):
    """Files that differ between the commit and the checkout (deleted and untracked ones too)."""
    changed = set(git("diff", "--name-only", "--no-renames", commit).stdout.split("\n"))
    changed |= set(git("ls-files", "--others", "--exclude-standard").stdout.split("\n"))
    changed.discard("")
    changed.discard(RECORD_NAME)
    return changed


def why_every_source(build, every, record):
    """Why every source is checked, or None when only the changed units are; and the changed files."""
    if every:
        return "every source was asked for", set()
    if "commit" not in record:
        return "no earlier check is recorded", set()
    if record["toolchains"].get(os.path.basename(os.path.realpath(build))) != toolchain_key(build):
        return "the compiler or a library's headers differ from the recorded check's", set()
    if git("cat-file", "-e", record["commit"] + "^{commit}").returncode != 0:
        return "the recorded commit is not in this clone", set()
    changed = changed_since(record["commit"])
    build_files = sorted(c for c in changed if BUILD_FILES.match(c))
    if build_files:
        return "build files changed (%s)" % ", ".join(build_files[:3]), changed
    return None, changed


def ninja(build, *args):
    result = run(["ninja", "-C", build, *args])
    if result.returncode != 0:
        sys.exit("sources-alone: ninja %s failed in %s:\n%s" % (" ".join(args), build, result.stderr))
    return result.stdout


def twin_objects(build):
    """{target: {source path: twin object}} for every target with a twin."""
    twins = {}
    for line in ninja(build, "-t", "targets", "all").splitlines():
        path = line.rsplit(": ", 1)[0]
        m = TWIN_OBJECT.match(path)
        if m and not path.endswith(".gch.o"):
            source = os.path.realpath(os.path.join(REPO, m.group(2)))
            twins.setdefault(m.group(1), {})[source] = path
    return twins


def recorded_deps(build):
    """{unit object: [inputs as real paths]} as the build recorded them, for valid records only."""
    deps = {}
    current = None
    for line in ninja(build, "-t", "deps").splitlines():
        if not line.strip():
            current = None
        elif not line[0].isspace():
            target, _, status = line.partition(": ")
            current = target if UNIT_OBJECT.match(target) and status.endswith("(VALID)") else None
            if current:
                deps[current] = []
        elif current:
            path = os.path.realpath(os.path.join(build, line.strip()))
            if not path.endswith("_cxx.cxx"):  # the unit's own text, which names its members
                deps[current].append(path)
    return deps


def units(build, targets):
    """[(target, unit object, [member sources])] of the targets' unity units."""
    found = []
    for target in sorted(targets):
        folder = os.path.join(build, "CMakeFiles", target + ".dir", "Unity")
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith("_cxx.cxx"):
                with open(os.path.join(folder, name)) as unit:
                    members = [os.path.realpath(os.path.join(folder, m)) for m in UNIT_MEMBER.findall(unit.read())]
                found.append((target, "CMakeFiles/%s.dir/Unity/%s.o" % (target, name), members))
    return found


def is_changed(path, changed, build, generated):
    """Whether an input counts as changed: a file of the tree listed as changed, or a file the build
    generated (lists gathered from the tree, Lua's configured headers) whose text differs from the
    recorded check's."""
    if path.startswith(build + os.sep):
        name = (os.path.basename(build), os.path.relpath(path, build))
        return generated.get(name) != file_sha1(path)
    if path.startswith(REPO + os.sep):
        return os.path.relpath(path, REPO) in changed
    return False  # the system's headers: the toolchain key covers them


def generated_inputs(build, deps):
    """The files of the build folder that its units read."""
    return sorted({p for inputs in deps.values() for p in inputs if p.startswith(build + os.sep)})


def check(build, every, jobs):
    build = os.path.realpath(build)
    record = read_record()
    reason, changed = why_every_source(build, every, record)
    twins = twin_objects(build)
    deps = recorded_deps(build) if reason is None else {}
    wanted = []
    total = 0
    for target, unit, members in units(build, twins):
        # A target this build does not make (a preset that builds only the tests of some layers
        # configures the rest too) is another build's to check.
        if not os.path.exists(os.path.join(build, unit)):
            continue
        objects = [twins[target][m] for m in members if m in twins[target]]
        total += len(objects)
        if reason is not None or unit not in deps or any(is_changed(p, changed, build, record["generated"]) for p in members + deps[unit]):
            wanted += objects
    if reason is None:
        reason = "%d changed files since the recorded check" % len(changed)
    print("sources-alone: %s: checking %d of %d sources alone (%s)" % (os.path.relpath(build, REPO), len(wanted), total, reason), flush=True)
    if not wanted:
        return 0
    # Every failing source is reported, not only the first.
    result = subprocess.run(["ninja", "-C", build, "-k", "0", "-j", str(jobs), *wanted], stdout=subprocess.PIPE, text=True, errors="replace")
    if result.returncode != 0:
        failed = re.findall(r"^FAILED: (\S+)", result.stdout, re.M)
        print(result.stdout, end="")
        print("sources-alone: %d of them do not compile alone (a plain build without unity units fails there):" % len(failed))
        for obj in failed:
            m = TWIN_OBJECT.match(obj)
            print("  " + (m.group(2) if m else obj))
        return 1
    return 0


def record(builds):
    status = [line for line in git("status", "--porcelain", "--untracked-files=normal").stdout.splitlines()
              if line[3:] != RECORD_NAME]
    if status:
        print("sources-alone: not recorded, the checkout has changes the commit lacks (%s)" % status[0][3:])
        return 0
    commit = git("rev-parse", "HEAD").stdout.strip()
    text = ("# Written by scripts/sources-alone.py after every source built in unity units compiled alone\n"
            "# at this commit; later checks compile alone only the units whose inputs changed since.\n"
            "commit %s\n" % commit)
    # Each build has its own compiler, so each keeps its own key.
    for build in sorted(os.path.realpath(b) for b in builds):
        text += "toolchain %s %s\n" % (os.path.basename(build), toolchain_key(build))
    for build in sorted(os.path.realpath(b) for b in builds):
        for path in generated_inputs(build, recorded_deps(build)):
            text += "generated %s %s %s\n" % (os.path.basename(build), os.path.relpath(path, build), file_sha1(path))
    path = os.path.join(REPO, RECORD_NAME)
    old = open(path).read() if os.path.exists(path) else ""
    if old != text:
        with open(path, "w") as f:
            f.write(text)
        print("sources-alone: recorded %s in %s (commit it)" % (commit[:12], RECORD_NAME))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("check")
    c.add_argument("build")
    c.add_argument("--every", action="store_true")
    c.add_argument("-j", type=int, default=os.cpu_count() or 2)
    r = sub.add_parser("record")
    r.add_argument("builds", nargs="+")
    args = parser.parse_args()
    if args.command == "check":
        return check(args.build, args.every, args.j)
    return record(args.builds)


if __name__ == "__main__":
    sys.exit(main())
