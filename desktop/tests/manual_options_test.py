#!/usr/bin/env python3
"""Every option a usage text lists is in the program's manual page, with its values and default.

Usage: manual_options_test.py TOVINATOR PANDREL TOVINATOR_PAGE PANDREL_PAGE

The usage texts are read from the programs themselves: each program's --help and, for every
command its synopsis names ("tovinator --render ..."), that command's --help. The pages are read
as man shows them. Each option of a usage (a line "  --name [VALUE]  text", "-h, --help" too) must
have an entry in the page's OPTIONEN section whose tag names it: a command's option under a line
that names the command ("Für --play und --render:"), a program's own option before any such line.
That entry must name each value of "a|b|c" (or the value's name, MS or N), and its text the
default the usage gives in parentheses, "(11025)". An option entry of a page that no usage of its
commands lists fails too. Every fault is named, with the page and the usage, then the test fails.
"""
import os
import re
import subprocess
import sys

OPTION_LINE = re.compile(r"^  ((?:-[A-Za-z0-9], )?--[A-Za-z0-9-]*)(?: (\S+))?(?:\s{2,}(.*))?$")
DEFAULT = re.compile(r"\((\S+)\)")
OPTION_NAME = re.compile(r"--[A-Za-z0-9][A-Za-z0-9-]*")


def indent(line):
    return len(line) - len(line.lstrip(" "))


def help_text(program, command):
    args = [program] + ([command] if command else []) + ["--help"]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run(args, capture_output=True, text=True, env=env)
    if run.returncode != 0:
        sys.exit(f"FAIL: {' '.join(args)} exited with status {run.returncode}:\n{run.stderr}")
    return run.stdout


def commands(program, text):
    """The commands the synopsis names: "tovinator --play SKRIPT.tns" gives --play."""
    name = re.escape(os.path.basename(program))
    found = []
    for line in text.splitlines():
        m = re.match(r"^(?:\S+:)?\s+" + name + r" (--[A-Za-z0-9-]+)", line)
        if m and m.group(1) not in found:
            found.append(m.group(1))
    return found


def options(text):
    """The options of one usage text: {name: (value text or None, the option's whole text)}."""
    found = {}
    lines = text.splitlines()
    for i, line in enumerate(lines):
        m = OPTION_LINE.match(line)
        if not m:
            continue
        names, value, rest = m.group(1), m.group(2), m.group(3) or ""
        # The option's text goes on in the lines indented under it.
        for more in lines[i + 1:]:
            if not more.strip() or indent(more) <= 2:
                break
            rest += " " + more.strip()
        for name in names.split(", "):
            found[name] = (value, rest)
    return found


def rendered(page):
    env = dict(os.environ, LANG="C.UTF-8", MANWIDTH="250")
    # No hyphenation and no justification: every word stands as written.
    return subprocess.run(["man", "--nh", "--nj", "-l", page], capture_output=True, text=True, env=env,
                          check=True).stdout


def entries(page_text):
    """The page's option entries, in order: (the commands of the line above them, or None for the
    program's own; the option; its tag; its text, the lines under the tag)."""
    lines = page_text.splitlines()
    try:
        start = next(i for i, l in enumerate(lines) if l.strip() == "OPTIONEN" and indent(l) == 0)
    except StopIteration:
        return []
    found = []
    group = None
    i = start + 1
    while i < len(lines) and (not lines[i].strip() or indent(lines[i]) > 0):
        line = lines[i]
        i += 1
        tag = re.match(r"^ +((?:-[A-Za-z0-9], )?--[A-Za-z0-9-]*)(?= |$)", line)
        if not tag:
            # A line between the entries that names commands heads the entries below it.
            named = OPTION_NAME.findall(line)
            if named:
                group = frozenset(named)
            continue
        # The tag and, when it is short, the start of its text on the same line.
        head = re.match(r"^(\s*\S+(?: \S+)*)(\s{2,}.*)?$", line)
        body = [head.group(2) or ""]
        while i < len(lines) and (not lines[i].strip() or indent(lines[i]) > indent(line)):
            body.append(lines[i])
            i += 1
        for name in tag.group(1).split(", "):
            found.append((group, name, head.group(1), "\n".join(body)))
    return found


def mentions(text, word):
    # A whole word: "16" is not in "16384", "5512" not in "5512.5"; "a|b" holds a and b.
    return re.search(r"(?<![\w.-])" + re.escape(word) + r"(?![\w-]|\.\w)", text) is not None


def check(program, page, faults):
    where = os.path.join(os.path.basename(os.path.dirname(page)), os.path.basename(page))
    listed = entries(rendered(page))
    if not listed:
        faults.append(f"{where}: no option entries found under OPTIONEN")
    main = help_text(program, None)
    usages = [(None, main)] + [(c, help_text(program, c)) for c in commands(program, main)]
    wanted = set()
    for command, text in usages:
        shown = "`" + " ".join([os.path.basename(program)] + ([command] if command else []) + ["--help"]) + "`"
        for name, (value, description) in options(text).items():
            wanted.add((command, name))
            candidates = [e for e in listed if (e[0] is None if command is None else command in (e[0] or ()))
                          and e[1] == name]
            if not candidates:
                under = ("among the program's own, before the lines naming commands" if command is None
                         else f"under a line naming {command}")
                faults.append(f"{where} lacks the option {name}, which {shown} lists (an entry under OPTIONEN, "
                              f"{under})")
                continue
            _, _, tag, body = candidates[0]
            for v in (value.split("|") if value else []):
                if not mentions(tag + "\n" + body, v):
                    faults.append(f"{where}: the entry of {name} lacks the value {v}, which {shown} lists "
                                  f"({name} {value})")
            # The default is said in the entry's text, not only among the values of its tag.
            for default in DEFAULT.findall(description):
                if not mentions(body, default):
                    faults.append(f"{where}: the entry of {name} does not give the default ({default}) in its "
                                  f"text, which {shown} gives")
    for group, name, _, _ in listed:
        owners = [None] if group is None else sorted(group)
        if not any((owner, name) in wanted for owner in owners):
            of = "" if group is None else " for " + ", ".join(owners)
            faults.append(f"{where} lists the option {name}{of}, which no usage text lists")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    tovinator, pandrel, tovinator_page, pandrel_page = sys.argv[1:]
    faults = []
    check(tovinator, tovinator_page, faults)
    check(pandrel, pandrel_page, faults)
    faults = list(dict.fromkeys(faults))
    for fault in faults:
        print("FAIL: " + fault)
    if faults:
        sys.exit(1)
    print("every option of the usage texts is in its manual page")


if __name__ == "__main__":
    main()
