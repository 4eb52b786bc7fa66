#!/usr/bin/env python3
"""Every option a usage text lists is in the program's manual page, with its values and default.

Usage: manual_options_test.py TOVINATOR PANDREL TOVINATOR_PAGE PANDREL_PAGE

The usage texts are read from the programs themselves (--help of each command), the pages as man
shows them. Each option of a usage (a line "  --name [VALUE]  text", "-h, --help" too) must have an
entry in the page's OPTIONEN section whose tag names it; that entry must name each value of
"a|b|c" (or the value's name, MS or N), and its text the default the usage gives in parentheses,
"(11025)". An option entry of a page that no usage lists fails too. Every fault is named, with the
page and the usage, then the test fails.
"""
import os
import re
import subprocess
import sys

OPTION_LINE = re.compile(r"^  ((?:-[A-Za-z0-9], )?--[A-Za-z0-9-]*)(?: (\S+))?(?:\s{2,}(.*))?$")
DEFAULT = re.compile(r"\((\S+)\)")


def indent(line):
    return len(line) - len(line.lstrip(" "))


def usage(program, command):
    """The options of one usage text: {name: (value text or None, the option's whole text)}."""
    args = [program] + command + ["--help"]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run(args, capture_output=True, text=True, env=env)
    if run.returncode != 0:
        sys.exit(f"FAIL: {' '.join(args)} exited with status {run.returncode}:\n{run.stderr}")
    text = run.stdout
    options = {}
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
            options[name] = (value, rest)
    return options


def rendered(page):
    env = dict(os.environ, LANG="C.UTF-8", MANWIDTH="250")
    # No hyphenation and no justification: every word stands as written.
    return subprocess.run(["man", "--nh", "--nj", "-l", page], capture_output=True, text=True, env=env,
                          check=True).stdout


def entries(page_text):
    """The page's option entries: {name: (its tag, its text: the lines under the tag)}."""
    lines = page_text.splitlines()
    try:
        start = next(i for i, l in enumerate(lines) if l.strip() == "OPTIONEN" and indent(l) == 0)
    except StopIteration:
        return {}
    found = {}
    i = start + 1
    while i < len(lines) and (not lines[i].strip() or indent(lines[i]) > 0):
        line = lines[i]
        tag = re.match(r"^ +((?:-[A-Za-z0-9], )?--[A-Za-z0-9-]*)(?= |$)", line)
        i += 1
        if not tag:
            continue
        # The tag and, when it is short, the start of its text on the same line.
        head = re.match(r"^(\s*\S+(?: \S+)*)(\s{2,}.*)?$", line)
        body = [head.group(2) or ""]
        while i < len(lines) and (not lines[i].strip() or indent(lines[i]) > indent(line)):
            body.append(lines[i])
            i += 1
        for name in tag.group(1).split(", "):
            found[name] = (head.group(1), "\n".join(body))
    return found


def mentions(text, word):
    # A whole word: "16" is not in "16384", "5512" not in "5512.5"; "a|b" holds a and b.
    return re.search(r"(?<![\w.-])" + re.escape(word) + r"(?![\w-]|\.\w)", text) is not None


def named_by(sources, verb="list"):
    """ "`a --help` lists" or "`a --help` and `a --play --help` list" """
    shown = list(dict.fromkeys(source[0] for source in sources))
    return " and ".join(shown) + " " + (verb + "s" if len(shown) == 1 else verb)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    tovinator, pandrel, tovinator_page, pandrel_page = sys.argv[1:]
    checks = [
        (tovinator_page, [(tovinator, []), (tovinator, ["--render"]), (tovinator, ["--play"])]),
        (pandrel_page, [(pandrel, [])]),
    ]
    faults = []
    for page, usages in checks:
        where = os.path.join(os.path.basename(os.path.dirname(page)), os.path.basename(page))
        listed = entries(rendered(page))
        if not listed:
            faults.append(f"{where}: no option entries found under OPTIONEN")
        # Each option with the usages that list it, in their order.
        wanted = {}
        for program, command in usages:
            shown = "`" + " ".join([os.path.basename(program)] + command + ["--help"]) + "`"
            for name, (value, text) in usage(program, command).items():
                wanted.setdefault(name, []).append((shown, value, text))
        for name, sources in wanted.items():
            entry = listed.get(name)
            if entry is None:
                faults.append(f"{where} lacks the option {name}, which {named_by(sources)} (an entry under "
                              f"OPTIONEN)")
                continue
            tag, body = entry
            values = {}
            defaults = {}
            for source in sources:
                _, value, text = source
                for v in (value.split("|") if value else []):
                    values.setdefault(v, []).append(source)
                for d in DEFAULT.findall(text):
                    defaults.setdefault(d, []).append(source)
            for v, by in values.items():
                if not mentions(tag + "\n" + body, v):
                    faults.append(f"{where}: the entry of {name} lacks the value {v}, which {named_by(by)} "
                                  f"({name} {by[0][1]})")
            # The default is said in the entry's text, not only among the values of its tag.
            for d, by in defaults.items():
                if not mentions(body, d):
                    faults.append(f"{where}: the entry of {name} does not give the default ({d}) in its text, "
                                  f"which {named_by(by, 'give')}")
        for name in sorted(set(listed) - set(wanted)):
            faults.append(f"{where} lists the option {name}, which no usage text lists")
    for fault in faults:
        print("FAIL: " + fault)
    if faults:
        sys.exit(1)
    print("every option of the usage texts is in its manual page")


if __name__ == "__main__":
    main()
