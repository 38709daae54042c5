// The 18 values of a node of the coefficient table, by the names the
// report gives them: the nine coefficients (normalised to g00), then their
// nine errors at 95% confidence, in the same order.
export const COEFFICIENTS = ["g00", "g10", "g11", "h11", "g20", "g21", "h21", "g22", "h22"];
export const ERRORS = COEFFICIENTS.map((name) => `e${name}`);

// The table's nodes: one every 5 years from 0 to 1900 AD.
export const NODES = 381;
export const NODE_STEP = 5;
export const FIRST_EPOCH = 0;
export const LAST_EPOCH = 1900;
