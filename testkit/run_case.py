#!/usr/bin/python3
"""Runs one case of a table of cases (JSON) and says whether it passed: exit 0 passed, 1 failed,
77 skipped (a requirement missing, outside CI). CMake reads the same table and adds one CTest
test per case (tests/windows/CMakeLists.txt).

Usage: run_case.py TABLE CASE --work DIR [--program NAME=CMD]... [--var NAME=VALUE]...
                   [--shard I/N] [--requires FILE] [--keep]
  TABLE     {"cases": [{"name": ..., "kind": ..., ...}, ...]}
  CASE      the case's name
  --work    its scratch directory, made anew (kept when the case fails, or with --keep)
  --program a program the case runs, as a CMake list (words separated by ';'): "reference" is
            the one whose results count, "tested" the one compared with it
  --var     a value that the table's strings name as {NAME}
  --shard   of a "models" case, the I-th of N shares of the models
  --requires a file that must exist (made by a fixture that found what the case needs)

Each run is in a scratch directory of its own, with standard input empty, standard output and
standard error kept beside it, limited to RUN_LIMIT (default 60) seconds for each attempt
(WINE_RUN_LIMIT, which run-under-wine.sh reads; whole runs get three attempts and 30 s more).

Kinds of case (the keys beside "name" and "kind"):
  compare    files, args, [testedArgs], [cwd]: the tested program, run on a copy of the same
             directory, gives the reference's exit status, standard output and files; neither
             writes to standard error
  models     from, [shards]: a "compare" case for each model in the directory "from", converted
             in the directory that holds it
  refusal    files, args, status, stdout: the tested program ends with that status and standard
             output (its last line end aside) and leaves the directory as it was
  alias      args, sameAs, contains: the tested program given args prints what it prints given
             sameAs, which holds "contains"; status 0, no standard error, no file touched
  key-wait   program, keys, stdin (null|terminal): key-on-terminal.py runs the program on a
             terminal of its own and presses the key once the program waits; it must end with
             status 1, the key not echoed, the terminal as before
  gtest      binary, [filter], [timeout]: the gtest binary's tests against the tested program
             (QUELMOR_BINARY names a wrapper that runs it)
  imports    objdump, allowed: the tested executable imports from those DLLs only
  drop-script script, models: tests/windows/check-drop-script.sh runs the drop script (a path
             from the source tree's top) under wine's cmd with the tested executable beside it,
             on copies of the three models, against the reference's single runs
"""

import argparse
import json
import os
import shutil
import stat
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUN_LIMIT = int(os.environ.get("RUN_LIMIT", "60"))


class Case:
    def __init__(self, row, args):
        self.row = row
        self.work = os.path.abspath(args.work)
        self.vars = dict(v.split("=", 1) for v in args.var)
        self.programs = {}
        for p in args.program:
            name, command = p.split("=", 1)
            words = command.split(";")
            # Runs happen in scratch directories: a program named by a relative path is found
            # from here.
            if os.sep in words[0] and os.path.exists(words[0]):
                words[0] = os.path.abspath(words[0])
            self.programs[name] = words
        self.shard = args.shard
        self.problems = []

    def value(self, text):
        return text.format(**self.vars) if isinstance(text, str) else text

    def get(self, key, default=None):
        return self.value(self.row.get(key, default))

    def fail(self, problem):
        self.problems.append(problem)

    # --- Runs ------------------------------------------------------------------------------

    def run(self, command, directory, out, stdin=subprocess.DEVNULL):
        """Runs command in directory; out.stdout, out.stderr, out.wine.log and the status land
        beside it. Returns (status, stdout bytes, stderr bytes)."""
        env = dict(os.environ, WINE_RUN_LIMIT=str(RUN_LIMIT), WINE_RUN_LOG=out + ".wine.log")
        full = ["setsid", "-w", "timeout", str(RUN_LIMIT * 3 + 30)] + command
        with open(out + ".stdout", "wb") as so, open(out + ".stderr", "wb") as se:
            status = subprocess.run(full, cwd=directory, stdin=stdin, stdout=so, stderr=se,
                                    env=env).returncode
        with open(out + ".status", "w") as f:
            f.write(f"{status}\n")
        return status, read(out + ".stdout"), read(out + ".stderr")

    def prepare(self, name):
        """The case's start directory (files, from the table), and where its runs go."""
        base = os.path.join(self.work, name)
        start = os.path.join(base, "start")
        os.makedirs(start)
        for path, content in self.get("files", {}).items():
            target = os.path.join(start, path)
            if path.endswith("/"):
                os.makedirs(target, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if "model" in content:
                shutil.copyfile(os.path.join(self.value(content["model"])), target)
            else:
                with open(target, "wb") as f:
                    f.write(content["text"].encode())
        return base, start

    def copy_run(self, base, start, side, program, args):
        directory = os.path.join(base, side)
        shutil.copytree(start, directory, symlinks=True)
        cwd = os.path.join(directory, self.get("cwd", "."))
        return directory, self.run(self.programs[program] + args, cwd, directory)

    # --- Kinds -----------------------------------------------------------------------------

    def compare(self, name, args, tested_args):
        base, start = self.prepare(name)
        ref_dir, (ref_status, ref_out, ref_err) = self.copy_run(base, start, "reference",
                                                                "reference", args)
        dir_, (status, out, err) = self.copy_run(base, start, "tested", "tested", tested_args)
        where = f"{name}: " if name != self.row["name"] else ""
        if ref_err:
            self.fail(f"{where}the reference wrote to standard error")
        if status != ref_status:
            self.fail(f"{where}status {ref_status} from the reference, {status} from the tested")
        if status == 124:
            self.fail(f"{where}the tested program hung")
        if out != ref_out:
            self.fail(f"{where}standard output differs")
        if err:
            self.fail(f"{where}the tested program wrote to standard error")
        differences = differ(ref_dir, dir_)
        if differences:
            self.fail(f"{where}the files differ: {'; '.join(differences)}")
        self.show_wine_logs(base, name)

    def kind_compare(self):
        args = [self.value(a) for a in self.row["args"]]
        tested = [self.value(a) for a in self.row.get("testedArgs", self.row["args"])]
        self.compare(self.row["name"], args, tested)

    def kind_models(self):
        source = self.get("from")
        models = sorted(m for m in os.listdir(source) if m.endswith(".mdl"))
        index, count = (int(n) for n in (self.shard or "1/1").split("/"))
        if not models[index - 1::count]:
            self.fail(f"no models in {source} for share {index} of {count}")
        for model in models[index - 1::count]:
            self.row["files"] = {model: {"model": os.path.join(source, model)}}
            self.compare(model[:-4], [model], [model])

    def kind_refusal(self):
        base, start = self.prepare(self.row["name"])
        directory, (status, out, err) = self.copy_run(base, start, "tested", "tested",
                                                      [self.value(a) for a in self.row["args"]])
        message = self.get("stdout")
        if status != self.row["status"] or out.rstrip(b"\n") != message.encode():
            self.fail(f"not refused with {message!r} and status {self.row['status']}"
                      f" (status {status}, output {out!r})")
        if err:
            self.fail("the tested program wrote to standard error")
        if differ(start, directory):
            self.fail("files changed")
        self.show_wine_logs(base, self.row["name"])

    def kind_alias(self):
        base, start = self.prepare(self.row["name"])
        _, (_, ref_out, _) = self.copy_run(base, start, "reference", "tested",
                                           self.row["sameAs"])
        directory, (status, out, err) = self.copy_run(base, start, "tested", "tested",
                                                      self.row["args"])
        if status != 0:
            self.fail(f"status {status}")
        if self.row["contains"].encode() not in out or out != ref_out:
            self.fail(f"not the text of {' '.join(self.row['sameAs'])}")
        if err:
            self.fail("the tested program wrote to standard error")
        if differ(start, directory):
            self.fail("files changed")
        self.show_wine_logs(base, self.row["name"])

    def kind_key_wait(self):
        base = os.path.join(self.work, self.row["name"])
        os.makedirs(base)
        options = ["--stdin-null"] if self.row["stdin"] == "null" else []
        env = dict(os.environ, WINE_RUN_LIMIT=str(RUN_LIMIT),
                   WINE_RUN_LOG=os.path.join(base, "terminal.wine.log"))
        program = self.programs[self.row["program"]]
        driver = subprocess.run(
            ["timeout", str(RUN_LIMIT * 4 + 30), sys.executable,
             os.path.join(ROOT, "tests/windows/key-on-terminal.py")] + options +
            ["Usage QUELMOR", self.row["keys"], str(RUN_LIMIT * 3 + 15), "terminal.out"] +
            program, cwd=base, stdin=subprocess.DEVNULL, capture_output=True, env=env)
        if driver.returncode != 0:
            self.fail(f"the terminal driver failed: {driver.stderr.decode(errors='replace')}")
        self.problems += driver.stdout.decode(errors="replace").splitlines()
        # The lines after the message's: the letter key is an x.
        lines = read(os.path.join(base, "terminal.out")).split(b"\n")
        shown = next((i for i, line in enumerate(lines) if b"Usage QUELMOR" in line), len(lines))
        if any(b"x" in line for line in lines[shown + 1:]):
            self.fail("the key was echoed")
        self.show_wine_logs(base, self.row["name"])

    def kind_gtest(self):
        base = os.path.join(self.work, self.row["name"])
        os.makedirs(base)
        wrapper = os.path.join(base, "tested-program")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec " + " ".join(shell_quote(w) for w in self.programs["tested"])
                    + ' "$@"\n')
        os.chmod(wrapper, 0o755)
        command = [self.get("binary")]
        if "filter" in self.row:
            command.append("--gtest_filter=" + self.row["filter"])
        env = dict(os.environ, QUELMOR_BINARY=wrapper, QUELMOR_BINARY_IS_WINDOWS="1",
                   WINE_RUN_LIMIT=str(RUN_LIMIT))
        try:
            result = subprocess.run(command, cwd=base, stdin=subprocess.DEVNULL,
                                    capture_output=True, env=env,
                                    timeout=self.row.get("timeout", 900))
            output = result.stdout.decode(errors="replace")
            if result.returncode != 0:
                self.fail("the tests failed:\n" + "\n".join(output.splitlines()[-60:]))
            else:
                print(next((line for line in output.splitlines() if "[  PASSED  ]" in line), ""))
        except subprocess.TimeoutExpired:
            self.fail("the tests did not end in time")

    def kind_imports(self):
        executable = self.programs["tested"][-1]
        dump = subprocess.run([self.get("objdump"), "-p", executable], capture_output=True,
                              check=True).stdout.decode(errors="replace")
        for line in dump.splitlines():
            line = line.strip()
            if line.startswith("DLL Name: "):
                dll = line[len("DLL Name: "):].lower()
                if dll not in self.row["allowed"]:
                    self.fail(f"{executable} needs {dll}, which Windows does not ship")

    def kind_drop_script(self):
        base = os.path.join(self.work, self.row["name"])
        os.makedirs(base)
        # The tested program is run-under-wine.sh LOADER EXE: the check starts wine's cmd with
        # the same loader, and cmd starts the executable.
        tested = self.programs["tested"]
        env = dict(os.environ, WINE_RUN_LIMIT=str(RUN_LIMIT))
        result = subprocess.run(
            ["timeout", str(RUN_LIMIT * 4 + 30), "bash",
             os.path.join(ROOT, "tests/windows/check-drop-script.sh"),
             self.programs["reference"][0], tested[1], tested[-1],
             os.path.join(ROOT, self.row["script"]), base] +
            [self.value(m) for m in self.row["models"]],
            stdin=subprocess.DEVNULL, capture_output=True, env=env)
        self.problems += result.stdout.decode(errors="replace").splitlines()
        if result.returncode != 0 and not self.problems:
            self.fail(f"the check ended with status {result.returncode}: "
                      f"{result.stderr.decode(errors='replace')}")

    def show_wine_logs(self, base, name):
        if not self.problems:
            return
        for root, _, files in os.walk(base):
            for log in sorted(f for f in files if f.endswith(".wine.log")):
                lines = read(os.path.join(root, log)).decode(errors="replace").splitlines()
                print(f"  wine's standard error, {name} {log[:-9]}:")
                print("\n".join("    " + line for line in lines[:40]))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def shell_quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


def listing(top):
    """Every entry under top: its kind and, for a file, its bytes; for a link, its target."""
    entries = {}
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            mode = os.lstat(path).st_mode
            key = os.path.relpath(path, top)
            if stat.S_ISLNK(mode):
                entries[key] = ("link", os.readlink(path))
            elif stat.S_ISDIR(mode):
                entries[key] = ("directory", None)
            else:
                entries[key] = ("file", read(path))
    return entries


def differ(a, b):
    left, right = listing(a), listing(b)
    problems = []
    for key in sorted(set(left) | set(right)):
        if key not in right:
            problems.append(f"only in the reference: {key}")
        elif key not in left:
            problems.append(f"only in the tested: {key}")
        elif left[key] != right[key]:
            problems.append(f"differs: {key}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("table")
    parser.add_argument("case")
    parser.add_argument("--work", required=True)
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--var", action="append", default=[])
    parser.add_argument("--shard")
    parser.add_argument("--requires")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()

    if args.requires and not os.path.exists(args.requires):
        print(f"skipped: {args.requires} is missing")
        return 1 if os.environ.get("CI") else 77
    with open(args.table) as f:
        table = json.load(f)
    row = next((c for c in table["cases"] if c["name"] == args.case), None)
    if row is None:
        print(f"no case {args.case} in {args.table}", file=sys.stderr)
        return 2
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    case = Case(dict(row), args)
    getattr(case, "kind_" + row["kind"].replace("-", "_"))()
    if case.problems:
        print(f"FAIL {args.case}:")
        print("\n".join("  " + p for p in case.problems))
        print(f"scratch directories kept in {args.work}")
        return 1
    if not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)
    print(f"passed: {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
