#!/usr/bin/env python3
"""Writes the extension's list of registrable suffixes from the public suffix list: one rule a line,
as written and, where it differs, in its ACE (punycode) form. Comments, blank lines, wildcard ("*.")
and exception ("!") rules are left out, since the extension matches suffixes by exact text."""
import sys


def ace(rule):
    labels = []
    for label in rule.split("."):
        try:
            labels.append(label.encode("idna").decode("ascii"))
        except UnicodeError:
            return None
    return ".".join(labels)


def main(source, target):
    rules = []
    seen = set()
    with open(source, encoding="utf-8") as lines:
        for line in lines:
            rule = line.strip()
            if not rule or rule.startswith("//") or rule.startswith("*.") or rule.startswith("!"):
                continue
            for form in (rule, ace(rule)):
                if form and form not in seen:
                    seen.add(form)
                    rules.append(form)
    with open(target, "w", encoding="utf-8") as out:
        out.write("\n".join(rules))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
