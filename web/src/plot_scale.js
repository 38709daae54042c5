// The plot's numbers: the scale of a panel's values, its ticks, and a
// number as a label shows it.

// Four significant digits, in exponent form beyond 10^5 or below 10^-4.
export function formatValue(value) {
  if (!Number.isFinite(value)) return String(value);
  if (value === 0) return "0";
  const size = Math.abs(value);
  if (size >= 1e5 || size < 1e-4) return value.toExponential(3).replace(/\.?0+e/, "e");
  return String(Number(value.toPrecision(4)));
}

// The scale of a panel's values: the lowest and highest value, with the
// half span kept finite even when the values reach the largest doubles.
export function valueScale(lows, highs) {
  let low = Infinity;
  let high = -Infinity;
  for (const value of lows) if (Number.isFinite(value) && value < low) low = value;
  for (const value of highs) if (Number.isFinite(value) && value > high) high = value;
  if (low > high) return null;
  if (low === high) {
    const margin = low === 0 ? 1 : Math.abs(low) / 100;
    low -= margin;
    high += margin;
  }
  return { low, high, halfSpan: high / 2 - low / 2 };
}

// A tick step of 1, 2 or 5 times a power of ten, near a quarter of the
// span (half of the half span).
function tickStep(halfSpan) {
  const rough = halfSpan / 2;
  const power = 10 ** Math.floor(Math.log10(rough));
  for (const factor of [1, 2, 5]) if (factor * power >= rough) return factor * power;
  return 10 * power;
}

export function ticks(scale) {
  const step = tickStep(scale.halfSpan);
  const first = Math.ceil(scale.low / step);
  const last = Math.floor(scale.high / step);
  const found = [];
  for (let k = first; k <= last; ++k) found.push(k * step);
  return found;
}

// The band of a series: each node's value less and plus the magnitude of
// its error (the file gives the errors at 95% confidence; their sign, which
// the report shows reversed, does not change the band).
export function band(values, errors) {
  return {
    lows: Array.from(values, (value, i) => value - Math.abs(errors[i])),
    highs: Array.from(values, (value, i) => value + Math.abs(errors[i])),
  };
}
