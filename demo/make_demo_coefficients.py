#!/usr/bin/env python3
"""Writes demo/KVR_coeff_00.inp: SYNTHETIC demonstration data, not a published model.

381 nodes, one every 5 years from 0 to 1900 AD, each one line of 18 values:
g00 g10 g11 h11 g20 g21 h21 g22 h22, then their errors in the same order.
g00 is 1 at every node (the coefficients are normalised to it); the others
are smooth sums of slow oscillations with magnitudes from about 0.001 to 0.5;
the errors are positive and small.  The output is the same on every run.
"""
import math
import pathlib

NODES = 381
YEARS_PER_NODE = 5

# (mean, [(amplitude, period in years, phase in radians), ...]) for g10 .. h22
COEFFICIENTS = [
    (-0.42, [(0.040, 1400.0, 0.3), (0.010, 520.0, 1.1)]),   # g10
    (-0.031, [(0.012, 900.0, 2.0), (0.004, 310.0, 0.2)]),   # g11
    (0.082, [(0.020, 1150.0, 4.1), (0.006, 430.0, 2.7)]),   # h11
    (-0.046, [(0.011, 800.0, 0.9), (0.003, 260.0, 3.3)]),   # g20
    (0.048, [(0.009, 700.0, 5.2), (0.004, 350.0, 1.4)]),    # g21
    (-0.012, [(0.008, 650.0, 2.2), (0.002, 220.0, 0.5)]),   # h21
    (0.0065, [(0.0040, 600.0, 3.9), (0.0012, 240.0, 4.6)]), # g22
    (-0.0045, [(0.0030, 560.0, 1.7), (0.0010, 280.0, 2.9)]),# h22
]


def value(mean, terms, year):
    return mean + sum(a * math.sin(2.0 * math.pi * year / p + phase) for a, p, phase in terms)


def error(base, year):
    # Larger errors in the early centuries, where the data are sparse.
    return base * (1.0 + 1.5 * math.exp(-year / 600.0))


def main():
    lines = []
    for n in range(NODES):
        year = n * YEARS_PER_NODE
        coefficients = [1.0] + [value(mean, terms, year) for mean, terms in COEFFICIENTS]
        errors = [error(0.0010, year)] + [error(0.004 + 0.1 * abs(mean), year)
                                          for mean, _ in COEFFICIENTS]
        lines.append(" ".join(f"{v:.9f}" for v in coefficients + errors))
    out = pathlib.Path(__file__).with_name("KVR_coeff_00.inp")
    out.write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))


if __name__ == "__main__":
    main()
