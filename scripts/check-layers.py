#!/usr/bin/env python3
"""Checks the layering of docs/ARCHITECTURE.md in every include of the
sources and in the engine libraries' CMake dependencies: a folder uses only
the folders below it. Prints each include or dependency that breaks it and
exits 1; exits 0 when every one holds."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# What each folder may include, besides itself. The first matching prefix
# (longest first) decides. Folders not listed are not checked.
ENGINE_BELOW = {
    "engine/core": [],
    "engine/render": ["engine/core"],
    "engine/resources": ["engine/render", "engine/core", "shared/catalogue"],
    "engine/console": ["engine/resources", "engine/core"],
    "engine/platform": ["engine/console", "engine/resources", "engine/render", "engine/core"],
    "engine/scene": ["engine/console", "engine/resources", "engine/render", "engine/core"],
    "engine/capture": ["engine/console", "engine/resources", "engine/render", "engine/core"],
    "engine/sound": ["engine/resources", "engine/core"],
}
ALLOWED = {
    "os": ["os"],
    "shared/base": [],
    "shared/catalogue": ["os", "shared/base"],
    "manager": ["os", "shared", "manager"],
    "engine": ["engine", "os", "shared"],
    # The player's logic is free of any toolkit; only the program's main
    # reaches the settings dialogs.
    "player/app": ["engine", "os", "shared", "player/scene"],
    "player/app/main.cpp": ["player", "engine", "os", "shared"],
}
for folder, below in ENGINE_BELOW.items():
    ALLOWED[folder] = below + ["os", "shared/base"]

# Platform libraries that only os/ may include (tests and benchmarks aside).
PLATFORM_HEADERS = re.compile(r"#include <(SDL|X11/|GL/glx|EGL/|curl/|gst/|libav|libsw)")
CHECKED_FOR_PLATFORM = ["engine", "shared", "manager", "player", "tools", "tray", "content"]
# Qt only in the platform layer and the user-interface folders.
QT_HEADERS = re.compile(r"#include <Q")
CHECKED_FOR_QT = ["engine", "shared", "player/app", "player/scene", "tools", "content"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_rule(path):
    for folder in sorted(ALLOWED, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def under(name, folder):
    return name == folder or name.startswith(folder + "/")


def main():
    faults = []
    for source in sorted(list(ROOT.rglob("*.cpp")) + list(ROOT.rglob("*.h"))):
        relative = source.relative_to(ROOT).as_posix()
        if relative.startswith(("build/", "tests/", "bench/")):
            continue
        text = source.read_text(errors="replace")
        folder = folder_rule(relative)
        if folder is not None:
            allowed = [folder] + ALLOWED[folder]
            for target in INCLUDE.findall(text):
                if "/" not in target:
                    continue  # a system or library header
                if not any(under(target, a) for a in allowed):
                    faults.append(f"{relative}: includes {target}, which {folder}/ may not use")
        if any(under(relative, f) for f in CHECKED_FOR_QT):
            for line in text.splitlines():
                if QT_HEADERS.match(line.strip()):
                    faults.append(f"{relative}: {line.strip()} belongs in a user-interface folder")
        if relative.split("/")[0] in CHECKED_FOR_PLATFORM:
            for line in text.splitlines():
                if PLATFORM_HEADERS.match(line.strip()):
                    faults.append(f"{relative}: {line.strip()} belongs in os/")

    # The engine libraries link only what their folder may include.
    library = re.compile(r"ov_library\((ov_engine_\w+)\s+DEPS([^)]*)\)", re.S)
    for cmake in sorted(ROOT.glob("engine/*/CMakeLists.txt")):
        folder = cmake.parent.relative_to(ROOT).as_posix()
        if folder not in ENGINE_BELOW:
            faults.append(f"{folder}: a folder of the engine without its place in scripts/check-layers.py")
            continue
        allowed = {"ov_engine_" + f.split("/")[1] for f in ENGINE_BELOW[folder] if f.startswith("engine/")}
        for name, deps in library.findall(cmake.read_text()):
            for dep in deps.split():
                if dep.startswith("ov_engine_") and dep not in allowed:
                    faults.append(f"{folder}/CMakeLists.txt: {name} links {dep}, which {folder}/ may not use")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} break(s) of the layering in docs/ARCHITECTURE.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
