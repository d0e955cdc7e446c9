#!/usr/bin/env python3
"""Writes a library of bank files for the library figures: by default 10,000 .cvb files of
twelve patches each (120,000 patches), a hundred files a folder, every value in its range.
The same seed gives the same bytes, so figures of different runs compare.

Usage: bench/make-library.py FOLDER [--files N] [--seed S]
Prints the number of files and patches written."""

import argparse
import os
import random

# Group, key and largest value of each stored parameter, in the order a bank file lists them.
PARAMETERS = [
    ("Strings", "Registration", 127), ("Strings", "Octave", 2), ("Strings", "Ensemble", 2),
    ("Strings", "EnsembleOn", 1), ("Strings", "Crescendo", 127), ("Strings", "Release", 127),
    ("Strings", "Balance", 127), ("Solo", "Tone", 127), ("Solo", "Tremolo", 127),
    ("Solo", "Split", 2), ("Solo", "SplitKey", 127), ("Solo", "Envelope", 1),
    ("Solo", "Attack", 127), ("Solo", "Decay", 127), ("Effects", "Animate", 127),
    ("Effects", "Phaser", 127), ("Effects", "Reverb", 127),
]
WORDS = ["Warm", "Bright", "Slow", "Glass", "Velvet", "Dark", "Choir", "Rise", "Pad", "Lead",
         "Soft", "Wide", "Deep", "Air", "Bell", "Solo", "Drift", "Organ", "Brass", "Haze",
         "Quiet", "Zephyr", "Jade", "Kite", "Yarrow", "Xylo", "Umber", "Ivory", "Nova", "Opal"]
SLOTS = 12
FILES_PER_FOLDER = 100


def bank_text(rng, number):
    lines = ["[Engine]", "Version=0.9.0", ""]
    for slot in range(SLOTS):
        name = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
        lines.append("[Patch%02d]" % slot)
        lines.append("Name=%s %d" % (name, number * SLOTS + slot))
        for group, key, largest in PARAMETERS:
            lines.append("%s.%s=%d" % (group, key, rng.randint(0, largest)))
        lines.append("")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=29)
    arguments = parser.parse_args()
    rng = random.Random(arguments.seed)
    for number in range(arguments.files):
        folder = os.path.join(arguments.folder, "set%03d" % (number // FILES_PER_FOLDER))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "bank%05d.cvb" % number), "w", encoding="utf-8") as out:
            out.write(bank_text(rng, number))
    print("%d files, %d patches in %s" % (arguments.files, arguments.files * SLOTS,
                                          arguments.folder))


if __name__ == "__main__":
    main()
