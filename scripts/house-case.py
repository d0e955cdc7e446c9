#!/usr/bin/env python3
"""Brings the tree's names to the house case with clang-tidy 14, so that it can be run again.

Data members and constants are PascalCase, parameters and locals camelCase (the rules of
.clang-tidy).
readability-identifier-naming finds every declaration and use; this script applies its fixes,
with three additions that clang-tidy does not make itself:
  - a data member whose PascalCase name is taken by a member function or type of its class
    takes the name that RENAMED gives it (the script stops and lists any that has none);
  - a local or parameter whose camelCase name is a keyword (Case, Default) takes the name that
    KEYWORD_NAMES gives it, through clang-rename;
  - a lambda's PascalCase parameter inside a macro's arguments, which clang-tidy does not see,
    is renamed in that lambda;
  - comments that name a renamed member by a compound name (placementMenu) follow it, and so do
    the few in COMMENT_PHRASES that name one by a plain word.
Changed lines are formatted with clang-format-diff at the end.

Usage: scripts/house-case.py [--dry-run] [--jobs N]
Needs the Debian packages clang-14, clang-tidy-14, clang-tools-14 (clang-rename), clang-format-14
and python3-yaml.
"""

import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

import yaml

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = "(src|tools|tests|bench|fuzz)"
BUILD = os.path.join(ROOT, "build-tidy")

# "file:name" (the declaring file) -> the name a data member takes instead of a PascalCase name
# that its files already use for a function, a type or a constant (or the PascalCase name itself,
# where only another class's member of that name was in the way); also a constant or a local
# whose name in the house case would hide another.
RENAMED = {
    "bench/explore/ExploreJackBench.cpp:count": "Counted",
    "src/calculator/TCalcLabel.h:pressed": "IsPressed",
    "src/calculator/TCalculator.h:displayPanel": "DisplayArea",
    "src/calculator/TCalculator.h:engine": "CalcEngine",
    "src/calculator/TCalculator.h:litKey": "LitLabel",
    "src/calculator/TCalculator.h:keys": "KeyLabels",
    "tests/faults/FloodTest.cpp:messages": "MessageCount",
    "src/editor/EditorExplore.cpp:registry": "SettingsStore",
    "src/editor/TControllerDesk.h:window": "Window",
    "src/explore/TExploreForm.h:libraryTarget": "TargetFromLibrary",
    "src/calculator/XCalcEngine.h:displayText": "Display",
    "src/calculator/XCalcEngine.h:state": "CalcState",
    "src/calculator/XCalcEngine.h:statusText": "Status",
    "src/controllerswindow/TControllersForm.h:hint": "HintLabel",
    "src/controllerswindow/TControllersForm.h:table": "TableWidget",
    "src/editor/TControllerDesk.h:learning": "IsLearning",
    "src/editor/TControllerDesk.h:map": "ControllerMap",
    "src/editor/TEditorForm.h:actionButtons": "ActionButtonList",
    "src/editor/TEditorForm.h:bankTitle": "BankTitleRow",
    "src/editor/TEditorForm.h:binders": "RegisteredParams",
    "src/editor/TEditorForm.h:creditLine": "CreditLabel",
    "src/editor/TEditorForm.h:currentIndex": "SelectedSlot",
    "src/editor/TEditorForm.h:currentPatch": "SelectedPatch",
    "src/editor/TEditorForm.h:edits": "EditHistory",
    "src/editor/TEditorForm.h:patchButtons": "SlotButtons",
    "src/editor/TEditorForm.h:synthesizer": "SynthesizerModel",
    "src/editor/TEditorForm.h:transfers": "TransferControl",
    "src/editor/XEditHistory.h:comparing": "IsComparing",
    "src/editor/XSoundNames.h:renamed": "RenamedList",
    "src/editor/XTransferController.h:busy": "BusyState",
    "src/explore/TExploreForm.h:auditioned": "AuditionedIndex",
    "src/explore/TExploreForm.h:changeLines": "ChangeLineList",
    "src/explore/TExploreForm.h:climber": "HillClimber",
    "src/explore/TExploreForm.h:lockList": "LockListWidget",
    "src/explore/TExploreForm.h:pad": "MorphPad",
    "src/explore/core/XEditBufferMirror.h:wanted": "WantedPatch",
    "src/interface/access/TAccessibleCombo.h:combo": "ComboWidget",
    "src/interface/access/TAccessibleKnob.h:field": "NumberEdit",
    "src/interface/access/TAccessibleKnob.h:knob": "Slider",
    "src/interface/form/TInterfaceForm.h:placementMenu": "StripMenu",
    "src/interface/params/XParamCombo.h:captionLabel": "CaptionWidget",
    "src/interface/params/XParamCombo.h:listControl": "ComboControl",
    "src/interface/params/XParamEdit.h:captionLabel": "CaptionWidget",
    "src/interface/params/XParamEdit.h:frame": "FrameWidget",
    "src/interface/params/XParamEdit.h:textField": "LineEdit",
    "src/interface/params/XParamSlider.h:captionLabel": "CaptionWidget",
    "src/interface/params/XParamSlider.h:knob": "Slider",
    "src/interface/params/XParamSlider.h:numericField": "NumberEdit",
    "src/interface/params/XValueLocation.h:field": "Target",
    "src/interface/services/Focus.cpp:shown": "IsShown",
    "src/library/XCategoryRules.h:names": "CategoryNames",
    "src/library/XCategoryRules.h:problems": "ProblemList",
    "src/library/XCategoryRules.h:source": "SourceText",
    "src/library/XLibraryDatabase.h:native": "Connection",
    "src/library/XLibraryDatabase.h:notice": "NoticeText",
    "src/library/XLibraryDatabase.h:path": "FilePath",
    "src/library/XSqliteStatement.h:prepared": "PreparedCount",
    "src/librarywindow/TLibraryForm.h:categories": "CategoryRules",
    "src/librarywindow/TLibraryForm.h:count": "CountLabel",
    "src/librarywindow/TLibraryForm.h:notice": "NoticeLabel",
    "src/librarywindow/TLibraryForm.h:progress": "ProgressBar",
    "src/librarywindow/TLibraryForm.h:search": "SearchEdit",
    "src/librarywindow/TLibraryForm.h:similar": "SimilarPanel",
    "src/librarywindow/TLibraryForm.h:table": "TableView",
    "src/librarywindow/TMemoriesPanel.h:memories": "MemoriesModel",
    "src/librarywindow/TMemoriesPanel.h:table": "TableView",
    "src/librarywindow/TMemoriesPanel.h:title": "TitleLabel",
    "src/librarywindow/TSimilarPanel.h:entries": "EntryList",
    "src/librarywindow/TSimilarPanel.h:table": "TableWidget",
    "src/librarywindow/TSimilarPanel.h:title": "TitleLabel",
    "src/librarywindow/XLibraryModel.h:patchCount": "PatchTotal",
    "src/librarywindow/XLibraryModel.h:text": "RowText",
    "src/librarywindow/XLibraryWorker.cpp:letGo": "LetGoInJob",
    "src/librarywindow/XLibraryWorker.cpp:post": "PostToWindow",
    "src/librarywindow/XLibraryWorker.cpp:stop": "StopSource",
    "src/librarywindow/XMemoriesModel.h:synthesizer": "Identity",
}

# A camelCase name that is a keyword -> the name to take, first match of the file's path wins.
KEYWORD_NAMES = [
    ("Case", "", "testCase"),
    ("Default", "tests/", "defaults"),
    ("Default", "", "fallback"),
    ("Switch", "", "onOff"),
    ("Short", "Midi|InProcess", "shortMessage"),
    ("Short", "", "tooShort"),
    ("Long", "", "tooLong"),
    ("Signed", "", "isSigned"),
    ("Float", "", "floating"),
    ("Class", "", "operatorClass"),
    ("Register", "", "memory"),
]

# Comments that name a member by a plain word, which the comment pass leaves alone.
COMMENT_PHRASES = [
    ("src/editor/XMemoriesRecorder.h", "guarded by lock", "guarded by Lock"),
    ("src/librarywindow/XLibraryWorker.cpp", "Guarded by lock", "Guarded by Lock"),
    ("src/editor/TEditorForm.cpp", "// binders holds", "// RegisteredParams holds"),
    ("src/library/XCategoryRules.h", "// into names", "// into CategoryNames"),
]

MESSAGE = re.compile(r"invalid case style for (?P<kind>[a-z ]+) '(?P<old>\w+)'"
                     r"(?P<keyword>; cannot be fixed because '\w+' would conflict with a keyword)?")


def relative(path):
    return os.path.relpath(path, ROOT)


def configure():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_CXX_COMPILER=clang++-14",
                    "-DCMAKE_C_COMPILER=clang-14", "-DCORVANEL_BUILD_FUZZ=ON",
                    "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
                   check=True, stdout=subprocess.DEVNULL)


def run_tidy(jobs, fixes):
    inside = "^" + re.escape(ROOT) + "/" + FOLDERS + "/"
    subprocess.run(["run-clang-tidy-14", "-p", BUILD, "-j", str(jobs), "-quiet",
                    "-header-filter=" + inside, "-export-fixes", fixes, inside],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(fixes) as stream:
        return (yaml.safe_load(stream) or {}).get("Diagnostics") or []


def collides(path, name):
    """Whether the declaring file, or its header or source, already uses Name for something of
    its own: a function, a type, a constant (what another object's member is called does not
    count)."""
    base = os.path.splitext(path)[0]
    text = ""
    for each in {path, base + ".h", base + ".cpp"}:
        if os.path.exists(each):
            text += open(each).read()
    code = re.sub(r'//.*|"(\\.|[^"\\])*"', "", text)
    return bool(re.search(r"(?<![.>:\w])" + name + r"\b", code))


def keyword_name(path, old):
    for name, where, new in KEYWORD_NAMES:
        if name == old and re.search(where, path):
            return new
    return None


class Plan:
    def __init__(self):
        self.sites = {}  # (path, offset, length) -> (old, new)
        self.members = {}  # (declaring path, old) -> new
        self.keywords = set()  # (path, offset, old)
        self.unnamed = set()  # (declaring path, old, new) that collide
        self.missing_keyword = set()


def plan(diagnostics):
    result = Plan()
    for diagnostic in diagnostics:
        message = diagnostic["DiagnosticMessage"]
        found = MESSAGE.search(" ".join(message["Message"].split()))
        if not found:
            continue
        declared = message["FilePath"]
        old = found["old"]
        if found["keyword"]:
            if keyword_name(relative(declared), old) is None:
                result.missing_keyword.add((relative(declared), old))
            result.keywords.add((declared, message["FileOffset"], old))
            continue
        replacements = message.get("Replacements") or []
        if not replacements:
            continue
        new = replacements[0]["ReplacementText"]
        key = relative(declared) + ":" + old
        member = found["kind"] in ("member", "class member")
        if key in RENAMED:
            new = RENAMED[key]
        elif member and collides(declared, new):
            result.unnamed.add((relative(declared), old, new))
        if member:
            result.members[(declared, old)] = new
        for each in replacements:
            site = (each["FilePath"], each["Offset"], each["Length"])
            previous = result.sites.setdefault(site, (old, new))
            if previous != (old, new):
                sys.exit(f"{relative(site[0])}@{site[1]}: both {previous} and {(old, new)}")
    return result


def apply_sites(sites):
    """Applies the replacements; answers, per file, the (offset, growth) of each for later
    offsets of the same file."""
    by_file = collections.defaultdict(list)
    for (path, offset, length), (old, new) in sites.items():
        by_file[path].append((offset, length, old, new))
    growth = {}
    for path, found in by_file.items():
        data = open(path, "rb").read()
        # clang-tidy 14 also "renames" the & or = of a lambda's implicit capture.
        edits = [(offset, length, new) for offset, length, old, new in sorted(found)
                 if data[offset:offset + length] == old.encode()]
        out, at = [], 0
        for offset, length, text in edits:
            if offset < at:
                sys.exit(f"{relative(path)}@{offset}: overlapping replacements")
            out += [data[at:offset], text.encode()]
            at = offset + length
        out.append(data[at:])
        open(path, "wb").write(b"".join(out))
        growth[path] = [(offset, len(text.encode()) - length) for offset, length, text in edits]
    return growth


def shifted(growth, path, offset):
    return offset + sum(delta for at, delta in growth.get(path, []) if at < offset)


def rename_keywords(keywords, growth, jobs):
    by_file = collections.defaultdict(list)
    for path, offset, old in keywords:
        new = keyword_name(relative(path), old)
        by_file[path].append((shifted(growth, path, offset), new))

    def rename(path):
        # From the end of the file backwards, so that earlier offsets still hold.
        for offset, new in sorted(set(by_file[path]), reverse=True):
            done = subprocess.run(["clang-rename-14", "-p", BUILD, f"-offset={offset}",
                                   f"-new-name={new}", "-i", path], capture_output=True, text=True)
            if done.returncode != 0:
                sys.exit(f"{relative(path)}@{offset} -> {new}:\n{done.stderr}")

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        list(pool.map(rename, by_file))


def follow_in_comments(members, touched):
    """A compound member name (two words or more) in a comment of its class's files."""
    compound = {old: new for (_, old), new in members.items() if re.search(r"[a-z][A-Z]", old)}
    if not compound:
        return
    word = re.compile(r"\b(" + "|".join(sorted(compound, key=len, reverse=True)) + r")\b")
    for path in touched:
        lines = open(path).read().split("\n")
        for index, line in enumerate(lines):
            at = line.find("//")
            if at >= 0 and line[:at].count('"') % 2 == 0:
                lines[index] = line[:at] + word.sub(lambda m: compound[m[1]], line[at:])
        open(path, "w").write("\n".join(lines))


LAMBDA = re.compile(r"\[[^\[\]]*\]\s*\(([^()]*)\)\s*(?:mutable\s*)?(?:->\s*[\w:<>]+\s*)?\{")


# A name that a macro already gives one of its own variables (INSTANTIATE_TEST_SUITE_P's info).
LAMBDA_NAMES = {"Info": "paramInfo"}


def camel(name):
    return LAMBDA_NAMES.get(name, name[0].lower() + name[1:])


def lambdas_in_macros():
    """Lambda parameters in a macro's arguments, which clang-tidy does not see: renamed in the
    lambda alone. Answers the files changed."""
    changed = []
    for folder in ("src", "tools", "tests", "bench", "fuzz"):
        for directory, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(directory, name)
                    text = open(path).read()
                    renamed = rename_lambda_parameters(text)
                    if renamed != text:
                        open(path, "w").write(renamed)
                        changed.append(path)
    return changed


def rename_lambda_parameters(text):
    for found in reversed(list(LAMBDA.finditer(text))):
        names = [re.findall(r"\w+", each)[-1] for each in found[1].split(",")
                 if re.findall(r"\w+", each)]
        names = [each for each in names if re.match(r"[A-Z][a-z]", each)]
        if not names:
            continue
        depth, end = 0, found.end() - 1
        for end in range(found.end() - 1, len(text)):
            depth += {"{": 1, "}": -1}.get(text[end], 0)
            if depth == 0:
                break
        part = text[found.start(1):end]
        for each in names:
            part = re.sub(r"(?<![.>:\w])" + each + r"\b", camel(each), part)
        text = text[:found.start(1)] + part + text[end:]
    return text


def follow_phrases():
    for path, old, new in COMMENT_PHRASES:
        path = os.path.join(ROOT, path)
        if os.path.exists(path):
            text = open(path).read()
            open(path, "w").write(text.replace(old, new))


def format_changed_lines():
    diff = subprocess.run(["git", "-C", ROOT, "diff", "-U0", "--no-color", "--", "src", "tools",
                           "tests", "bench", "fuzz"], check=True, capture_output=True).stdout
    subprocess.run(["clang-format-diff-14", "-p1", "-i"], input=diff, cwd=ROOT, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dry-run", action="store_true", help="list what would change")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--fixes", help="keeps clang-tidy's fixes there; an existing file is read instead")
    arguments = parser.parse_args()
    configure()
    if arguments.fixes and os.path.exists(arguments.fixes):
        with open(arguments.fixes) as stream:
            result = plan(yaml.safe_load(stream)["Diagnostics"])
    else:
        with tempfile.TemporaryDirectory() as work:
            fixes = arguments.fixes or os.path.join(work, "fixes.yaml")
            result = plan(run_tidy(arguments.jobs, fixes))
    for path, old, new in sorted(result.unnamed):
        print(f"{path}: {old} -> {new} collides; give it a name in RENAMED")
    for path, old in sorted(result.missing_keyword):
        print(f"{path}: {old} is a keyword in camelCase; give it a name in KEYWORD_NAMES")
    if arguments.dry_run:
        for (path, old), new in sorted(result.members.items()):
            print(f"{relative(path)}: {old} -> {new}")
        print(f"{len(result.sites)} sites, {len(result.members)} members, "
              f"{len(result.keywords)} keyword names")
        return 0
    if result.unnamed or result.missing_keyword:
        return 1
    growth = apply_sites(result.sites)
    rename_keywords(result.keywords, growth, arguments.jobs)
    follow_in_comments(result.members, {path for path, _, _ in result.sites})
    follow_phrases()
    lambdas_in_macros()
    format_changed_lines()
    print(f"{len(result.sites)} sites, {len(result.members)} members, "
          f"{len(result.keywords)} keyword names")
    return 0


if __name__ == "__main__":
    sys.exit(main())
