#!/usr/bin/env python3
"""Makes the real exports of the demo coefficient table, and their manifest.

Each file under exports.tar.xz is the demo table (demo/KVR_coeff_00.inp, 381
nodes of 18 values) as a user's own tool writes it: LibreOffice Calc in
German, French and English locales, Gnumeric's ssconvert, numpy, pandas, R,
Python's csv module, a gfortran program and Node.js's Intl number format.
Nothing in them is edited after the tool wrote it. MANIFEST.tsv has a row
for each file: the tool and its version, the exact settings, the causes the
file carries, and what the program does with it (right, stops, wrong).

Run it from anywhere, with a python3 that has numpy and pandas (on Debian,
/usr/bin/python3) and with soffice, ssconvert, Rscript, gfortran, node,
localedef and cmake on the PATH:

    /usr/bin/python3 tests/checker/exports/make_exports.py \
        --program build/demo/app/coeff_talvorin-7

It remakes every file and the archive, and runs the program on each file to
fill the outcome column. With --outcomes-only it makes nothing: it unpacks
the archive and only recomputes the outcome column (this needs no tool but
cmake and the program). Without --program the outcome column says "not run".

The outcome of a file: the program is run in a new temporary directory
holding the file as KVR_coeff_00.inp, with "1500" on its standard input.
"right" is a report byte-equal to the demo data's report at 1500; "stops" is
exit status 1, followed by the error it wrote on its standard error stream;
"wrong" is status 0 with a different report.

The causes, as the manifest names them (a file may carry several):
  decimal-comma             a comma as the decimal separator (-0,399267118)
  decimal-comma-scientific  the same in scientific form (-3,99E-01)
  decimal-comma-quoted      each such number in quotes ("-0,399267118")
  semicolon                 semicolons between the values
  quoted-numbers            numbers with a point, in quotes ("1.000000000")
  header                    a header row; with it quoted-header (names in
                            quotes), column-number-header (0,1,...,17) or
                            comment-header (a '#' line)
  title                     a title row above the table
  index-column              a first column 0..380 or 1..381; quoted-index if
                            in quotes
  epoch-column              a first column 0, 5, ..., 1900
  bom                       a UTF-8 byte-order mark
  utf16                     UTF-16 text: utf16le-bom, utf16le-no-bom or
                            utf16be-no-bom
  workbook                  a spreadsheet workbook (.xlsx, .ods: a ZIP)
  cr-only                   lines ending in CR alone
  fields-run-together       values with nothing between them
                            (1.000000000-0.399267118)
  unicode-minus             U+2212 as the minus sign
  rounded                   fewer decimals than the demo's 9; with
                            single-precision when it went through float32
  clean                     none of these; five-a-line: 5, 5, 5, 3 values a
                            line for each node
"""

import argparse
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[2]
DEMO = REPO / "demo" / "KVR_coeff_00.inp"
ARCHIVE = HERE / "exports.tar.xz"
MANIFEST = HERE / "MANIFEST.tsv"
ARCHIVE_MTIME = "2027-01-05 00:00:00 UTC"

NAMES = ["g00", "g10", "g11", "h11", "g20", "g21", "h21", "g22", "h22",
         "eg00", "eg10", "eg11", "eh11", "eg20", "eg21", "eh21", "eg22", "eh22"]
EPOCH = "Time"
TITLE = "TALVORIN-7 KVR Gauss coefficients 0 to 1900 AD (normalized to g00)"
NODES = 381
YEARS_PER_NODE = 5

# Calc's charset tokens of its CSV filter: UTF-8, and the "Unicode" of its
# "Unicode text", which is UTF-16 little-endian with a byte-order mark.
CALC_UTF8 = 76
CALC_UTF16 = 65535
# Calc's language tokens.
LANG_ID = {"de-DE": 1031, "fr-FR": 1036, "en-US": 1033}
POSIX_LOCALE = {"de-DE": "de_DE.UTF-8", "fr-FR": "fr_FR.UTF-8", "en-US": "en_US.UTF-8"}


class Export:
    """One file of the table: how it was made, and what it carries."""

    def __init__(self, name, tool, settings, causes):
        self.name = name
        self.tool = tool
        self.settings = settings
        self.causes = causes
        self.outcome = "not run"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def demo_rows():
    """The demo table as its text cells, 381 rows of 18."""
    rows = [line.split() for line in DEMO.read_text(encoding="ascii").splitlines()]
    assert len(rows) == NODES and all(len(r) == 18 for r in rows)
    return rows


# --- the environment: locales, tool versions ---------------------------------

def prepare_locales(work):
    """Compiles the three locales into a private directory (LOCPATH), so that
    the tools' own locale data is used without changing the system."""
    locpath = work / "locales"
    locpath.mkdir()
    for posix in POSIX_LOCALE.values():
        lang = posix.split(".")[0]
        subprocess.run(["localedef", "-i", lang, "-f", "UTF-8", str(locpath / posix)],
                       check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not (locpath / posix).exists():
            sys.exit(f"localedef could not make {posix}")
    return locpath


def first_line(cmd, pattern=None):
    out = subprocess.run(cmd, capture_output=True, text=True)
    text = (out.stdout + out.stderr).strip().splitlines()
    for line in text:
        if pattern is None or re.search(pattern, line):
            return line.strip()
    return text[0].strip() if text else "unknown"


def tool_versions():
    import numpy
    import pandas
    calc = first_line(["soffice", "--version"], r"LibreOffice")
    calc = " ".join(calc.split()[:2])
    gnumeric = first_line(["ssconvert", "--version"], r"version")
    gnumeric = "Gnumeric ssconvert " + re.search(r"'([^']+)'", gnumeric).group(1)
    r = first_line(["Rscript", "--version"])
    r = "R " + re.search(r"version (\S+)", r).group(1)
    fortran = first_line(["gfortran", "--version"])
    fortran = "gfortran " + fortran.split()[-1]
    node = "Node.js " + first_line(["node", "--version"]) + " ICU " + first_line(
        ["node", "-p", "process.versions.icu"])
    py = "Python " + sys.version.split()[0]
    return {
        "calc": calc,
        "gnumeric": gnumeric,
        "numpy": f"numpy {numpy.__version__} ({py})",
        "pandas": f"pandas {pandas.__version__} ({py})",
        "r": r,
        "csv": f"{py} csv module",
        "fortran": fortran,
        "node": node,
    }


# --- LibreOffice Calc --------------------------------------------------------

def fods(rows, *, header=False, title=False, epoch=False, style=None):
    """A one-sheet flat workbook of the table, as a user lays it out: a title
    row, a header row of names, an epoch column, a number format on the
    values. The values are the demo file's own texts as numbers."""
    styles = {
        "fixed4": '<number:number-style style:name="N1"><number:number number:decimal-places="4" '
                  'number:min-decimal-places="4" number:min-integer-digits="1"/></number:number-style>',
        "sci2": '<number:number-style style:name="N1"><number:scientific-number number:decimal-places="2" '
                'number:min-decimal-places="2" number:min-integer-digits="1" '
                'number:min-exponent-digits="2"/></number:number-style>',
    }
    out = io.StringIO()
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
              'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
              'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
              'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
              'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
              'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n')
    cell_style = ""
    if style:
        out.write("<office:automatic-styles>" + styles[style] +
                  '<style:style style:name="ce1" style:family="table-cell" '
                  'style:parent-style-name="Default" style:data-style-name="N1"/>'
                  "</office:automatic-styles>\n")
        cell_style = ' table:style-name="ce1"'
    out.write('<office:body><office:spreadsheet><table:table table:name="KVR_coeff_00">\n')

    def text_cell(t):
        return f'<table:table-cell office:value-type="string"><text:p>{t}</text:p></table:table-cell>'

    def number_cell(v, styled=True):
        s = cell_style if styled else ""
        return f'<table:table-cell office:value-type="float" office:value="{v}"{s}/>'

    if title:
        out.write("<table:table-row>" + text_cell(TITLE) + "</table:table-row>\n")
    if header:
        names = ([EPOCH] if epoch else []) + NAMES
        out.write("<table:table-row>" + "".join(text_cell(n) for n in names) + "</table:table-row>\n")
    for i, row in enumerate(rows):
        cells = [number_cell(i * YEARS_PER_NODE, styled=False)] if epoch else []
        cells += [number_cell(v) for v in row]
        out.write("<table:table-row>" + "".join(cells) + "</table:table-row>\n")
    out.write("</table:table></office:spreadsheet></office:body></office:document>\n")
    return out.getvalue()


class Calc:
    def __init__(self, work, locpath, version):
        self.work = work
        self.locpath = locpath
        self.version = version
        self.sources = {}
        self.rows = demo_rows()

    def source(self, key):
        """The workbook a user has in Calc: the demo file opened through the
        text import (blank separated, English numbers), or a laid-out sheet."""
        if key in self.sources:
            return self.sources[key]
        if key == "inp":
            path = self.work / "KVR_coeff_00.txt"
            shutil.copyfile(DEMO, path)
            infilter = f"Text - txt - csv (StarCalc):32,34,{CALC_UTF8},1,,{LANG_ID['en-US']}"
        else:
            opts = dict(key)
            path = self.work / ("sheet-" + "-".join(f"{k}{v}" for k, v in key) + ".fods")
            path.write_text(fods(self.rows, **opts), encoding="utf-8")
            infilter = None
        self.sources[key] = (path, infilter)
        return self.sources[key]

    def export(self, out_dir, name, locale, source, filter_string, ext):
        """Converts a source with Calc under LOCALE. The decimal separator of
        a text export is the office locale's, and the office locale is taken
        from the process's locale: the language token of the export's filter
        options is written too, as the dialog writes it, but changes nothing
        (an en-US token under de_DE still writes decimal commas). Each locale
        has its own profile, so no setting of one run carries into another."""
        path, infilter = self.source(source)
        outdir = self.work / "calc-out"
        shutil.rmtree(outdir, ignore_errors=True)
        outdir.mkdir()
        env = dict(os.environ, LOCPATH=str(self.locpath), LC_ALL=POSIX_LOCALE[locale],
                   LANG=POSIX_LOCALE[locale], LANGUAGE=locale.replace("-", "_"))
        profile = (self.work / f"calc-profile-{locale}").as_uri()
        cmd = ["soffice", f"-env:UserInstallation={profile}", "--headless"]
        if infilter:
            cmd += [f"--infilter={infilter}"]
        cmd += ["--convert-to", filter_string, "--outdir", str(outdir), str(path)]
        run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        made = list(outdir.iterdir())
        if len(made) != 1:
            sys.exit(f"Calc made {made} for {name}")
        shutil.move(str(made[0]), str(out_dir / name))


def calc_csv_filter(locale, sep, charset=CALC_UTF8, as_shown=True, quote_text=False):
    return (f"csv:Text - txt - csv (StarCalc):{sep},34,{charset},1,,{LANG_ID[locale]},"
            f"{'true' if quote_text else 'false'},true,{'true' if as_shown else 'false'}")


def calc_exports(out_dir, work, locpath, versions):
    calc = Calc(work, locpath, versions["calc"])
    made = []
    inp = "inp"

    def sheet(**kw):
        return tuple(sorted(kw.items()))

    sep_name = {44: "comma", 59: "semicolon", 9: "tab", 32: "blank"}
    src_name = {
        inp: "KVR_coeff_00.inp opened with the text import (blank separated, language en-US)",
    }

    def describe(source):
        if source in src_name:
            return src_name[source]
        parts = []
        opts = dict(source)
        if opts.get("title"):
            parts.append("a title row")
        if opts.get("header"):
            parts.append("a header row of names")
        if opts.get("epoch"):
            parts.append("an epoch column 0..1900")
        if opts.get("style") == "fixed4":
            parts.append("values formatted 0.0000")
        if opts.get("style") == "sci2":
            parts.append("values formatted 0.00E+00")
        return "a sheet of the table with " + ", ".join(parts)

    def settings_of(locale, source, filter_string, sep, charset, as_shown, quote_text):
        return (f"office locale {POSIX_LOCALE[locale]} (LC_ALL); source: {describe(source)}; "
                f"Save As Text CSV, filter options '{filter_string.split(':', 2)[2]}' "
                f"({sep_name[sep]} separated, \" as text delimiter, "
                f"{'UTF-16 Unicode' if charset == CALC_UTF16 else 'UTF-8'}, "
                f"quote all text cells {'on' if quote_text else 'off'}, "
                f"save cell content as shown {'on' if as_shown else 'off'})")

    def add(name, locale, source, sep, causes, charset=CALC_UTF8, as_shown=True,
            quote_text=False, note="", same_from=()):
        """Exports NAME; SAME_FROM lists other (locale, source, as_shown)
        settings that a user may well use: each is exported too, and where it
        writes the same bytes, that is noted rather than kept as a copy."""
        filter_string = calc_csv_filter(locale, sep, charset, as_shown, quote_text)
        calc.export(out_dir, name, locale, source, filter_string, "csv")
        settings = settings_of(locale, source, filter_string, sep, charset, as_shown, quote_text)
        if note:
            settings += "; " + note
        made.append(Export(name, calc.version + " Calc", settings, causes))
        for other_locale, other_source, other_shown in same_from:
            other_filter = calc_csv_filter(other_locale, sep, charset, other_shown, quote_text)
            calc.export(work, "same.csv", other_locale, other_source, other_filter, "csv")
            other = (f"office locale {POSIX_LOCALE[other_locale]}, "
                     f"{'the text import' if other_source == inp else describe(other_source)}, "
                     f"filter options '{other_filter.split(':', 2)[2]}'")
            if (work / "same.csv").read_bytes() != (out_dir / name).read_bytes():
                sys.exit(f"{name}: not the same bytes from {other}")
            made[-1].settings += f"; Calc writes the same bytes (compared) from {other}"

    def add_workbook(name, locale, source, filter_string, ext, how):
        calc.export(out_dir, name, locale, source, filter_string, ext)
        made.append(Export(name, calc.version + " Calc",
                           f"office locale {POSIX_LOCALE[locale]} (LC_ALL); source: {describe(source)}; "
                           + how, "workbook"))

    # German: a comma is the decimal separator.
    add("calc-de-comma.csv", "de-DE", inp, 44, "decimal-comma-quoted",
        same_from=[("de-DE", inp, False), ("fr-FR", inp, True)])
    add("calc-de-semicolon.csv", "de-DE", inp, 59, "decimal-comma semicolon",
        same_from=[("fr-FR", inp, True), ("de-DE", sheet(style="fixed4"), False)])
    add("calc-de-tab.txt", "de-DE", inp, 9, "decimal-comma")
    add("calc-de-blank.txt", "de-DE", inp, 32, "decimal-comma")
    add("calc-de-sci-semicolon.csv", "de-DE", sheet(style="sci2"), 59,
        "decimal-comma-scientific semicolon rounded")
    add("calc-de-sci-blank.txt", "de-DE", sheet(style="sci2"), 32,
        "decimal-comma-scientific rounded")
    add("calc-de-4dec-shown-semicolon.csv", "de-DE", sheet(style="fixed4"), 59,
        "decimal-comma semicolon rounded")
    add("calc-de-header-semicolon.csv", "de-DE", sheet(header=True), 59,
        "decimal-comma semicolon header")
    add("calc-de-epoch-header-semicolon.csv", "de-DE", sheet(header=True, epoch=True), 59,
        "decimal-comma semicolon header epoch-column")
    add("calc-de-unicode.txt", "de-DE", inp, 9, "utf16 utf16le-bom decimal-comma", charset=CALC_UTF16,
        note='"Unicode text": UTF-16 little-endian with a byte-order mark, tab separated')
    add_workbook("calc-de.ods", "de-DE", inp, "ods:calc8", "ods",
                 "Save As ODF Spreadsheet (.ods), filter 'calc8'")
    # French: a comma too (its comma and semicolon files are the German bytes).
    add("calc-fr-title-header-tab.txt", "fr-FR", sheet(title=True, header=True), 9,
        "decimal-comma title header")
    # English: a point.
    add("calc-en-comma.csv", "en-US", inp, 44, "clean",
        same_from=[("en-US", inp, False), ("en-US", sheet(style="fixed4"), False)])
    add("calc-en-tab.txt", "en-US", inp, 9, "clean")
    add("calc-en-blank.txt", "en-US", inp, 32, "clean")
    add("calc-en-header.csv", "en-US", sheet(header=True), 44, "header")
    add("calc-en-quoted-header.csv", "en-US", sheet(header=True), 44, "header quoted-header",
        quote_text=True)
    add("calc-en-title.csv", "en-US", sheet(title=True), 44, "title")
    add("calc-en-epoch.csv", "en-US", sheet(epoch=True), 44, "epoch-column")
    add("calc-en-4dec-shown.csv", "en-US", sheet(style="fixed4"), 44, "rounded")
    add("calc-en-sci.csv", "en-US", sheet(style="sci2"), 44, "rounded")
    add("calc-en-unicode.txt", "en-US", inp, 9, "utf16 utf16le-bom", charset=CALC_UTF16,
        note='"Unicode text": UTF-16 little-endian with a byte-order mark, tab separated')
    add_workbook("calc-en.xlsx", "en-US", inp, "xlsx:Calc MS Excel 2007 XML", "xlsx",
                 "Save As Excel 2007-365 (.xlsx), filter 'Calc MS Excel 2007 XML'")
    return made, calc


# --- Gnumeric ----------------------------------------------------------------

def gnumeric_exports(out_dir, work, locpath, versions, workbook):
    """Gnumeric opens the English Calc workbook and saves it as text through
    its configurable text exporter."""
    made = []

    def add(name, options, causes):
        env = dict(os.environ, LOCPATH=str(locpath), LC_ALL="en_US.UTF-8", LANG="en_US.UTF-8")
        run(["ssconvert", "--export-type=Gnumeric_stf:stf_assistant", "-O", options,
             str(workbook), str(out_dir / name)], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        made.append(Export(name, versions["gnumeric"],
                           "opens calc-en.xlsx under LC_ALL=en_US.UTF-8; "
                           f"--export-type=Gnumeric_stf:stf_assistant -O '{options}'", causes))

    add("gnumeric-de-comma.csv", "separator=, locale=de_DE.UTF-8", "decimal-comma-quoted")
    add("gnumeric-de-semicolon.csv", "separator=; locale=de_DE.UTF-8",
        "decimal-comma-quoted semicolon")
    add("gnumeric-de-comma-noquote.csv", "separator=, locale=de_DE.UTF-8 quoting-mode=never",
        "decimal-comma")
    add("gnumeric-en-comma.csv", "separator=, locale=en_US.UTF-8", "clean")
    add("gnumeric-en-utf16be.csv", "separator=, locale=en_US.UTF-8 charset=UTF-16BE", "utf16 utf16be-no-bom")
    add("gnumeric-en-cr.csv", "separator=, locale=en_US.UTF-8 eol=mac", "cr-only")
    add("gnumeric-en-quoted.csv", "separator=, locale=en_US.UTF-8 quoting-mode=always",
        "quoted-numbers")
    add("gnumeric-en-preserve.csv", "separator=, locale=en_US.UTF-8 format=preserve",
        "unicode-minus rounded")
    return made


# --- numpy, pandas, Python's csv ---------------------------------------------

def python_exports(out_dir, versions):
    import numpy as np
    import pandas as pd
    made = []
    table = np.loadtxt(DEMO)
    assert table.shape == (NODES, 18)

    def numpy_file(name, call, causes, **kw):
        np.savetxt(out_dir / name, table, **kw)
        made.append(Export(name, versions["numpy"], f"numpy.loadtxt of the demo file, then {call}",
                           causes))

    numpy_file("numpy-9f.txt", "numpy.savetxt(f, a, fmt='%.9f')", "clean", fmt="%.9f")
    numpy_file("numpy-9f-comma.csv", "numpy.savetxt(f, a, fmt='%.9f', delimiter=',')", "clean",
               fmt="%.9f", delimiter=",")
    numpy_file("numpy-default.txt", "numpy.savetxt(f, a) (fmt '%.18e')", "clean")
    numpy_file("numpy-6e.txt", "numpy.savetxt(f, a, fmt='%.6e')", "rounded", fmt="%.6e")
    numpy_file("numpy-header.txt", "numpy.savetxt(f, a, fmt='%.9f', header=' '.join(names))",
               "header comment-header", fmt="%.9f", header=" ".join(NAMES))

    df = pd.read_csv(DEMO, sep=r"\s+", header=None)
    assert df.shape == (NODES, 18)
    read = "pandas.read_csv(demo, sep=r'\\s+', header=None) as df, then "

    def pandas_file(name, call, causes, frame=None, **kw):
        (df if frame is None else frame).to_csv(out_dir / name, **kw)
        made.append(Export(name, versions["pandas"], read + call, causes))

    pandas_file("pandas-default.csv", "df.to_csv(f)", "header column-number-header index-column")
    pandas_file("pandas-noindex.csv", "df.to_csv(f, index=False)", "header column-number-header",
                index=False)
    named = df.set_axis(NAMES, axis=1)
    pandas_file("pandas-names.csv", "df.columns = names; df.to_csv(f, index=False)", "header",
                frame=named, index=False)
    pandas_file("pandas-index.csv", "df.to_csv(f, header=False)", "index-column", header=False)
    epochs = named.set_axis(pd.Index(range(0, NODES * YEARS_PER_NODE, YEARS_PER_NODE), name=EPOCH))
    pandas_file("pandas-epoch-header.csv",
                "df.columns = names; df.index = range(0, 1905, 5) named 'Time'; df.to_csv(f)",
                "header epoch-column", frame=epochs)
    pandas_file("pandas-clean-blank.txt", "df.to_csv(f, index=False, header=False, sep=' ')",
                "clean", index=False, header=False, sep=" ")
    pandas_file("pandas-de.csv", "df.to_csv(f, index=False, header=False, sep=';', decimal=',')",
                "decimal-comma semicolon", index=False, header=False, sep=";", decimal=",")
    pandas_file("pandas-bom.csv", "df.to_csv(f, index=False, header=False, encoding='utf-8-sig')",
                "bom", index=False, header=False, encoding="utf-8-sig")
    pandas_file("pandas-float32.csv",
                "df.astype('float32').to_csv(f, index=False, header=False)",
                "rounded single-precision", frame=df.astype("float32"), index=False, header=False)

    rows = demo_rows()
    with open(out_dir / "pycsv-excel.csv", "w", newline="", encoding="ascii") as f:
        w = csv.writer(f)
        for row in rows:
            w.writerow([float(v) for v in row])
    made.append(Export("pycsv-excel.csv", versions["csv"],
                       "csv.writer(open(f, 'w', newline='')) (dialect excel, CR LF line ends), "
                       "each row written as floats", "clean"))
    with open(out_dir / "pycsv-quoted.csv", "w", newline="", encoding="ascii") as f:
        w = csv.writer(f, quoting=csv.QUOTE_NONNUMERIC)
        w.writerow(NAMES)
        for row in rows:
            w.writerow(row)
    made.append(Export("pycsv-quoted.csv", versions["csv"],
                       "csv.writer(open(f, 'w', newline=''), quoting=csv.QUOTE_NONNUMERIC), "
                       "a header row of names, then each row as the file's texts (str.split)",
                       "header quoted-header quoted-numbers"))
    with open(out_dir / "pycsv-tab-header.tsv", "w", newline="", encoding="ascii") as f:
        w = csv.writer(f, dialect="excel-tab")
        w.writerow([EPOCH] + NAMES)
        for i, row in enumerate(rows):
            w.writerow([i * YEARS_PER_NODE] + row)
    made.append(Export("pycsv-tab-header.tsv", versions["csv"],
                       "csv.writer(open(f, 'w', newline=''), dialect='excel-tab'), a header row "
                       "'Time g00 ...', then each row as the epoch and the file's texts",
                       "header epoch-column"))
    return made


# --- R -----------------------------------------------------------------------

R_SCRIPT = r"""
args <- commandArgs(trailingOnly = TRUE)
d <- read.table(args[1])
out <- args[2]
write.csv(d, file.path(out, "r-write-csv.csv"))
write.csv(d, file.path(out, "r-write-csv-noquote.csv"), quote = FALSE)
write.csv2(d, file.path(out, "r-write-csv2.csv"))
write.table(d, file.path(out, "r-write-table.txt"))
write.table(d, file.path(out, "r-rownames.txt"), quote = FALSE, col.names = FALSE)
write.table(d, file.path(out, "r-clean.txt"), row.names = FALSE, col.names = FALSE)
write.table(d, file.path(out, "r-utf16le.txt"), row.names = FALSE, col.names = FALSE,
            fileEncoding = "UTF-16LE")
"""


def r_exports(out_dir, work, versions):
    script = work / "exports.R"
    script.write_text(R_SCRIPT, encoding="ascii")
    run(["Rscript", "--vanilla", str(script), str(DEMO), str(out_dir)],
        env=dict(os.environ, LC_ALL="C"), stdout=subprocess.DEVNULL)
    read = "d <- read.table(demo); "
    return [
        Export("r-write-csv.csv", versions["r"], read + "write.csv(d, f)",
               "header quoted-header index-column quoted-index"),
        Export("r-write-csv-noquote.csv", versions["r"], read + "write.csv(d, f, quote=FALSE)",
               "header index-column"),
        Export("r-write-csv2.csv", versions["r"], read + "write.csv2(d, f)",
               "decimal-comma semicolon header quoted-header index-column quoted-index"),
        Export("r-write-table.txt", versions["r"], read + "write.table(d, f)",
               "header quoted-header index-column quoted-index"),
        Export("r-rownames.txt", versions["r"],
               read + "write.table(d, f, quote=FALSE, col.names=FALSE)", "index-column"),
        Export("r-clean.txt", versions["r"],
               read + "write.table(d, f, row.names=FALSE, col.names=FALSE)", "clean"),
        Export("r-utf16le.txt", versions["r"],
               read + "write.table(d, f, row.names=FALSE, col.names=FALSE, fileEncoding='UTF-16LE')",
               "utf16 utf16le-no-bom"),
    ]


# --- gfortran ----------------------------------------------------------------

FORTRAN = """\
program exports
  implicit none
  double precision :: c(18)
  integer :: node
  open(10, file='KVR_coeff_00.inp', status='old', action='read')
  open(11, file='fortran-f12.9.txt', status='replace', action='write')
  open(12, file='fortran-f12.5.txt', status='replace', action='write')
  open(13, file='fortran-list.txt', status='replace', action='write')
  open(14, file='fortran-5-a-line.txt', status='replace', action='write')
  do node = 1, 381
    read(10, *) c
    write(11, '(18F12.9)') c
    write(12, '(18F12.5)') c
    write(13, *) c
    write(14, '(5F13.9)') c
  end do
  close(11)
  close(12)
  close(13)
  close(14)
end program exports
"""


def fortran_exports(out_dir, work, versions):
    d = work / "fortran"
    d.mkdir()
    (d / "exports.f90").write_text(FORTRAN, encoding="ascii")
    shutil.copyfile(DEMO, d / "KVR_coeff_00.inp")
    run(["gfortran", "-O0", "-o", "exports", "exports.f90"], cwd=d)
    run(["./exports"], cwd=d)
    made = []
    prog = "a program reads each node with READ(10,*) C (DOUBLE PRECISION C(18)) and writes it "
    for name, how, causes in [
        ("fortran-f12.9.txt", "with WRITE(11,'(18F12.9)') C", "fields-run-together"),
        ("fortran-f12.5.txt", "with WRITE(12,'(18F12.5)') C", "rounded"),
        ("fortran-list.txt", "list-directed, WRITE(13,*) C", "clean"),
        ("fortran-5-a-line.txt", "with WRITE(14,'(5F13.9)') C (5, 5, 5, 3 values a line)",
         "clean five-a-line"),
    ]:
        shutil.move(str(d / name), str(out_dir / name))
        made.append(Export(name, versions["fortran"], prog + how + "; built with gfortran -O0",
                           causes))
    return made


# --- Node.js -----------------------------------------------------------------

NODE_SCRIPT = r"""
const fs = require("fs");
const [demo, out, locale] = process.argv.slice(2);
const fmt = new Intl.NumberFormat(locale, {useGrouping: false, minimumFractionDigits: 9,
                                           maximumFractionDigits: 9});
const lines = fs.readFileSync(demo, "ascii").trim().split("\n");
fs.writeFileSync(out, lines.map(l => l.trim().split(/\s+/).map(v => fmt.format(Number(v)))
                                  .join(" ")).join("\n") + "\n", "utf8");
"""


def node_exports(out_dir, work, versions):
    script = work / "exports.js"
    script.write_text(NODE_SCRIPT, encoding="ascii")
    name = "node-intl-gsw.txt"
    run(["node", str(script), str(DEMO), str(out_dir / name), "gsw-CH"])
    return [Export(name, versions["node"],
                   "each value as Number(text), written with new Intl.NumberFormat('gsw-CH', "
                   "{useGrouping: false, minimumFractionDigits: 9, maximumFractionDigits: 9})"
                   ".format(v), blank separated, LF",
                   "unicode-minus")]


# --- outcomes ----------------------------------------------------------------

def program_outcome(program, data, reference):
    """What the program does with DATA as its coefficient file, at 1500 AD."""
    with tempfile.TemporaryDirectory(prefix="export-run-") as d:
        shutil.copyfile(data, Path(d) / "KVR_coeff_00.inp")
        try:
            p = subprocess.run([str(program)], cwd=d, input=b"1500\n", capture_output=True,
                               timeout=60)
        except subprocess.TimeoutExpired:
            return "hangs"
        report_path = Path(d) / "coeff_talvorin-7.dat"
        report = report_path.read_bytes() if report_path.exists() else None
    if p.returncode == 0:
        if reference is None:
            return "right"
        return "right" if report == reference else "wrong"
    error = " ".join(p.stderr.decode("utf-8", "replace").split())
    error = error.replace("run-time error ", "")
    if p.returncode == 1:
        return f"stops: {error}"
    return f"status {p.returncode}: {error}"


def reference_report(program):
    with tempfile.TemporaryDirectory(prefix="export-run-") as d:
        shutil.copyfile(DEMO, Path(d) / "KVR_coeff_00.inp")
        p = subprocess.run([str(program)], cwd=d, input=b"1500\n", capture_output=True,
                           timeout=60)
        if p.returncode != 0:
            sys.exit(f"the program fails on the demo data: {p.stderr.decode()}")
        return (Path(d) / "coeff_talvorin-7.dat").read_bytes()


# --- the manifest and the archive --------------------------------------------

HEADER = ("# The real exports of demo/KVR_coeff_00.inp, at the top level of exports.tar.xz, made by "
          "make_exports.py (its opening comment names the causes); outcome: what the program does with the "
          "file as KVR_coeff_00.inp at 1500 AD (right: the demo's report; stops: status 1 and "
          "its error; wrong: status 0 and another report).\n")
COLUMNS = ["file", "tool", "settings", "causes", "outcome"]


def write_manifest(exports):
    with open(MANIFEST, "w", newline="", encoding="utf-8") as f:
        f.write(HEADER)
        f.write("\t".join(COLUMNS) + "\n")
        for e in exports:
            fields = [e.name, e.tool, e.settings, e.causes, e.outcome]
            assert all("\t" not in x and "\n" not in x for x in fields), fields
            f.write("\t".join(fields) + "\n")


def read_manifest():
    exports = []
    with open(MANIFEST, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    assert lines[0].split("\t") == COLUMNS
    for line in lines[1:]:
        name, tool, settings, causes, outcome = line.split("\t")
        e = Export(name, tool, settings, causes)
        e.outcome = outcome
        exports.append(e)
    return exports


def pack(files_dir, names):
    listing = files_dir / ".." / "files.txt"
    listing.write_text("".join(n + "\n" for n in sorted(names)), encoding="ascii")
    ARCHIVE.unlink(missing_ok=True)
    run(["cmake", "-E", "tar", "cJf", str(ARCHIVE), f"--mtime={ARCHIVE_MTIME}",
         "--format=gnutar", f"--files-from={listing.resolve()}"], cwd=files_dir)


def unpack(into):
    run(["cmake", "-E", "tar", "xf", str(ARCHIVE)], cwd=into)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", type=Path, help="the program, to fill the outcome column")
    ap.add_argument("--outcomes-only", action="store_true",
                    help="make nothing; recompute the outcome column from the archive")
    ap.add_argument("--keep", type=Path, help="also leave the files unpacked in this directory")
    args = ap.parse_args()
    program = args.program.resolve() if args.program else None

    with tempfile.TemporaryDirectory(prefix="exports-") as tmp:
        work = Path(tmp)
        files = work / "files"
        files.mkdir()
        if args.outcomes_only:
            exports = read_manifest()
            unpack(files)
        else:
            versions = tool_versions()
            locpath = prepare_locales(work)
            exports, calc = calc_exports(files, work, locpath, versions)
            exports += gnumeric_exports(files, work, locpath, versions, files / "calc-en.xlsx")
            exports += python_exports(files, versions)
            exports += r_exports(files, work, versions)
            exports += fortran_exports(files, work, versions)
            exports += node_exports(files, work, versions)
            names = [e.name for e in exports]
            assert len(set(names)) == len(names)
            assert sorted(names) == sorted(p.name for p in files.iterdir()), "stray files"
            pack(files, names)
        if program:
            reference = reference_report(program)
            for e in exports:
                e.outcome = program_outcome(program, files / e.name, reference)
        write_manifest(exports)
        if args.keep:
            args.keep.mkdir(parents=True, exist_ok=True)
            for e in exports:
                shutil.copyfile(files / e.name, args.keep / e.name)
    counts = {}
    for e in exports:
        key = e.outcome.split(":")[0]
        counts[key] = counts.get(key, 0) + 1
    print(f"{len(exports)} files; " + ", ".join(f"{k}: {v}" for k, v in sorted(counts.items())))


if __name__ == "__main__":
    main()
