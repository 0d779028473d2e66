#!/usr/bin/env python3
"""Sums a callgrind output file's instruction counts by the object they ran in (the module,
the benchmark program with the stand-in host, the C library...), largest first, then the total.
With --object NAME it prints only the exact count of the objects whose file name (the path's
last part) is NAME, and fails when no object has that name.

Usage: callgrind_by_object.py [--object NAME] callgrind.out"""
import argparse
import collections
import os
import re
import sys


def self_cost_by_object(path):
    names = {}
    self_cost = collections.Counter()
    ob = '?'
    skip_next = False  # the line after calls= is the call's inclusive cost, not self cost
    for line in open(path):
        line = line.rstrip('\n')
        if skip_next:
            skip_next = False
            continue
        m = re.match(r'c?ob=(?:\((\d+)\))?\s*(.*)', line)
        if m:
            if m.group(1) is not None and m.group(2):
                names[m.group(1)] = m.group(2)
            if line.startswith('ob='):
                ob = names.get(m.group(1), m.group(2)) if m.group(1) else m.group(2)
        elif line.startswith('calls='):
            skip_next = True
        elif line and (line[0].isdigit() or line[0] in '+-*'):
            parts = line.split()
            if len(parts) >= 2:
                self_cost[ob] += int(parts[1])
    return self_cost


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--object', metavar='NAME',
                        help="print only this object's count (matched by file name)")
    parser.add_argument('file', help='a callgrind output file')
    args = parser.parse_args()
    self_cost = self_cost_by_object(args.file)
    if args.object is not None:
        matching = [name for name in self_cost if os.path.basename(name) == args.object]
        if not matching:
            sys.exit(f'{args.file}: no object named {args.object}; objects: '
                     + ', '.join(sorted(os.path.basename(name) for name in self_cost)))
        print(sum(self_cost[name] for name in matching))
        return
    for name, cost in self_cost.most_common():
        print(f'{cost:>12,}  {name}')
    print(f'{sum(self_cost.values()):>12,}  total')


main()
