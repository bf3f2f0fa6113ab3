"""The training data store of korvalen-datagen: lists its files with their totals, prints their
paths for the trainer, and adds the manifest line of a file made without --store.

    python3 tools/datagen/store.py [--store DIR] list
    python3 tools/datagen/store.py [--store DIR] stats
    python3 tools/datagen/store.py [--store DIR] paths [--network HASH] [--nodes N]
    python3 tools/datagen/store.py [--store DIR] adopt FILE --build B (--network HASH |
        --network-file NET.nnue) --nodes N --starts MIX --seed N [--random-plies N]
        [--threads N] [--games N] [--date ISO] [--seconds S]

The store is --store DIR, else $KORVALEN_TRAINING_STORE, else $XDG_CACHE_HOME/korvalen/training,
else ~/.cache/korvalen/training. Its manifest, manifest.jsonl, holds one JSON object a line,
one per data file (tools/datagen/README.md lists the fields). `list` also names the files of
the folder that the manifest does not know, those it knows that are gone, and those whose size
no longer matches their line (a run still writing, say). `adopt` counts the file's positions
and quiet positions itself; the file must lie in the store and be complete. Only the standard
library is needed.
"""

import argparse
import datetime
import hashlib
import json
import os
import sys

MANIFEST = "manifest.jsonl"
STORE_VARIABLE = "KORVALEN_TRAINING_STORE"
RECORD_BYTES = 32
FLAGS_OFFSET = 29
# In check, a capture or a promotion played, an opening ply, a mate score: not quiet.
NOT_QUIET = 1 | 2 | 4 | 8 | 16
QUIET_FLAG_BYTES = bytes(value for value in range(256) if value & NOT_QUIET == 0)
CHUNK_RECORDS = 1 << 20


def folder(given=None, environ=os.environ):
    """The store's folder, or None when nothing names one."""
    if given:
        return given
    if environ.get(STORE_VARIABLE):
        return environ[STORE_VARIABLE]
    if environ.get("XDG_CACHE_HOME"):
        return os.path.join(environ["XDG_CACHE_HOME"], "korvalen", "training")
    if environ.get("HOME"):
        return os.path.join(environ["HOME"], ".cache", "korvalen", "training")
    return None


def entries(store):
    """The manifest's lines as dicts, in the order they were written."""
    path = os.path.join(store, MANIFEST)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as manifest:
        return [json.loads(line) for line in manifest if line.strip()]


def paths(store, network=None, nodes=None):
    """The paths of the recorded files that are there, oldest first; a file named twice once."""
    seen = set()
    found = []
    for entry in entries(store):
        path = os.path.join(store, entry["file"])
        if path in seen or not os.path.exists(path):
            continue
        if network and entry.get("network") != network:
            continue
        if nodes and entry.get("nodes") != nodes:
            continue
        seen.add(path)
        found.append(path)
    return found


def count_records(path):
    """The records of a data file and how many of them are quiet; None for a file that is not a
    whole number of records."""
    size = os.path.getsize(path)
    if size % RECORD_BYTES != 0:
        return None
    quiet = 0
    with open(path, "rb") as data:
        while True:
            chunk = data.read(RECORD_BYTES * CHUNK_RECORDS)
            if not chunk:
                break
            flags = chunk[FLAGS_OFFSET::RECORD_BYTES]
            quiet += len(flags) - len(flags.translate(None, QUIET_FLAG_BYTES))
    return size // RECORD_BYTES, quiet


def file_problem(store, entry):
    """What is wrong with a recorded file, or None."""
    path = os.path.join(store, entry["file"])
    if not os.path.exists(path):
        return "missing"
    records, partial = divmod(os.path.getsize(path), RECORD_BYTES)
    if partial != 0:
        return "ends in a partial record"
    if records != entry.get("positions"):
        return f"holds {records} records, its line says {entry.get('positions')}"
    return None


def unrecorded(store, known):
    return sorted(name for name in os.listdir(store)
                  if name.endswith(".bin") and name not in known)


def print_list(store):
    print(f"store {store}")
    known = set()
    positions = quiet = 0
    for entry in entries(store):
        known.add(entry["file"])
        problem = file_problem(store, entry)
        positions += entry.get("positions") or 0
        quiet += entry.get("quiet") or 0
        note = f"  ({problem})" if problem else ""
        print(f"{entry['file']}: {entry.get('positions')} positions, {entry.get('quiet')} quiet, "
              f"network {entry.get('network')}, {entry.get('nodes')} nodes, "
              f"starts {entry.get('starts')}, build {entry.get('build')}, "
              f"{entry.get('date')}{note}")
    for name in unrecorded(store, known):
        print(f"{name}: not in the manifest")
    print(f"total: {len(known)} files, {positions} positions, {quiet} quiet")


def print_stats(store):
    groups = {}
    for entry in entries(store):
        key = (entry.get("network"), entry.get("nodes"))
        group = groups.setdefault(key, {"files": 0, "games": 0, "positions": 0, "quiet": 0,
                                        "duplicates": 0})
        group["files"] += 1
        for name in ("games", "positions", "quiet", "duplicates"):
            group[name] += entry.get(name) or 0
    total = {"files": 0, "games": 0, "positions": 0, "quiet": 0, "duplicates": 0}
    for (network, nodes), group in sorted(groups.items(), key=lambda item: str(item[0])):
        print(f"network {network}, {nodes} nodes: {group['files']} files, {group['games']} games, "
              f"{group['positions']} positions, {group['quiet']} quiet, "
              f"{group['duplicates']} duplicates dropped")
        for name in total:
            total[name] += group[name]
    print(f"total: {total['files']} files, {total['games']} games, {total['positions']} positions, "
          f"{total['quiet']} quiet, {total['duplicates']} duplicates dropped")


def adopt(store, args):
    path = os.path.abspath(args.file)
    if os.path.dirname(path) != os.path.abspath(store):
        sys.exit(f"{args.file} is not in the store {store}: move it there first")
    name = os.path.basename(path)
    if any(entry["file"] == name for entry in entries(store)):
        sys.exit(f"{name} is in the manifest already")
    counted = count_records(path)
    if counted is None:
        sys.exit(f"{name} is not a whole number of records: is it still being written?")
    if args.network_file:
        with open(args.network_file, "rb") as network:
            args.network = hashlib.sha256(network.read()).hexdigest()[:12]
    positions, quiet = counted
    date = args.date or datetime.datetime.fromtimestamp(
        os.path.getmtime(path), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    entry = {
        "file": name, "build": args.build, "network": args.network,
        "network_name": args.network_file or args.network_name, "nodes": args.nodes,
        "starts": args.starts, "random_plies": args.random_plies, "seed": args.seed, "threads": args.threads, "games": args.games,
        "positions": positions, "quiet": quiet, "duplicates": None, "date": date,
        "seconds": args.seconds, "interrupted": False, "adopted": True,
    }
    with open(os.path.join(store, MANIFEST), "a", encoding="utf-8") as manifest:
        manifest.write(json.dumps(entry) + "\n")
    print(f"{name}: {positions} positions, {quiet} quiet, recorded")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--store", help="the store's folder")
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("list", help="the files with their lines, and the totals")
    commands.add_parser("stats", help="the totals by network and node budget")
    paths_command = commands.add_parser("paths", help="the recorded files' paths, one a line")
    paths_command.add_argument("--network", help="only those of the network's short hash")
    paths_command.add_argument("--nodes", type=int, help="only those of the node budget")
    adopt_command = commands.add_parser("adopt", help="record a file made without --store")
    adopt_command.add_argument("file", help="the file, already in the store's folder")
    adopt_command.add_argument("--build", required=True, help="git describe of the build")
    network = adopt_command.add_mutually_exclusive_group(required=True)
    network.add_argument("--network", help="the network's short hash (12 hex digits)")
    network.add_argument("--network-file", help="the network file, hashed here")
    adopt_command.add_argument("--network-name", default="built-in",
                               help="built-in or the --network path of the run (%(default)s)")
    adopt_command.add_argument("--nodes", type=int, required=True,
                               help="the run's node budget a move")
    adopt_command.add_argument("--starts", required=True, help="the start mix, e.g. random:1")
    adopt_command.add_argument("--random-plies", type=int, default=8,
                               help="the run's --random-plies (%(default)s)")
    adopt_command.add_argument("--seed", type=int, required=True, help="the run's --seed")
    adopt_command.add_argument("--threads", type=int, help="the run's --threads")
    adopt_command.add_argument("--games", type=int, help="the games the run played, from its log")
    adopt_command.add_argument("--date", help="when the run began, ISO 8601 in UTC (by default "
                               "when the file was last written)")
    adopt_command.add_argument("--seconds", type=float, help="how long the run took, from its log")
    args = parser.parse_args()

    store = folder(args.store)
    if store is None:
        sys.exit(f"no store folder: give --store or set {STORE_VARIABLE}, XDG_CACHE_HOME or HOME")
    if not os.path.isdir(store):
        sys.exit(f"no store at {store}")
    if args.command == "list":
        print_list(store)
    elif args.command == "stats":
        print_stats(store)
    elif args.command == "paths":
        for path in paths(store, args.network, args.nodes):
            print(path)
    else:
        adopt(store, args)


if __name__ == "__main__":
    main()
