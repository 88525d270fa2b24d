"""The shipped native tools hold nothing of the test doubles, nor of the DOS
model the host tests run over.

    shipped_symbols.py NM DOUBLES_OBJECTS PLATFORM_LIBRARY TOOL...

DOUBLES_OBJECTS is the object files of host_test_doubles and the library of
the DOS model (host_dos_model), separated by ";" as CMake lists them. A
symbol they define strongly and the native platform library does not
define at all (the doubles' readers, resets and hooks; the DOS model's
paths with drive letters and "\", folded names, directory searches, true
names; not the seams, which the platform has as weak defaults, nor the
calls on handles both builds share) must not be defined in any TOOL: if it
is, a tool was linked with them, and a user would run a program whose disk
quota, faults and exit a test can steer, or that looks names up without
regard to case."""
import subprocess
import sys

STRONG_GLOBAL = set("TDBR")


def defined_symbols(nm, path):
    """(type, mangled name) of every symbol defined in the file."""
    out = subprocess.run([nm, "--defined-only", path], check=True, capture_output=True, text=True).stdout
    symbols = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2 and len(fields[-2]) == 1:
            symbols.add((fields[-2], fields[-1]))
    return symbols


def demangled(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return out.stdout.splitlines() if out.returncode == 0 else list(names)


def main(argv):
    if len(argv) < 5:
        print("usage: shipped_symbols.py NM DOUBLES_OBJECTS PLATFORM_LIBRARY TOOL...", file=sys.stderr)
        return 2
    nm, objects, platform_library, tools = argv[1], argv[2].split(";"), argv[3], argv[4:]
    of_doubles = {name for obj in objects for kind, name in defined_symbols(nm, obj) if kind in STRONG_GLOBAL}
    of_platform = {name for _, name in defined_symbols(nm, platform_library)}
    doubles_only = of_doubles - of_platform
    if not doubles_only:
        print("the doubles define nothing of their own: wrong objects given?", file=sys.stderr)
        return 1
    failed = False
    for tool in tools:
        found = sorted({name for _, name in defined_symbols(nm, tool)} & doubles_only)
        if found:
            failed = True
            print(f"{tool} holds {len(found)} symbols of the test doubles or the DOS model:", file=sys.stderr)
            for name in demangled(found):
                print("    " + name, file=sys.stderr)
        else:
            print(f"{tool}: none of the {len(doubles_only)} symbols of the test doubles and the DOS model")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
