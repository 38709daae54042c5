// The page's elements by their ids.
export const element = (id) => document.getElementById(id);
