function [c, r, b] = random_toeplitz (n, kind)
  % A random Toeplitz system of order n for the benchmarks: first column c,
  % first row r (r(1) = c(1)), normal entries, real or complex as kind
  % ('real' or 'complex') says, and one real normal right-hand side b.
  if (strcmp (kind, 'real'))
    c = randn (n, 1); r = randn (n, 1);
  else
    c = complex (randn (n, 1), randn (n, 1)); r = complex (randn (n, 1), randn (n, 1));
  end
  r(1) = c(1);
  b = randn (n, 1);
end
