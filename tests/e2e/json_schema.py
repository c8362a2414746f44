#!/usr/bin/env python3
"""Checks a vuno JSON document against its layout as vuno-json(5) describes it.

usage: json_schema.py DOCUMENT

Every field the manual names must be there with its type, in its order, and
nothing else may stand beside it: a field added to the document without the
manual (and this file) knowing of it fails, as does a field left out. Values
are checked as far as the manual says what they are (dates, ranges, the order
of the lists). Prints each problem on a line of its own and exits 1 when there
is any; the standard library only, so any machine with Python 3 runs it.
"""
import json
import re
import sys

problems = []


def problem(path, text):
    problems.append(f"{path or '/'}: {text}")


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def count(path, v):
    if not is_int(v) or v < 0:
        problem(path, f"{v!r} is no count")


def text(path, v):
    if not isinstance(v, str):
        problem(path, f"{v!r} is no text")


def matching(pattern):
    def check(path, v):
        if not isinstance(v, str) or not re.fullmatch(pattern, v):
            problem(path, f"{v!r} does not read as {pattern}")
    return check


def nullable(check):
    def inner(path, v):
        if v is not None:
            check(path, v)
    return inner


def one_of(*values):
    def check(path, v):
        if v not in values or isinstance(v, bool):
            problem(path, f"{v!r} is none of {values!r}")
    return check


def boolean(path, v):
    if not isinstance(v, bool):
        problem(path, f"{v!r} is no true or false")


def integer(path, v):
    if not is_int(v):
        problem(path, f"{v!r} is no whole number")


def tenths(path, v):
    if isinstance(v, bool) or not isinstance(v, (int, float)) or abs(v * 10 - round(v * 10)) > 1e-6 or not 0 <= v <= 100:
        problem(path, f"{v!r} is no share in per cent with one decimal")


def obj(fields):
    def check(path, v):
        if not isinstance(v, dict):
            problem(path, f"{v!r} is no object")
            return
        if list(v) != [name for name, _ in fields]:
            problem(path, f"fields {list(v)} are not {[name for name, _ in fields]}")
        for name, field_check in fields:
            if name in v:
                field_check(f"{path}/{name}", v[name])
    return check


def array(element, length=None, at_most=None, order=None):
    def check(path, v):
        if not isinstance(v, list):
            problem(path, f"{v!r} is no list")
            return
        if length is not None and len(v) != length:
            problem(path, f"{len(v)} elements, not {length}")
        if at_most is not None and len(v) > at_most:
            problem(path, f"{len(v)} elements, more than {at_most}")
        for i, e in enumerate(v):
            element(f"{path}/{i}", e)
        if order and all(isinstance(e, dict) for e in v):
            try:
                keys = [order(e) for e in v]
            except (KeyError, TypeError):
                return
            if keys != sorted(keys):
                problem(path, "not in the order the manual gives")
    return check


TIME = r"\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}"
ADDRESS_NET = r"\d{1,5}:\d{1,5}"


def by_count(field, text_field):
    return lambda e: (-e[field], e[text_field].encode("utf-8"))


named_count = obj([("name", text), ("messages", count)])

DOCUMENT = obj([
    ("format", one_of(1)),
    ("program", one_of("vuno", "vuno-de", "vuno-dos", "vuno-dos-de")),
    ("version", matching(r"\d+\.\d+\.\d+")),
    ("board", text),
    ("period", obj([("from", nullable(matching(TIME))), ("to", matching(TIME))])),
    ("totals", obj([("areas", count), ("messages", integer), ("new", count), ("writers", count),
                    ("area_errors", count), ("undated", count)])),
    ("ranking", array(obj([("rank", count), ("name", text), ("messages", count),
                           ("previous_rank", nullable(count))]),
                      order=lambda e: (-e["messages"], e["rank"]))),
    ("writers", array(obj([("name", text), ("messages", count), ("local", boolean), ("lines", count),
                           ("quoted", count)]), at_most=50, order=by_count("messages", "name"))),
    ("areas", array(obj([("path", text), ("format", one_of("squish", "jam", "msg", None)),
                         ("messages", integer), ("new", count),
                         ("status", one_of("ok", "missing", "damaged")),
                         ("writers", array(named_count, at_most=5, order=by_count("messages", "name")))]))),
    ("days", array(obj([("date", matching(r"\d{4}-\d{2}-\d{2}")), ("messages", count)]),
                   order=lambda e: e["date"])),
    ("months", array(obj([("month", matching(r"\d{4}-\d{2}")), ("messages", count)]),
                     order=lambda e: e["month"])),
    ("hours", array(count, length=24)),
    ("weekdays", array(count, length=7)),
    ("receivers", array(named_count, at_most=20, order=by_count("messages", "name"))),
    ("subjects", array(obj([("subject", text), ("messages", count)]), at_most=20,
                       order=by_count("messages", "subject"))),
    ("programs", array(obj([("program", text), ("messages", count)]), at_most=20,
                       order=by_count("messages", "program"))),
    ("networks", array(obj([("network", matching(ADDRESS_NET)), ("messages", count)]), at_most=20)),
    ("zones", array(obj([("zone", count), ("messages", count)]))),
    ("bytes", array(obj([("name", text), ("bytes", count)]), at_most=20, order=by_count("bytes", "name"))),
    ("quoters", array(obj([("name", text), ("messages", count), ("lines", count), ("quoted", count),
                           ("share", tenths)]), at_most=20)),
])


def consistent(doc):
    """What the fields say of each other."""
    if not isinstance(doc, dict):
        return
    ranks = [e.get("rank") for e in doc.get("ranking", []) if isinstance(e, dict)]
    if ranks != list(range(1, len(ranks) + 1)):
        problem("/ranking", f"ranks {ranks} are not 1, 2, 3, ...")
    totals = doc.get("totals", {})
    if isinstance(totals, dict) and is_int(totals.get("new")):
        dated = sum(e.get("messages", 0) for e in doc.get("days", []) if isinstance(e, dict))
        if is_int(totals.get("undated")) and isinstance(doc.get("hours"), list):
            if sum(doc["hours"]) + totals["undated"] != totals["new"]:
                problem("/hours", f"{sum(doc['hours'])} + undated is not the {totals['new']} new messages")
            if sum(doc["weekdays"]) != sum(doc["hours"]):
                problem("/weekdays", "do not add up to the hours")
        if dated > totals["new"]:
            problem("/days", f"{dated} messages, more than the {totals['new']} new ones")
    if isinstance(totals, dict) and isinstance(doc.get("areas"), list) and totals.get("areas") != len(doc["areas"]):
        problem("/areas", f"{len(doc['areas'])} areas, totals say {totals.get('areas')}")
    for i, e in enumerate(doc.get("quoters", [])):
        if isinstance(e, dict) and is_int(e.get("lines")) and is_int(e.get("quoted")):
            if e["quoted"] > e["lines"] or e["messages"] < 5:
                problem(f"/quoters/{i}", "more quoted than written lines, or fewer than 5 messages")
            elif e["lines"] and abs(e["share"] - round(1000 * e["quoted"] / e["lines"]) / 10) > 0.051:
                problem(f"/quoters/{i}", f"share {e['share']} is not {e['quoted']} of {e['lines']}")
    for i, e in enumerate(doc.get("writers", [])):
        if isinstance(e, dict) and is_int(e.get("quoted")) and is_int(e.get("lines")) and e["quoted"] > e["lines"]:
            problem(f"/writers/{i}", "more quoted than written lines")


def main():
    raw = open(sys.argv[1], "rb").read()
    try:
        doc = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        print(f"the document does not parse: {e}")
        return 1
    DOCUMENT("", doc)
    consistent(doc)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
