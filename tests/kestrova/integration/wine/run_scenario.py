#!/usr/bin/env python3
"""Runs one scenario through the real orvex.exe and the real components under Wine.

A scenario file has sections, each opened by a line "[name]":
  [components] the component files of the stage's components folder to run, one per line
             (optional; default kestrova.dll, with its help folder)
  [config]   JSON for tools/make-kestrova-config: written as the profile's stored
             configuration <profile>/config/kestrova.dll.bin before the run (optional)
  [library]  a tab-separated catalogue; the script finds it as $LIBRARY (optional)
  [script]   the runner's commands, one per line
  [expect]   the runner's standard output, exactly
  [args]     further arguments of orvex.exe, one per line (e.g. --gui) (optional)
  [saved]    JSON of the settings the run must save, when the script changes them (optional)
  [restart_script], [restart_expect]
             a second run with the same profile and its output (optional)
Lines of the scenario starting with "#" before the first section are comments.
After the run, the configuration the runner saved must decode to the settings of [saved],
or else to the same settings the scenario stored (the component restored them and wrote
them back unchanged).

The run uses a stage of its own under --work (inside the build tree, so tools/wine-run finds
the tree's Wine prefix) holding orvex.exe, shared.dll and the scenario's components (kestrova.dll
with its help file unless it names others) and no other component, so the output shows them alone.
"""
import argparse
import difflib
import json
import os
import shutil
import subprocess
import sys


# Generous: where Wine runs through an emulator one start can take minutes.
RUN_SECONDS = 1200


def read_sections(path):
    sections, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("[") and line.endswith("]") and line[1:-1].isidentifier():
                current = line[1:-1]
                sections[current] = []
            elif current is not None:
                sections[current].append(line)
    return {k: "\n".join(v).strip("\n") for k, v in sections.items()}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


SETTING_DEFAULTS = {"autoadd_max_items": 0, "autoadd_max_minutes": 0, "autoadd_max_remaining": 0,
                    "playlist_patterns": "", "pools": []}


def decode(tool, path):
    out = subprocess.run([sys.executable, tool, "--read", path], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--stage", required=True)
    ap.add_argument("--wine-run", required=True)
    ap.add_argument("--config-tool", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("scenario")
    args = ap.parse_args()

    sections = read_sections(args.scenario)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    stage = os.path.join(work, "stage")
    os.makedirs(os.path.join(stage, "components", "help"))
    components = [c for c in sections.get("components", "kestrova.dll").split("\n") if c]
    if "kestrova.dll" in components:
        components.append(os.path.join("help", "kestrova_help.html"))
    for name in ["orvex.exe", "shared.dll"] + [os.path.join("components", c) for c in components]:
        shutil.copy2(os.path.join(args.stage, name), os.path.join(stage, name))
    profile = os.path.join(work, "profile")
    config_dir = os.path.join(profile, "config")
    os.makedirs(config_dir)
    stored = os.path.join(config_dir, "kestrova.dll.bin")
    if "config" in sections:
        subprocess.run([sys.executable, args.config_tool, "-", stored], input=sections["config"], text=True,
                       check=True)
        # The host saves every setting, so one the stream left out comes back with its default.
        expected_settings = {**SETTING_DEFAULTS, **decode(args.config_tool, stored)}
        before_run = os.stat(stored)
    library = os.path.join(work, "library.tsv")
    with open(library, "w", encoding="utf-8", newline="\n") as f:
        f.write(sections.get("library", "path\n") + "\n")
    extra_args = [a for a in sections.get("args", "").split("\n") if a]

    def run_script(name, text, expected):
        script = os.path.join(work, name + ".txt")
        with open(script, "w", encoding="utf-8", newline="\n") as f:
            f.write(text.replace("$LIBRARY", windows_path(library)) + "\n")
        try:
            run = subprocess.run([args.wine_run, os.path.join(stage, "orvex.exe"), "--profile", windows_path(profile)]
                                 + extra_args + ["--script", windows_path(script)],
                                 capture_output=True, text=True, timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            print(f"orvex.exe did not finish within {RUN_SECONDS} s ({name})")
            return False
        actual = run.stdout.replace("\r\n", "\n").strip("\n")
        ok = True
        if run.returncode != 0:
            print(f"orvex.exe ended with exit code {run.returncode} ({name})\n{run.stderr}")
            ok = False
        if actual != expected:
            print(f"output of [{name}] differs from its expectation:")
            for line in difflib.unified_diff(expected.split("\n"), actual.split("\n"), "expected", "actual",
                                             lineterm=""):
                print(line)
            ok = False
        return ok

    failed = not run_script("script", sections["script"], sections.get("expect", ""))
    if "saved" in sections:
        expected_settings = {**SETTING_DEFAULTS, **json.loads(sections["saved"])}
    if "config" in sections:
        if not os.path.exists(stored):
            print("the runner saved no kestrova configuration")
            failed = True
        elif (os.stat(stored).st_ino, os.stat(stored).st_mtime_ns) == (before_run.st_ino, before_run.st_mtime_ns):
            print("the runner did not save kestrova's configuration")
            failed = True
        elif decode(args.config_tool, stored) != expected_settings:
            print("the saved configuration differs from the expected one:")
            print(json.dumps(decode(args.config_tool, stored), indent=2))
            failed = True
    if "restart_script" in sections and not failed:
        failed = not run_script("restart_script", sections["restart_script"], sections.get("restart_expect", ""))
    if failed:
        return 1
    print("scenario passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
