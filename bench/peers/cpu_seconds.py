#!/usr/bin/python3
"""Runs COMMAND and writes to OUT the CPU seconds (user + system) that it and the descendants
it waited for used, to the microsecond (GNU time rounds to 10 ms, a tenth of what a peer run
here costs).

  cpu_seconds.py OUT COMMAND [ARG ...]
"""
import resource
import subprocess
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    subprocess.run(sys.argv[2:], check=False)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(sys.argv[1], "w") as out:
        out.write("%.6f\n" % (usage.ru_utime + usage.ru_stime))


if __name__ == "__main__":
    main()
