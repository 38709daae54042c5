// The plot's series in words, for a screen reader and the table beside the
// plot: each series' ends, its lowest and highest node, and the last run's
// value on it.
import { formatValue } from "./plot_scale.js";
import { FIRST_EPOCH, LAST_EPOCH } from "./series.js";

// The mark of the last run on series `name`: its epoch and the interpolated
// value and error (NaN where the report could not show them); null with no
// run.
export function markOf(mark, name) {
  if (mark === null) return null;
  return { epoch: mark.epoch, value: mark.set ? mark.set[name] : NaN, error: mark.set ? mark.set[`e${name}`] : NaN };
}

export function describeSeries(table, name, mark) {
  const values = table.values[name];
  let lowest = 0;
  let highest = 0;
  values.forEach((value, i) => {
    if (value < values[lowest]) lowest = i;
    if (value > values[highest]) highest = i;
  });
  return {
    name,
    first: values[0],
    last: values[values.length - 1],
    lowest: { value: values[lowest], epoch: table.epochs[lowest] },
    highest: { value: values[highest], epoch: table.epochs[highest] },
    spot: markOf(mark, name),
  };
}

export function seriesLabel(description) {
  const { name, first, last, lowest, highest, spot } = description;
  let text = `${name}: ${formatValue(first)} at ${FIRST_EPOCH} AD, ${formatValue(last)} at ${LAST_EPOCH} AD, `
    + `lowest ${formatValue(lowest.value)} at ${lowest.epoch} AD, highest ${formatValue(highest.value)} at ${highest.epoch} AD`;
  if (spot && Number.isFinite(spot.value)) {
    text += `; at ${spot.epoch.toFixed(1)} AD ${formatValue(spot.value)}`;
    if (Number.isFinite(spot.error)) text += ` plus or minus ${formatValue(Math.abs(spot.error))}`;
  }
  return `${text}.`;
}

// The last run's value in a table's cell: the value and its error.
export function spotText(spot) {
  if (!spot || !Number.isFinite(spot.value)) return "";
  const error = Number.isFinite(spot.error) ? ` \u00b1 ${formatValue(Math.abs(spot.error))}` : "";
  return `${formatValue(spot.value)}${error}`;
}
