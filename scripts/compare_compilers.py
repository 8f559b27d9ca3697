#!/usr/bin/env python3
"""Compiles every corpus case and the Fernhollow story with two builds of
fernhollow-inkc and compares the story files byte for byte.

usage: scripts/compare_compilers.py OLD_INKC NEW_INKC

Refactorings of the compiler must not change its output; this is the check.
Cases that fail to compile must fail with both compilers. Exit status 0 when
everything matches, 1 otherwise (the differing cases are listed).
"""

import filecmp
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "tests" / "compiler" / "corpus"
HEADERS = ("--- input", "--- transcript", "--- errors")


def cases(path):
    """(name, {file name: text}) for each case of a corpus file."""
    name, files, current = None, {}, None
    for line in path.read_text().splitlines(keepends=True):
        bare = line.rstrip("\n")
        if bare.startswith("=== case: "):
            if name:
                yield name, files
            name, files, current = bare[len("=== case: "):], {}, None
        elif bare.startswith("--- file: "):
            current = bare[len("--- file: "):]
            files[current] = ""
        elif bare in HEADERS or bare.startswith("--- options: ") or bare.startswith("--- status: "):
            current = None
        elif current is not None:
            files[current] += line
    if name:
        yield name, files


def compile_with(inkc, story, out):
    done = subprocess.run([inkc, str(story), "-o", str(out)], capture_output=True)
    return done.returncode


def same_output(old, new, story, work):
    old_out, new_out = work / "old.bin", work / "new.bin"
    for f in (old_out, new_out):
        f.unlink(missing_ok=True)
    old_status = compile_with(old, story, old_out)
    new_status = compile_with(new, story, new_out)
    if old_status != 0 or new_status != 0:
        return old_status == new_status
    return filecmp.cmp(old_out, new_out, shallow=False)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    old, new = sys.argv[1], sys.argv[2]
    checked, differing = 0, []
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        for corpus in sorted(CORPUS.glob("*.cases")):
            for name, files in cases(corpus):
                case_folder = work / corpus.stem / name
                case_folder.mkdir(parents=True)
                for file_name, text in files.items():
                    (case_folder / file_name).parent.mkdir(parents=True, exist_ok=True)
                    (case_folder / file_name).write_text(text)
                checked += 1
                if not same_output(old, new, case_folder / "main.ink", work):
                    differing.append(f"{corpus.name}: {name}")
        checked += 1
        if not same_output(old, new, ROOT / "assets" / "ink" / "Fernhollow.ink", work):
            differing.append("assets/ink/Fernhollow.ink")
    for d in differing:
        print("differs:", d)
    print(f"{checked} stories compiled, {len(differing)} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
