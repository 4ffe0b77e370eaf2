#!/usr/bin/env python3
"""Checks every #include in src/ against the module table in src/DEPENDENCIES.md.

    check_includes.py [--root DIR]      (DIR holds src/; default: the repository)

Prints one line per include that the table does not allow (file:line: the edge) and exits 1;
prints nothing and exits 0 when every include is allowed.
"""

import argparse
import os
import re
import sys

TABLE = "DEPENDENCIES.md"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Heavy third-party headers, by how their include path starts; each has a name the table uses.
LIBRARIES = [
    ("SDL", "SDL2"),
    ("epoxy/", "epoxy"),
    ("GLES3/", "GLES3"),
    ("AL/", "AL"),
    ("sqlite3", "sqlite3"),
    ("btBullet", "bullet"),
    ("BulletCollision/", "bullet"),
    ("BulletDynamics/", "bullet"),
    ("LinearMath/", "bullet"),
    ("nlohmann/", "nlohmann"),
    ("CLI/", "CLI11"),
    ("emscripten", "emscripten"),
]


class TableError(Exception):
    pass


def read_tables(path):
    """The markdown tables of the file, by the heading above each: {heading: [[cells]]}."""
    tables, heading, rows = {}, None, None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#"):
                heading, rows = line.lstrip("#").strip(), None
                continue
            if not line.startswith("|"):
                rows = None
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if rows is None:  # the header row
                rows = tables.setdefault(heading, [])
                continue
            if all(set(c) <= set("-: ") for c in cells):
                continue
            rows.append((number, cells))
    return tables


def names(cell):
    return [n.strip() for n in cell.split(",") if n.strip()]


class Table:
    def __init__(self, path):
        self.path = path
        tables = read_tables(path)
        self.allows, self.libraries, self.files, self.exceptions = {}, {}, {}, {}
        modules = next((rows for title, rows in tables.items() if title.startswith("Which module")),
                       None)
        if modules is None:
            raise TableError(f"{path}: no module table under a heading \"Which module ...\"")
        for number, cells in modules:
            if len(cells) != 3:
                raise TableError(f"{path}:{number}: a module row has three cells, got {len(cells)}")
            module, allows, libraries = cells
            if module in self.allows:
                raise TableError(f"{path}:{number}: module {module} has two rows")
            self.allows[module] = names(allows)
            self.libraries[module] = set(names(libraries))
        for title, rows in tables.items():
            if title.startswith("Files that belong"):
                for number, cells in rows:
                    self.files[cells[0]] = (number, cells[1])
            elif title.startswith("Two-way includes"):
                for number, cells in rows:
                    self.exceptions[(cells[0], cells[1])] = number
        for module, allows in self.allows.items():
            for other in allows:
                if other not in self.allows:
                    raise TableError(f"{path}: {module} may include {other}, which has no row")
        for _, (number, module) in self.files.items():
            if module not in self.allows:
                raise TableError(f"{path}:{number}: module {module} has no row")
        self.reach = {m: self._reach(m, []) for m in self.allows}

    def _reach(self, module, path):
        if module in path:
            cycle = " -> ".join(path[path.index(module):] + [module])
            raise TableError(f"{self.path}: the table has a cycle: {cycle}")
        reached = set()
        for other in self.allows[module]:
            reached.add(other)
            reached |= self._reach(other, path + [module])
        return reached

    def module_of(self, relative):
        """The module of a path under src/ ("engine/core/World.h"), or None."""
        stem = os.path.splitext(relative)[0]
        if stem in self.files:
            return self.files[stem][1]
        folder = os.path.dirname(relative)
        while folder:
            if folder in self.allows:
                return folder
            folder = os.path.dirname(folder)
        return None

    def allowed(self, source, target):
        return (source == target or target in self.reach[source]
                or (source, target) in self.exceptions)


def library_of(include):
    for prefix, name in LIBRARIES:
        if include.startswith(prefix):
            return name
    return None


def check(root):
    src = os.path.join(root, "src")
    table = Table(os.path.join(src, TABLE))
    problems, used_exceptions = [], set()
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            shown = "src/" + relative
            module = table.module_of(relative)
            if module is None:
                problems.append(f"{shown}: its folder has no row in src/{TABLE}")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quote, include = match.groups()
                    where = f"{shown}:{number}"
                    if quote == "<":
                        library = library_of(include)
                        if library and library not in table.libraries[module]:
                            problems.append(f"{where}: {module} may not include the library "
                                            f"{library} (<{include}>)")
                        continue
                    if os.path.exists(os.path.join(src, include)):
                        target_path = include
                    elif os.path.exists(os.path.join(folder, include)):
                        target_path = os.path.relpath(os.path.join(folder, include), src)
                    else:
                        problems.append(f"{where}: \"{include}\" is not a file under src/")
                        continue
                    target = table.module_of(target_path.replace(os.sep, "/"))
                    if target is None:
                        problems.append(f"{where}: \"{include}\" is in a folder with no row")
                    elif not table.allowed(module, target):
                        problems.append(f"{where}: {module} may not include {target} "
                                        f"(\"{include}\")")
                    elif (module, target) in table.exceptions and target not in table.reach[
                            module] and module != target:
                        used_exceptions.add((module, target))
    for stem, (number, _) in sorted(table.files.items()):
        if not any(os.path.exists(os.path.join(src, stem + s)) for s in SOURCE_SUFFIXES):
            problems.append(f"src/{TABLE}:{number}: no src/{stem}.* is left: remove the row")
    for edge, number in sorted(table.exceptions.items()):
        if edge not in used_exceptions:
            problems.append(f"src/{TABLE}:{number}: {edge[0]} no longer includes {edge[1]}: "
                            "remove the row")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    args = parser.parse_args()
    try:
        problems = check(args.root)
    except TableError as error:
        print(error)
        return 1
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
