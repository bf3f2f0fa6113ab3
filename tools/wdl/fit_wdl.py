"""Fits the win/draw/loss model of the full engine to the game results of korvalen-datagen
files and writes its parameters as src/engine/full/eval/wdl_parameters.h.

    /usr/bin/python3 tools/wdl/fit_wdl.py --write src/engine/full/eval/wdl_parameters.h DATA...

The model: with x the search's score in centipawns from the side to move's view and m the
material left on the board (pawn 1, knight and bishop 3, rook 5, queen 9, both sides, at most
78), t = m / 78,

    win  = 1 / (1 + exp((a(t) - x) / b(t)))
    loss = 1 / (1 + exp((a(t) + x) / b(t)))
    draw = 1 - win - loss

with a and b cubic polynomials in t: a(t) is the score at which a win is as likely as not,
b(t) how quickly the chance grows with the score. The parameters maximise the likelihood of
the games' results over the positions of the data (mate scores left out). Needs numpy and
torch (Debian's python3-numpy and python3-torch, for /usr/bin/python3).
"""
import argparse
import os
import sys

import numpy as np
import torch

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "datagen"))
import training_data  # noqa: E402

MAX_MATERIAL = 78
# By piece code, 12 for an empty square.
PIECE_VALUES = np.array([1, 3, 3, 5, 9, 0] * 2 + [0], dtype=np.int32)
MAX_SCORE = 2000

HEADER = """#pragma once
// The parameters of the win/draw/loss model (wdl_model.h), fitted by tools/wdl/fit_wdl.py to the
// results of %d self-play positions; the script writes this file.

namespace korvalen::engine::full {

// a(t) and b(t), cubic in t = material / 78, lowest power first.
inline constexpr double WDL_MIDPOINT[4] = {%s};
inline constexpr double WDL_SPREAD[4] = {%s};

}  // namespace korvalen::engine::full
"""


def load(paths, limit):
    scores, materials, results = [], [], []
    for path in paths:
        records = training_data.read(path)
        records = records[(records["flags"] & training_data.FLAG_MATE) == 0]
        boards = training_data.boards(records)
        scores.append(np.clip(records["score"].astype(np.float64), -MAX_SCORE, MAX_SCORE))
        materials.append(np.minimum(PIECE_VALUES[boards].sum(axis=1), MAX_MATERIAL))
        results.append(records["result"].astype(np.int64))
    score = np.concatenate(scores)
    material = np.concatenate(materials)
    result = np.concatenate(results)
    if limit and len(score) > limit:
        keep = np.random.default_rng(1).choice(len(score), limit, replace=False)
        score, material, result = score[keep], material[keep], result[keep]
    return score, material / MAX_MATERIAL, result


def probabilities(midpoint, spread, x, t):
    powers = torch.stack([torch.ones_like(t), t, t * t, t * t * t], dim=1)
    a = powers @ midpoint
    b = torch.clamp(powers @ spread, min=1.0)
    win = torch.sigmoid((x - a) / b)
    loss = torch.sigmoid((-x - a) / b)
    return win, loss, a, b


def fit(score, t, result):
    x = torch.tensor(score)
    tt = torch.tensor(t)
    won = torch.tensor(result == 1)
    lost = torch.tensor(result == -1)
    midpoint = torch.tensor([150.0, 0.0, 0.0, 0.0], dtype=torch.float64, requires_grad=True)
    spread = torch.tensor([100.0, 0.0, 0.0, 0.0], dtype=torch.float64, requires_grad=True)
    optimiser = torch.optim.LBFGS([midpoint, spread], max_iter=100, line_search_fn="strong_wolfe")

    def closure():
        optimiser.zero_grad()
        win, loss, _, _ = probabilities(midpoint, spread, x, tt)
        draw = torch.clamp(1 - win - loss, min=1e-6)
        likelihood = torch.where(won, win, torch.where(lost, loss, draw))
        nll = -torch.log(torch.clamp(likelihood, min=1e-9)).mean()
        nll.backward()
        return nll

    for _ in range(2):
        nll = optimiser.step(closure)
    return midpoint.detach(), spread.detach(), float(nll)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("data", nargs="+", help="files of korvalen-datagen")
    parser.add_argument("--positions", type=int, default=4_000_000,
                        help="fit to at most this many positions, drawn at random (%(default)s; "
                        "0: all of them)")
    parser.add_argument("--write", metavar="FILE",
                        help="write the parameters there as wdl_parameters.h (without it the fit "
                        "only prints them)")
    args = parser.parse_args()
    score, t, result = load(args.data, args.positions)
    midpoint, spread, nll = fit(score, t, result)
    print(f"{len(score)} positions, mean negative log-likelihood {nll:.5f}")
    for material in (78, 60, 40, 20, 10):
        tt = material / MAX_MATERIAL
        a = sum(float(midpoint[k]) * tt**k for k in range(4))
        bb = sum(float(spread[k]) * tt**k for k in range(4))
        print(f"material {material}: 50% win at {a:.0f} cp, spread {bb:.0f} cp")
    if args.write:
        text = HEADER % (len(score), ", ".join(f"{float(v):.6g}" for v in midpoint),
                         ", ".join(f"{float(v):.6g}" for v in spread))
        with open(args.write, "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
